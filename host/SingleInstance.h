#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QStringList>
#include <future>

namespace orvel::host {

// One program per data folder and user: the first start holds a lock in the data folder and
// listens on a local socket; a later start hands its arguments to it and ends, so two programs
// never share one database and outbox. The lock can be taken on a thread of its own while the
// application object is made; the socket is opened once the window is up (a later start waits for
// it meanwhile).
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& dataFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Starts taking the lock on a thread of its own; `claim` waits for it.
    void startClaim();
    // True when this process is the first and holds the data folder.
    bool claim();
    // Opens the socket that later starts hand their arguments to (on the main thread, after a claim).
    void listen();
    // Hands `arguments` to the first program and waits until it took them; false when it did not.
    bool handOver(const QStringList& arguments);

    // The socket of the program that owns `dataFolder`, in the user's runtime folder or else in the
    // data folder, whichever is private to the user (owned, 0700); empty when neither is, and then
    // no hand-over happens.
    static QString serverName(const QString& dataFolder);

signals:
    void argumentsReceived(const QStringList& arguments);

private:
    static constexpr qint64 kMaxMessage = 64 * 1024;
    static constexpr int kHandOverTimeoutMs = 10000;

    void accept();

    QString name_;
    QLockFile lock_;
    std::future<bool> locking_;
    QLocalServer server_;
};

// The program's data folder: ORVEL_DATA_DIR when set, else the application-data folder.
QString hostDataFolder();

}  // namespace orvel::host
