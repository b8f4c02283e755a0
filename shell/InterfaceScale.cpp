#include "shell/InterfaceScale.h"

#include "platform/Geometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>

#include <cmath>
#include <vector>

namespace InterfaceScale {
namespace {

constexpr char kScaleVariable[] = "QT_SCALE_FACTOR";
const QString kKey = QStringLiteral("interface/scalePercent");

int g_percentInEffect = kMinPercent;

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
    g_percentInEffect = *percent;
    qputenv(kScaleVariable, QByteArray::number(*percent / 100.0));
    auto app = std::make_unique<QApplication>(argc, argv);
    // Qt has read it; programs started from here (a browser for an update
    // link) must not inherit the factor.
    qunsetenv(kScaleVariable);
    return app;
}

int percentInEffect()
{
    return g_percentInEffect;
}

} // namespace InterfaceScale
