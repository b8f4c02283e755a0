// Starts as the application does (InterfaceScale::createApplication on the
// preferences file under ORVANE_HOME), shows the window and reports what the
// scale did: "dpr=<ratio> native=<w>x<h> inherited=<0|1>", the last telling
// whether QT_SCALE_FACTOR is left for programs started from here; then
// "notice=<text>" when the kept step was set aside for this run.
// "--keep <percent>" keeps that choice afterwards, as the settings screen does.
#include "platform/Window.h"
#include "shell/InterfaceScale.h"
#include "workspace/AppFolders.h"

#include <QTextStream>
#include <QWindow>

int main(int argc, char** argv)
{
    QApplication::setApplicationName(QStringLiteral("Orvane"));
    QApplication::setOrganizationName(QStringLiteral("Orvane"));
    const std::unique_ptr<QApplication> app =
        InterfaceScale::createApplication(argc, argv, AppFolders::preferencesFile());
    Window window;
    window.show();
    // The window's size in the screen's own pixels.
    const QSize native = window.windowHandle()->size() * window.devicePixelRatioF();
    QTextStream(stdout) << "dpr=" << window.devicePixelRatioF() << " native=" << native.width()
                        << 'x' << native.height()
                        << " inherited=" << int(qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
                        << Qt::endl;
    if (const QString notice = InterfaceScale::startNotice(); !notice.isEmpty())
        QTextStream(stdout) << "notice=" << notice << Qt::endl;
    const QStringList arguments = QApplication::arguments();
    const qsizetype keep = arguments.indexOf(QStringLiteral("--keep"));
    if (keep >= 0 && keep + 1 < arguments.size())
        InterfaceScale::storePercent(AppFolders::preferencesFile(), arguments[keep + 1].toInt());
    return 0;
}
