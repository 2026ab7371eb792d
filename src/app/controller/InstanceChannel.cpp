/*
 * Lets a second start of the program pass its files to the copy already running, over a local
 * socket. defaultSocketPath picks a folder that only this user can enter. On the starting side,
 * handOver writes one length-prefixed JSON array and waits for a one-byte acknowledgement. On the
 * running side, listen takes the socket, and acceptConnection with readMessage check the peer's
 * user, the frame and the contents before emitting openRequested. A message that fails any check
 * aborts its connection and emits nothing.
 */
#include "InstanceChannel.h"

#include "platform/foundation/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QtEndian>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane {

namespace {

constexpr int LengthSize = 4;
constexpr char Acknowledgement = 'K';

/// True when `path` is a real folder of ours that nobody else may enter.
bool isPrivateFolder(const QString &path)
{
    // lstat does not follow links, so a symbolic link to a folder fails S_ISDIR. The mode test
    // rejects any group or other bit: 0700 passes, 0755 fails.
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return false;
    return S_ISDIR(status.st_mode) && status.st_uid == ::getuid() && (status.st_mode & 077) == 0;
}

bool peerIsSameUser(const QLocalSocket &socket)
{
    struct ucred credentials {};
    socklen_t size = sizeof credentials;
    // A socket without a descriptor counts as another user's.
    const int fd = int(socket.socketDescriptor());
    return fd >= 0 && ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0
           && credentials.uid == ::getuid();
}

} // namespace

InstanceChannel::InstanceChannel(QObject *parent) : QObject(parent) {}

InstanceChannel::~InstanceChannel() = default;

QString InstanceChannel::defaultSocketPath()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // The runtime folder is used only when it passes the same privacy check as the fallback.
    if (!runtime.isEmpty() && isPrivateFolder(runtime))
        return runtime + QStringLiteral("/orvane-instance");
    const QString folder = QStringLiteral("/tmp/orvane-%1").arg(::getuid());
    ::mkdir(QFile::encodeName(folder).constData(), 0700);
    // A folder that already existed is accepted only when it passes this check; one owned by
    // someone else, or open to others, is refused.
    if (!isPrivateFolder(folder)) {
        OV_LOG(QStringLiteral("%1 is not a private folder; files of a second start are not handed over.").arg(folder));
        // An empty path makes both handOver and listen return false.
        return {};
    }
    return folder + QStringLiteral("/instance");
}

bool InstanceChannel::handOver(const QString &socketPath, const QStringList &paths, int timeoutMs)
{
    if (socketPath.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    QJsonArray array;
    for (const QString &path : paths)
        array.append(QFileInfo(path).absoluteFilePath());
    // Paths are made absolute above because the running program rejects relative ones.
    const QByteArray body = QJsonDocument(array).toJson(QJsonDocument::Compact);
    // An oversized message is never sent, since the receiver would abort it.
    if (body.size() > MaximumMessageSize)
        return false;
    QByteArray message(LengthSize, '\0');
    // Four bytes of length, most significant first: the 6-byte body ["/a"] gets the header 00 00
    // 00 06.
    qToBigEndian<quint32>(quint32(body.size()), message.data());
    message += body;
    socket.write(message);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // Success needs the reply byte; a timeout at any wait reports failure.
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
    }
    char answer = 0;
    return socket.getChar(&answer) && answer == Acknowledgement;
}

bool InstanceChannel::listen(const QString &socketPath)
{
    if (socketPath.isEmpty())
        return false;
    // The folder is private; the socket itself is made the plain way, so that an
    // existing one is found (Qt's access options would replace it by rename).
    m_server = std::make_unique<QLocalServer>();
    // A failed listen is taken to mean a socket file is already there.
    if (!m_server->listen(socketPath)) {
        // Someone answers there: another program runs. Nobody: a stale socket.
        QLocalSocket probe;
        probe.connectToServer(socketPath);
        // A live program gets 500 ms to accept the probe before the socket is treated as stale.
        if (probe.waitForConnected(500)) {
            m_server.reset();
            return false;
        }
        // The stale file is removed and listening is tried once more, not repeatedly.
        QLocalServer::removeServer(socketPath);
        if (!m_server->listen(socketPath)) {
            OV_LOG(QStringLiteral("Cannot listen for a second start at %1.").arg(socketPath));
            m_server.reset();
            return false;
        }
    }
    connect(m_server.get(), &QLocalServer::newConnection, this, &InstanceChannel::acceptConnection);
    return true;
}

bool InstanceChannel::isListening() const
{
    return m_server && m_server->isListening();
}

void InstanceChannel::acceptConnection()
{
    // Drains every pending connection; each socket deletes itself after it disconnects.
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsSameUser(*socket)) {
            OV_LOG(QStringLiteral("A second start of another user was refused."));
            socket->abort();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readMessage(socket); });
        // Also read at once, since bytes may have arrived before readyRead was connected.
        readMessage(socket);
    }
}

void InstanceChannel::readMessage(QLocalSocket *socket)
{
    if (socket->bytesAvailable() < LengthSize)
        return;
    // peek leaves the header in place, so a partial message stays buffered and is read again on
    // the next readyRead.
    QByteArray head = socket->peek(LengthSize);
    const quint32 length = qFromBigEndian<quint32>(head.constData());
    if (length > MaximumMessageSize) {
        socket->abort();
        return;
    }
    // The header and the whole body must be buffered before anything is consumed.
    if (socket->bytesAvailable() < LengthSize + qint64(length))
        return;
    socket->read(LengthSize);
    const QByteArray body = socket->read(length);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        socket->abort();
        return;
    }
    QStringList paths;
    for (const QJsonValue &value : document.array()) {
        const QString path = value.toString();
        // One bad element rejects the whole message, and no paths are emitted.
        if (!value.isString() || !QDir::isAbsolutePath(path) || path.contains(QChar(u'\0'))) {
            socket->abort();
            return;
        }
        paths << path;
    }
    // The acknowledgement goes out before the signal, so the sender can exit without waiting for
    // the files to open. An empty array still emits an empty list.
    socket->putChar(Acknowledgement);
    socket->flush();
    socket->disconnectFromServer();
    emit openRequested(paths);
}

} // namespace orvane
