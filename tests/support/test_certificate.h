// A self-signed certificate for 127.0.0.1 and localhost, made with `openssl req` in a temporary
// folder, for a test's own loopback TLS server. Nothing on the system trusts it.
//
//   TestCertificate cert;
//   QVERIFY2(cert.isValid(), qPrintable(cert.errorString()));
//   auto *socket = cert.serverSocket(descriptor, parent); // encrypted with it, handshake started
#pragma once

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QString>
#include <QTemporaryDir>

// The constructor does all the work: it runs the openssl program, waits for it and loads the two
// PEM files it wrote. A step that fails stores a message in m_error, and an empty m_error is what
// isValid() reports as success, so ask it before using anything else. The files live in m_dir,
// which deletes them with this object, so a path from certificateFile() is good only as long as
// the object exists.
class TestCertificate {
public:
    TestCertificate() {
        if (!m_dir.isValid()) {
            m_error = QStringLiteral("no temporary folder");
            return;
        }
        QProcess openssl;
        // openssl explains its failures on standard error; merged, they reach the readAll() that
        // builds the error text.
        openssl.setProcessChannelMode(QProcess::MergedChannels);
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                       QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                       QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                       QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                       QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                       QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost"), QStringLiteral("-keyout"),
                       m_dir.filePath(QStringLiteral("key.pem")), QStringLiteral("-out"), certificateFile()});
        // The wait is also false when the program cannot be started or runs past 30 seconds. The
        // exit code means something only after a normal exit, so the status is asked first.
        if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit ||
            openssl.exitCode() != 0) {
            m_error = QStringLiteral("openssl req failed: ") + QString::fromLocal8Bit(openssl.readAll());
            return;
        }
        QFile certFile(certificateFile());
        QFile keyFile(m_dir.filePath(QStringLiteral("key.pem")));
        if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) {
            m_error = QStringLiteral("cannot read what openssl wrote");
            return;
        }
        m_certificate = QSslCertificate(certFile.readAll(), QSsl::Pem);
        // The algorithm has to match the "-newkey ec" above; read as another kind, the key would
        // be null.
        m_key = QSslKey(keyFile.readAll(), QSsl::Ec, QSsl::Pem);
        if (m_certificate.isNull() || m_key.isNull())
            m_error = QStringLiteral("openssl wrote a certificate or key Qt cannot load");
    }

    bool isValid() const { return m_error.isEmpty(); }
    QString errorString() const { return m_error; }
    QSslCertificate certificate() const { return m_certificate; }
    QString certificateFile() const { return m_dir.filePath(QStringLiteral("cert.pem")); } // PEM

    // The server side of an accepted connection, encrypted with this certificate.
    QSslSocket *serverSocket(qintptr descriptor, QObject *parent) const {
        // The parent owns the socket. Certificate and key have to be set before
        // startServerEncryption(), which only begins the handshake; it finishes later, as events
        // are processed.
        auto *socket = new QSslSocket(parent);
        socket->setSocketDescriptor(descriptor);
        socket->setLocalCertificate(m_certificate);
        socket->setPrivateKey(m_key);
        socket->startServerEncryption();
        return socket;
    }

private:
    QTemporaryDir m_dir;
    QSslCertificate m_certificate;
    QSslKey m_key;
    QString m_error;
};
