#include <QCoreApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // No test touches a real user's files.
    QStandardPaths::setTestModeEnabled(true);
    // No test reads the machine's configuration: an installed package's file would
    // point the tests at its services.
    if (!qEnvironmentVariableIsSet("ORVANE_SYSTEM_CONFIG"))
        qputenv("ORVANE_SYSTEM_CONFIG", "/nonexistent/orvane.conf");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
