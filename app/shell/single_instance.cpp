/*
 * Lets one process listen on a socket path and later ones deliver their paths to it.
 * forwardOrServe() checks who owns the socket file, tries forward() on one of this user's, and
 * otherwise turns to serve(). The exchange is one line of JSON, an array of strings, answered by
 * one line. The sender blocks for that answer, while the serving side works from signals and so
 * answers only when its event loop runs.
 */
#include "shell/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

#include <sys/stat.h>
#include <unistd.h>

namespace agendo::ui {
namespace {

constexpr int connectTimeoutMs = 1000;
constexpr int answerTimeoutMs = 5000;
const QByteArray acknowledgement = "ok\n";

enum class SocketOwner { none, us, someoneElse };

// lstat doesn't follow links, so a symbolic link at the path counts as someone else's, as does a
// plain file, even one this user owns.
SocketOwner ownerOf(const QString& path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return SocketOwner::none;
    return S_ISSOCK(info.st_mode) && info.st_uid == ::getuid() ? SocketOwner::us : SocketOwner::someoneElse;
}

}  // namespace

QString SingleInstance::socketPathFor(const QString& dataFolder)
{
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::tempPath();
    // Links and different spellings of one folder lead to the same socket. A folder that doesn't
    // exist has no canonical path, so its path is hashed as given.
    const QString canonical = QFileInfo(dataFolder).canonicalFilePath();
    const QByteArray digest =
        QCryptographicHash::hash((canonical.isEmpty() ? dataFolder : canonical).toUtf8(), QCryptographicHash::Sha256);
    // Sixteen hex digits keep the name short: a Unix socket address has room for only about a
    // hundred bytes of path.
    return QStringLiteral("%1/agendo-scoutry-%2.sock").arg(folder, QString::fromLatin1(digest.toHex().left(16)));
}

SingleInstance::SingleInstance(QString socketPath, QObject* parent) : QObject(parent), socketPath_(std::move(socketPath))
{
}

SingleInstance::~SingleInstance()
{
    if (server_) server_->close();
}

bool SingleInstance::isServing() const
{
    return server_ && server_->isListening();
}

bool SingleInstance::forwardOrServe(const QStringList& paths)
{
    // Two launches at once must not both decide to serve.
    QLockFile lock(socketPath_ + QStringLiteral(".lock"));
    // Once taken, the lock is held until this function returns, so the look at the socket, the
    // removal of an old one and the start of listening happen as one step.
    lock.tryLock(answerTimeoutMs);
    switch (ownerOf(socketPath_)) {
    case SocketOwner::someoneElse:
        return false;
    case SocketOwner::us:
        if (forward(paths)) return true;
        // Left behind by a process that ended without closing it.
        QLocalServer::removeServer(socketPath_);
        break;
    case SocketOwner::none:
        break;
    }
    serve();
    return false;
}

bool SingleInstance::forward(const QStringList& paths)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    if (!socket.waitForConnected(connectTimeoutMs)) return false;
    // Compact JSON writes a line break inside a path as an escape, so the only real one ends the
    // message. With no paths "[]" is sent, and the running process still hears of the launch.
    socket.write(QJsonDocument(QJsonArray::fromStringList(paths)).toJson(QJsonDocument::Compact) + '\n');
    if (!socket.waitForBytesWritten(answerTimeoutMs)) return false;
    // The answer may arrive in pieces; each wait has its own 5 s.
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(answerTimeoutMs)) return false;
    }
    return socket.readLine() == acknowledgement;
}

void SingleInstance::serve()
{
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so all are taken.
        while (QLocalSocket* client = server_->nextPendingConnection()) {
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            connect(client, &QLocalSocket::readyRead, this, [this, client] { readMessage(*client); });
            // A message may have arrived before readyRead was connected, and no signal would come
            // for it.
            readMessage(*client);
        }
    });
    server_->listen(socketPath_);
}

void SingleInstance::readMessage(QLocalSocket& client)
{
    // Part of a line stays in the socket's buffer until more data calls this again.
    if (!client.canReadLine()) return;
    const QJsonDocument message = QJsonDocument::fromJson(client.readLine());
    // Answered before the content is looked at, so the sender can go even when the line turns out
    // to be no array. The flush sends it now, without waiting for the event loop.
    client.write(acknowledgement);
    client.flush();
    if (!message.isArray()) return;
    QStringList paths;
    for (const QJsonValue& path : message.array()) {
        if (path.isString()) paths.append(path.toString());
    }
    // Handed on from the event loop, not from inside the socket's signal: opening a path may ask
    // the user in a nested event loop, where the later launch, answered, goes and its socket is
    // deleted under the signal that is still being sent.
    QMetaObject::invokeMethod(this, [this, paths] { emit pathsReceived(paths); }, Qt::QueuedConnection);
}

}  // namespace agendo::ui
