#pragma once
// One running Orvane per user: a program started while another runs hands its
// files (or, without files, a request to come forward) to the running one over a
// local socket and exits. The socket lives in the user's private runtime folder
// ($XDG_RUNTIME_DIR, else a checked /tmp/orvane-<uid> of mode 0700); the running
// program accepts only peers of its own user (checked by the socket's peer
// credentials) and only a small, well-formed message: a JSON array of absolute
// paths, at most 1 MiB, sent with its length in front.
#include <QObject>
#include <QStringList>

#include <memory>

class QLocalServer;
class QLocalSocket;

namespace orvane {

class InstanceChannel : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 MaximumMessageSize = 1024 * 1024;

    explicit InstanceChannel(QObject *parent = nullptr);
    ~InstanceChannel() override;

    /// The socket of this user's running program; null when no private folder can be had.
    static QString defaultSocketPath();
    /// Hands `paths` (made absolute here) to the program listening at
    /// `socketPath`; true once it confirmed. False when none listens.
    static bool handOver(const QString &socketPath, const QStringList &paths, int timeoutMs = 3000);

    /// Listens at `socketPath` (a stale socket of a program that is gone is
    /// replaced); false when another program listens there or it cannot listen.
    bool listen(const QString &socketPath);
    bool isListening() const;

signals:
    /// A second start handed over these absolute paths (possibly none).
    void openRequested(const QStringList &paths);

private:
    void acceptConnection();
    void readMessage(QLocalSocket *socket);

    std::unique_ptr<QLocalServer> m_server;
};

} // namespace orvane
