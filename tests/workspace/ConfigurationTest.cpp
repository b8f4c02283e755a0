/*
 * Checks where Configuration takes each setting from: an environment variable first, then the
 * user's INI file, then the system's INI file, then a built-in default. Each key falls through on
 * its own. The tests point ORVANE_CONFIG and ORVANE_SYSTEM_CONFIG at files in a temporary folder,
 * and they set or clear the per-key variables through ScopedVariable, so the developer's own shell
 * and files cannot change the answers. The last test reads the shipped system file directly with
 * QSettings.
 */
#include "workspace/Configuration.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Sets an environment variable for the life of the object, then puts back
// what was there before.
class ScopedVariable {
public:
    // m_before is read before assign runs, so the destructor puts back the earlier value. If the
    // variable was not set at all, the destructor unsets it. A variable that was set but empty is
    // restored as set and empty.
    ScopedVariable(const char* name, const std::optional<QByteArray>& value)
        : m_name(name),
          m_before(qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name))
                                                   : std::nullopt)
    {
        assign(value);
    }
    ~ScopedVariable() { assign(m_before); }
    // Not copyable, so one object alone restores its variable.
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    // std::nullopt unsets the variable rather than setting it empty, so the code under test sees
    // it as absent.
    void assign(const std::optional<QByteArray>& value)
    {
        if (value)
            qputenv(m_name, *value);
        else
            qunsetenv(m_name);
    }

    // Only the pointer is kept, so the name must outlive the object, as the string literals passed
    // by the tests do.
    const char* m_name;
    std::optional<QByteArray> m_before;
};

// A failed ASSERT_TRUE returns from this helper only. The calling test keeps running, and its
// later expectations then fail on the missing content.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Where the account service's address comes from: the environment, the
// user's file, the system's file, each only when it names one.
struct Case {
    // An empty optional means that source is absent: no variable, or no file written at its path.
    const char* name;
    std::optional<QByteArray> environment;
    std::optional<QByteArray> userFile;
    std::optional<QByteArray> systemFile;
    // The account service URL that Configuration::accountServiceUrl must return for this row.
    QString expected;
};

TEST(ConfigurationTest, EnvironmentOverUserFileOverSystemFileOverDefault)
{
    const QByteArray system = "[services]\naccount=http://system.example\n";
    const QByteArray user = "[services]\naccount=http://user.example\n";
    // A user's file that sets other things leaves the address to the system.
    const QByteArray userWithoutAddress = "[network]\nrequestTimeoutMs=9000\n";
    const Case cases[] = {
        {"nothing set", std::nullopt, std::nullopt, std::nullopt,
         QStringLiteral("http://127.0.0.1:8080")},
        {"system file only", std::nullopt, std::nullopt, system,
         QStringLiteral("http://system.example")},
        {"user file only", std::nullopt, user, std::nullopt, QStringLiteral("http://user.example")},
        {"user file over system file", std::nullopt, user, system,
         QStringLiteral("http://user.example")},
        {"user file without the key", std::nullopt, userWithoutAddress, system,
         QStringLiteral("http://system.example")},
        {"environment over both files", "http://env.example", user, system,
         QStringLiteral("http://env.example")},
        {"environment over system file", "http://env.example", std::nullopt, system,
         QStringLiteral("http://env.example")},
    };
    // Each row gets its own temporary folder, so a file written for one row is never seen by the
    // next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString userPath = dir.filePath(QStringLiteral("user.conf"));
        const QString systemPath = dir.filePath(QStringLiteral("system.conf"));
        if (c.userFile)
            writeFile(userPath, *c.userFile);
        if (c.systemFile)
            writeFile(systemPath, *c.systemFile);
        // Both file variables always point into the temporary folder, even when no file was
        // written there. A missing file is then what gets tested, not whatever configuration lies
        // at the usual places.
        const ScopedVariable userVariable("ORVANE_CONFIG", userPath.toUtf8());
        const ScopedVariable systemVariable("ORVANE_SYSTEM_CONFIG", systemPath.toUtf8());
        // For rows with no environment value, this clears any ORVANE_ACCOUNT_URL inherited from
        // the shell.
        const ScopedVariable environment("ORVANE_ACCOUNT_URL", c.environment);
        EXPECT_EQ(Configuration::accountServiceUrl(), c.expected);
    }
}

