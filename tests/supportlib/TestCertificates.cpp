#include "TestCertificates.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace orvane::test {

namespace {

// Returns an empty string on success. Otherwise it returns a message when openssl cannot start
// within 10 seconds, or when it crashes or exits with a nonzero code; that message names the
// subcommand and includes its standard error.
QString runOpenssl(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("openssl"), arguments);
    if (!process.waitForStarted(10000))
        return QStringLiteral("openssl cannot be started (is the openssl package installed?)");
    process.waitForFinished(60000);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QStringLiteral("openssl %1 failed: %2")
            .arg(arguments.value(0), QString::fromLocal8Bit(process.readAllStandardError()));
    return {};
}

TestCertificates make()
{
    // Static, so the folder and its files outlive this call and are removed only at process exit.
    static QTemporaryDir dir;
    const QDir folder(dir.path());
    TestCertificates certificates;
    certificates.caCertificatePath = folder.filePath(QStringLiteral("ca.pem"));
    certificates.serverCertificatePath = folder.filePath(QStringLiteral("server.pem"));
    certificates.serverKeyPath = folder.filePath(QStringLiteral("server.key"));
    const QString caKey = folder.filePath(QStringLiteral("ca.key"));
    const QString request = folder.filePath(QStringLiteral("server.csr"));
    const QString extensions = folder.filePath(QStringLiteral("server.ext"));
    QFile ext(extensions);
    if (!ext.open(QIODevice::WriteOnly)) {
        certificates.failure = QStringLiteral("cannot write %1").arg(extensions);
        return certificates;
    }
    ext.write("basicConstraints=CA:FALSE\nkeyUsage=digitalSignature,keyEncipherment\n"
              "extendedKeyUsage=serverAuth\nsubjectAltName=IP:127.0.0.1,DNS:localhost\n");
    ext.close();
    // Each key is a new P-256 key written without a passphrase (-nodes), so QSslKey can read it
    // without one.
    const QStringList ecKey{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                            QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    // The three steps run in this order because each one uses files the previous step wrote: first
    // a self-signed authority valid for 2 days, then the server key and signing request, then the
    // request signed by the authority's key with the extensions added.
    const QList<QStringList> steps{
        QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ecKey +
            QStringList{QStringLiteral("-keyout"), caKey, QStringLiteral("-out"), certificates.caCertificatePath,
                        QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                        QStringLiteral("/CN=Orvane Test Authority"), QStringLiteral("-addext"),
                        QStringLiteral("basicConstraints=critical,CA:TRUE"), QStringLiteral("-addext"),
                        QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")},
        QStringList{QStringLiteral("req")} + ecKey +
            QStringList{QStringLiteral("-keyout"), certificates.serverKeyPath, QStringLiteral("-out"), request,
                        QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")},
        QStringList{QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), request,
                    QStringLiteral("-CA"), certificates.caCertificatePath, QStringLiteral("-CAkey"), caKey,
                    QStringLiteral("-CAcreateserial"), QStringLiteral("-out"), certificates.serverCertificatePath,
                    QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"), extensions},
    };
    // The loop stops at the first failing step; failure ends up empty only when all three steps
    // succeed.
    for (const QStringList &step : steps) {
        certificates.failure = runOpenssl(step);
        if (!certificates.failure.isEmpty())
            break;
    }
    return certificates;
}

} // namespace

const TestCertificates &TestCertificates::shared()
{
    // Made on the first call only; a failure is kept and never retried in the same process.
    static const TestCertificates certificates = make();
    return certificates;
}

} // namespace orvane::test
