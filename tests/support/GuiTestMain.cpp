#include "platform/InterfaceFont.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Every folder the application writes to lies in a throwaway home.
    QTemporaryDir home;
    qputenv("ORVANE_HOME", home.path().toUtf8());
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InterfaceFont::apply(); // as the application does
    QStandardPaths::setTestModeEnabled(true);
    // No test reads the machine's configuration: an installed package's file would
    // point the tests at its services.
    if (!qEnvironmentVariableIsSet("ORVANE_SYSTEM_CONFIG"))
        qputenv("ORVANE_SYSTEM_CONFIG", "/nonexistent/orvane.conf");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
