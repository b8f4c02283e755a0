#include "tests/support/TestAuthority.h"

#include <QFile>
#include <QProcess>

namespace {

const QString kOpenssl = QStringLiteral("/usr/bin/openssl");

} // namespace

TestAuthority::TestAuthority()
{
    m_ready = make();
}

bool TestAuthority::isInstalled()
{
    return QFile::exists(kOpenssl);
}

bool TestAuthority::make()
{
    // Extensions named here, so the machine's openssl.cnf adds nothing.
    QFile config(m_dir.filePath(QStringLiteral("openssl.cnf")));
    if (!config.open(QIODevice::WriteOnly))
        return false;
    config.write("[req]\ndistinguished_name = name\n[name]\n"
                 "[authority]\nbasicConstraints = critical, CA:TRUE\n"
                 "keyUsage = critical, keyCertSign, cRLSign\nsubjectKeyIdentifier = hash\n"
                 "[server]\nbasicConstraints = critical, CA:FALSE\n"
                 "keyUsage = critical, digitalSignature\nextendedKeyUsage = serverAuth\n"
                 "subjectAltName = IP:127.0.0.1, DNS:localhost\n"
                 "authorityKeyIdentifier = keyid\n");
    config.close();
    const QString newKey = QStringLiteral(" -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes");
    return run(QStringLiteral("req -x509 -config openssl.cnf -extensions authority"
                              " -subj /CN=orvane-test-authority -days 2"
                              " -keyout ca.key -out ca.pem") +
               newKey) &&
           run(QStringLiteral("req -new -config openssl.cnf -subj /CN=127.0.0.1"
                              " -keyout server.key -out server.csr") +
               newKey) &&
           run(QStringLiteral("x509 -req -in server.csr -CA ca.pem -CAkey ca.key -set_serial 2"
                              " -days 2 -extfile openssl.cnf -extensions server"
                              " -out server.pem"));
}

bool TestAuthority::run(const QString& command)
{
    const QStringList arguments = command.split(QLatin1Char(' '));
    QProcess openssl;
    openssl.setWorkingDirectory(m_dir.path());
    openssl.start(kOpenssl, arguments);
    const bool ok = openssl.waitForFinished(30000) &&
                    openssl.exitStatus() == QProcess::NormalExit && openssl.exitCode() == 0;
    if (!ok)
        m_problem = QStringLiteral("openssl %1: %2")
                        .arg(command, QString::fromLocal8Bit(openssl.readAllStandardError()));
    return ok;
}
