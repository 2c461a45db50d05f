/*
 * Lets one program own a data folder and passes the arguments of later starts to it. Ownership is
 * a lock file, tried in the background by startClaim() or directly in claim(). The owner calls
 * listen() and receives arguments through accept(), while a start that was refused calls
 * handOver(). Both sides derive the same socket path from the user and the folder, and exchange
 * one line of JSON for one short confirmation.
 */
#include "SingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <sys/stat.h>
#include <unistd.h>

#include "HostLog.h"

namespace orvel::host {

namespace {

constexpr int kIdleSocketMs = 5000;
const QByteArray kTaken = QByteArrayLiteral("ok\n");

QString lockPath(const QString& dataFolder) { return QDir(dataFolder).filePath(QStringLiteral("orvel.lock")); }

// A folder only this user can enter: owned by the user, no access for group or others.
bool privateToUser(const QString& folder) {
    // lstat doesn't follow a symbolic link, so a link to a folder is refused. Mode 0700 passes;
    // 0750 leaves 050 under the mask and fails.
    struct stat st {};
    if (folder.isEmpty() || ::lstat(QFile::encodeName(folder).constData(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

// A local socket's path must fit its address (108 bytes with the final zero).
constexpr qsizetype kMaxSocketPath = 100;

}  // namespace

QString hostDataFolder() {
    const QByteArray overridden = qgetenv("ORVEL_DATA_DIR");
    if (!overridden.isEmpty()) return QString::fromLocal8Bit(overridden);
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

SingleInstance::SingleInstance(const QString& dataFolder, QObject* parent)
    : QObject(parent), lock_(lockPath(dataFolder)) {
    // The folder must exist and be closed to others before serverName() runs, since that checks
    // its owner and mode when it falls back to it.
    QDir().mkpath(dataFolder);
    QFile::setPermissions(dataFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    name_ = serverName(dataFolder);
    // Only a lock whose program has ended is stale, however old it is.
    lock_.setStaleLockTime(0);
    QObject::connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::accept);
}

SingleInstance::~SingleInstance() {
    // The background attempt uses `lock_`, so it has to finish before the members are destroyed.
    if (locking_.valid()) locking_.wait();
    server_.close();
}

QString SingleInstance::serverName(const QString& dataFolder) {
    const QString folder = QFileInfo(dataFolder).absoluteFilePath();
    const QByteArray key = QByteArray::number(uint(::getuid())) + ':' + QFile::encodeName(folder);
    // The hash gives names of a fixed length however long the folder is: /run/user/1000/ plus the
    // name and ".sock" is 15 + 30 + 5 = 50 bytes, within the limit of 100.
    const QString name =
        QStringLiteral("orvel-") +
        QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(24));
    // Only in a folder private to the user: a socket another user could create first would take
    // a second start's arguments. The runtime folder first, then the data folder, else none.
    for (const QString& folder : {QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation), folder}) {
        const QString path = QDir(folder).filePath(name + QStringLiteral(".sock"));
        if (privateToUser(folder) && QFile::encodeName(path).size() <= kMaxSocketPath) return path;
    }
    return {};
}

void SingleInstance::startClaim() {
    if (!locking_.valid()) locking_ = std::async(std::launch::async, [this] { return lock_.tryLock(0); });
}

bool SingleInstance::claim() {
    // get() waits for the background attempt and empties the future, so the destructor has nothing
    // left to wait for.
    const bool locked = locking_.valid() ? locking_.get() : lock_.tryLock(0);
    if (!locked) {
        // Only this error means that another holder was found; the others fall through and count
        // as a successful claim.
        if (lock_.error() == QLockFile::LockFailedError) {
            qCInfo(lcHost) << "another start owns the data folder";
            return false;
        }
        // A folder where no lock can be written still lets the program start; it has nothing to share.
        qCWarning(lcHost) << "the data folder takes no lock";
    }
    return true;
}

// Call it only after claim() returned true, because removeServer() would also delete the socket
// path of a program that is still listening.
void SingleInstance::listen() {
    if (name_.isEmpty()) {
        qCWarning(lcHost) << "no folder private to this user for the hand-over socket; later starts will not reach "
                             "this one";
        return;
    }
    // A socket left by a program that ended without closing it.
    QLocalServer::removeServer(name_);
    // The access option takes effect only when set before listen().
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_.listen(name_))
        qCWarning(lcHost).noquote() << "later starts cannot reach this one:" << server_.errorString();
}

void SingleInstance::accept() {
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        socket->setParent(this);
        // The socket is the timer's context, so the timer lapses if the socket is deleted earlier.
        // Otherwise a silent client is dropped after five seconds.
        QTimer::singleShot(kIdleSocketMs, socket, &QObject::deleteLater);
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
            if (socket->bytesAvailable() > kMaxMessage) {
                socket->abort();
                return;
            }
            // A line may arrive in pieces; nothing is consumed until its newline is there, and the
            // next readyRead checks again.
            if (!socket->canReadLine()) return;
            const QByteArray line = socket->readLine(kMaxMessage);
            const QJsonDocument document = QJsonDocument::fromJson(line);
            if (!document.isArray()) {
                socket->abort();
                return;
            }
            QStringList arguments;
            // Items that aren't strings become empty ones: ["a", 1] gives "a" and "".
            for (const QJsonValue& item : document.array()) arguments << item.toString();
            socket->write(kTaken);
            // Closes only after the pending confirmation has been written, whereas abort() would
            // discard it.
            socket->disconnectFromServer();
            qCInfo(lcHost) << "handed over by a second start";
            emit argumentsReceived(arguments);
        });
    }
}

bool SingleInstance::handOver(const QStringList& arguments) {
    if (name_.isEmpty()) {
        qCWarning(lcHost) << "no folder private to this user for the hand-over socket; nothing handed over";
        return false;
    }
    // One deadline covers connecting, writing and waiting for the answer together.
    const QDeadlineTimer deadline(kHandOverTimeoutMs);
    QLocalSocket socket;
    // The first program may still be starting its server.
    while (true) {
        socket.connectToServer(name_);
        // remainingTime() drops to 0 at the deadline; the lower bound of 1 still gives each
        // attempt a moment.
        if (socket.waitForConnected(int(qMax<qint64>(1, deadline.remainingTime())))) break;
        if (deadline.hasExpired()) {
            qCWarning(lcHost) << "the running program does not answer";
            return false;
        }
        QThread::msleep(50);
    }
    // Compact JSON escapes line breaks inside strings, so the added newline is the only one and
    // marks the end.
    socket.write(QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact) + '\n');
    QByteArray answer;
    while (!answer.contains('\n') && !deadline.hasExpired()) {
        if (socket.bytesToWrite() > 0) socket.waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime())));
        if (socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            answer += socket.readAll();
        else if (socket.state() != QLocalSocket::ConnectedState)
            break;
    }
    answer += socket.readAll();
    // An aborted connection leaves the answer without the confirmation, and the hand-over counts
    // as refused.
    const bool taken = answer.startsWith(kTaken);
    qCInfo(lcHost) << (taken ? "handed the start over to the running program"
                             : "the running program refused the start");
    return taken;
}

}  // namespace orvel::host
