#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QStringList>

namespace orvel::host {

// One program per data folder and user: the first start holds a lock in the data folder and
// listens on a local socket; a later start hands its arguments to it and ends, so two programs
// never share one database and outbox.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& dataFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process is the first; it then takes the arguments of later starts.
    bool claim();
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
    QLocalServer server_;
};

// The program's data folder: ORVEL_DATA_DIR when set, else the application-data folder.
QString hostDataFolder();

}  // namespace orvel::host
