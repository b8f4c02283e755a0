#include "shell/InterfaceScale.h"

#include "platform/Geometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>

#include <cmath>
#include <vector>

namespace InterfaceScale {
namespace {

constexpr char kScaleVariable[] = "QT_SCALE_FACTOR";
const QString kKey = QStringLiteral("interface/scalePercent");

int g_percentInEffect = kMinPercent;
int g_setAside = 0; // the kept step this run does not use, 0 for none

// The user's own factor from the environment, in percent; none when unset or unreadable.
std::optional<int> environmentPercent()
{
    if (!qEnvironmentVariableIsSet(kScaleVariable))
        return std::nullopt;
    bool ok = false;
    const double factor = qEnvironmentVariable(kScaleVariable).toDouble(&ok);
    if (!ok || factor <= 0)
        return std::nullopt;
    return int(std::lround(factor * 100));
}

// The primary screen's available height, read through an application object
// that lives only for the measurement: screens exist only while one does.
int measuredPercent(int argc, char** argv)
{
    // The probe may take Qt's own arguments out of its copy; the real
    // application must still see them.
    std::vector<char*> arguments(argv, argv + argc);
    arguments.push_back(nullptr);
    int probeArgc = argc;
    const QGuiApplication probe(probeArgc, arguments.data());
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return kMinPercent;
    return fittingPercent(Geometry::kScreenHeight, screen->availableGeometry().height());
}

} // namespace

int fittingPercent(int designHeight, int availableHeight)
{
    // In whole numbers, so that a window exactly 80 % of the screen fits:
    // designHeight × percent / 100 ≤ availableHeight × 4 / 5.
    const auto fits = [&](int percent) {
        return qint64(designHeight) * percent * 5 <= qint64(availableHeight) * 4 * 100;
    };
    int percent = kMinPercent;
    while (percent + kStepPercent <= kMaxPercent && fits(percent + kStepPercent))
        percent += kStepPercent;
    return percent;
}

Room roomOf(const QWidget* window)
{
    const QScreen* screen =
        window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    // Qt reports sizes in points of this run's scale; the screen's pixels are that many more.
    const auto pixels = [](int points) { return int(qint64(points) * g_percentInEffect / 100); };
    Room room;
    room.availableHeight = pixels(screen->availableGeometry().height());
    const int frame = window && window->isVisible()
                          ? window->frameGeometry().height() - window->geometry().height()
                          : 0;
    room.frameHeight = frame > 0 ? pixels(frame) : kAssumedFrameHeight;
    return room;
}

bool fits(int designHeight, int percent, const Room& room)
{
    return qint64(designHeight) * percent + qint64(room.frameHeight) * 100 <=
           qint64(room.availableHeight) * 100;
}

int largestFitting(int designHeight, const Room& room)
{
    int percent = kMinPercent;
    while (percent + kStepPercent <= kMaxPercent &&
           fits(designHeight, percent + kStepPercent, room))
        percent += kStepPercent;
    return percent;
}

bool isStep(int percent)
{
    return percent >= kMinPercent && percent <= kMaxPercent &&
           (percent - kMinPercent) % kStepPercent == 0;
}

std::optional<int> storedPercent(const QString& preferencesFile)
{
    bool ok = false;
    const int percent = QSettings(preferencesFile, QSettings::IniFormat).value(kKey).toInt(&ok);
    if (!ok || !isStep(percent))
        return std::nullopt;
    return percent;
}

void storePercent(const QString& preferencesFile, int percent)
{
    QSettings(preferencesFile, QSettings::IniFormat).setValue(kKey, percent);
}

std::unique_ptr<QApplication> createApplication(int& argc, char** argv,
                                                const QString& preferencesFile)
{
    if (const std::optional<int> own = environmentPercent()) {
        g_percentInEffect = *own;
        return std::make_unique<QApplication>(argc, argv);
    }
    std::optional<int> percent = storedPercent(preferencesFile);
    if (!percent) {
        percent = measuredPercent(argc, argv);
        storePercent(preferencesFile, *percent);
    }
    // The arguments as given: an application takes Qt's own out of argv, and
    // one made again must see them too. Both live as long as the process.
    static std::vector<char*> arguments;
    static int argumentCount = 0;
    argumentCount = argc;
    arguments.assign(argv, argv + argc);
    arguments.push_back(nullptr);

    g_percentInEffect = *percent;
    qputenv(kScaleVariable, QByteArray::number(*percent / 100.0));
    auto app = std::make_unique<QApplication>(argc, argv);
    if (const int fitting = largestFitting(Geometry::kScreenHeight, roomOf(nullptr));
        fitting < *percent) {
        // Kept all the same, for a screen where it fits.
        g_setAside = *percent;
        app.reset();
        g_percentInEffect = fitting;
        qputenv(kScaleVariable, QByteArray::number(fitting / 100.0));
        app = std::make_unique<QApplication>(argumentCount, arguments.data());
    }
    // Qt has read it; programs started from here (a browser for an update
    // link) must not inherit the factor.
    qunsetenv(kScaleVariable);
    return app;
}

QString startNotice()
{
    if (g_setAside == 0)
        return {};
    return QStringLiteral("界面缩放%1%时窗口高于这块屏幕，本次以%2%显示")
        .arg(g_setAside)
        .arg(g_percentInEffect);
}

int percentInEffect()
{
    return g_percentInEffect;
}

} // namespace InterfaceScale