// The user's file names only the catalogue. So the account URL, timeout and CA file must come from
// the system file while the catalogue comes from the user's file: falling through is per key, not
// per file.
TEST(ConfigurationTest, EachKeyFallsThroughOnItsOwn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString userPath = dir.filePath(QStringLiteral("user.conf"));
    const QString systemPath = dir.filePath(QStringLiteral("system.conf"));
    writeFile(userPath, "[services]\ncatalogue=http://user.example\n");
    writeFile(systemPath, "[services]\naccount=http://system.example\n"
                          "catalogue=http://system.example\n"
                          "[network]\nrequestTimeoutMs=4000\ncaFile=/etc/orvane/ca.pem\n");
    const ScopedVariable userVariable("ORVANE_CONFIG", userPath.toUtf8());
    const ScopedVariable systemVariable("ORVANE_SYSTEM_CONFIG", systemPath.toUtf8());
    // Every per-key variable is cleared, so only the two files decide.
    const ScopedVariable account("ORVANE_ACCOUNT_URL", std::nullopt);
    const ScopedVariable catalogue("ORVANE_CATALOGUE_URL", std::nullopt);
    const ScopedVariable timeout("ORVANE_REQUEST_TIMEOUT_MS", std::nullopt);
    const ScopedVariable caFile("ORVANE_CA_FILE", std::nullopt);

    EXPECT_EQ(Configuration::accountServiceUrl(), QStringLiteral("http://system.example"));
    EXPECT_EQ(Configuration::catalogueServiceUrl(), QStringLiteral("http://user.example"));
    EXPECT_EQ(Configuration::requestTimeoutMs(), 4000);
    EXPECT_EQ(Configuration::trustedCaFile(), QStringLiteral("/etc/orvane/ca.pem"));
}

// No CA file unless one is named: the system's authorities alone.
TEST(ConfigurationTest, NoTrustedCaFileByDefault)
{
    // Neither path exists, so neither file can name a CA file.
    const ScopedVariable userVariable("ORVANE_CONFIG", "/nonexistent/user.conf");
    const ScopedVariable systemVariable("ORVANE_SYSTEM_CONFIG", "/nonexistent/system.conf");
    const ScopedVariable caFile("ORVANE_CA_FILE", std::nullopt);
    EXPECT_TRUE(Configuration::trustedCaFile().isEmpty());
    // This second object on the same name is destroyed first, putting back the cleared state that
    // the one above set.
    const ScopedVariable named("ORVANE_CA_FILE", "/srv/ca.pem");
    EXPECT_EQ(Configuration::trustedCaFile(), QStringLiteral("/srv/ca.pem"));
}

// The file the orvane package installs as /etc/orvane/orvane.conf: its
// comments and addresses read as the INI the application expects.
TEST(ConfigurationTest, ShippedSystemFileNamesBothServices)
{
    // The file is read from the path that the ORVANE_SHIPPED_SYSTEM_CONFIG macro gives. A parse
    // error shows up as a status other than NoError.
    const QSettings shipped(QStringLiteral(ORVANE_SHIPPED_SYSTEM_CONFIG), QSettings::IniFormat);
    ASSERT_EQ(shipped.status(), QSettings::NoError);
    // allKeys gives group/key names. Exactly these two keys are expected, so any other key added
    // to the shipped file fails here.
    EXPECT_EQ(shipped.allKeys(), QStringList({QStringLiteral("services/account"),
                                              QStringLiteral("services/catalogue")}));
    for (const QString& key : shipped.allKeys())
        EXPECT_EQ(shipped.value(key).toString(), QStringLiteral("http://127.0.0.1:8080"))
            << key.toStdString();
}

} // namespace
