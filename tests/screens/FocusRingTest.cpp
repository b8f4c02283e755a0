// The focus ring measured where it is hardest to see: on a picture of the
// home grid, a list row, the blue bar and an alert, by day and by night; and
// the measurement itself, which a covered ring fails.
#include "platform/FocusRing.h"
#include "tests/screens/FocusSweep.h"
#include "tests/screens/KeyboardWalk.h"

namespace {

class FocusRingTest : public KeyboardWalk {};

// The ring by day and by night on a picture of the home grid, a list row, the
// blue bar's back button and an alert's button: measured at every point, and
// kept as screenshots.
TEST_F(FocusRingTest, TheRingStandsOutByDayAndByNight)
{
    installSubject(bankOf(QStringLiteral("中医"), 1, 2), QStringLiteral("ring_bank"));
    for (const bool night : {false, true}) {
        m_app.setIsNightOn(night);
        const QString look = QLatin1String(night ? "night" : "day");
        const struct {
            const char* keys;
            const char* picture;
        } places[] = {
            {"tab:主要功能 Space tab:习题集", "home"},
            {"Space Down", "list"},
            {"tab:返回", "bar"},
            {"Esc tab:更多功能 Space tab:list End Up Up Enter", "alert"},
        };
        for (const auto& place : places) {
            ASSERT_TRUE(press(QString::fromUtf8(place.keys))) << place.picture;
            const QString fault = FocusSweep::ringFault(window());
            EXPECT_TRUE(fault.isEmpty())
                << look.toStdString() << " " << place.picture << ": " << fault.toStdString();
            screenshot(
                QStringLiteral("focus-ring-%1-%2.png").arg(look, QLatin1String(place.picture)));
        }
        ASSERT_TRUE(press(QStringLiteral("Esc tab:主要功能 Space")));
    }
    m_app.setIsNightOn(false);
}

// The sweep itself: a control whose ring is covered fails it.
TEST_F(FocusRingTest, AHiddenRingFailsTheSweep)
{
    ASSERT_TRUE(press(QStringLiteral("tab:习题集")));
    EXPECT_TRUE(FocusSweep::ringFault(window()).isEmpty());
    auto* cover = new QWidget(window());
    cover->setGeometry(window()->rect());
    cover->setAttribute(Qt::WA_TransparentForMouseEvents);
    cover->setAutoFillBackground(true);
    cover->show();
    QCoreApplication::processEvents(); // the ring goes over a layer added to the window
    cover->raise();
    EXPECT_TRUE(FocusSweep::ringFault(window()).contains(u"faint"));
    delete cover;
}

} // namespace
