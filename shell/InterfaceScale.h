#pragma once

#include <QApplication>
#include <QString>

#include <memory>
#include <optional>

class QWidget;

// 界面缩放: the whole 320 × 568 design drawn larger, through Qt's global
// scale factor. Qt reads that factor once, when the application object is
// made, so a change takes effect at the next start. The choice is kept
// app-wide in the preferences file (not per user): it is needed before
// anyone signs in. Only steps whose window fits the screen are offered, and
// a kept step that no longer fits (another monitor) gives way for one run to
// the largest that does.
namespace InterfaceScale {

inline constexpr int kMinPercent = 100;
inline constexpr int kMaxPercent = 300;
inline constexpr int kStepPercent = 25;

// The largest step at which a window designHeight points tall fits in 80 % of
// availableHeight (what a first start lets it take), kept within
// kMinPercent..kMaxPercent.
int fittingPercent(int designHeight, int availableHeight);
// Whether percent is one of the steps.
bool isStep(int percent);

// What a screen has room for, in its own pixels (at 100 %): the height of its
// available area and of the frame the desktop puts around a window.
struct Room {
    int availableHeight = 0;
    int frameHeight = 0;
};
// A title bar, for a window not shown yet.
inline constexpr int kAssumedFrameHeight = 32;
// The room of the screen a window is on (the primary screen for none),
// measured at the scale this run was started with.
Room roomOf(const QWidget* window);
// Whether a window designHeight points tall at percent fits the room, frame included.
bool fits(int designHeight, int percent, const Room& room);
// The largest step that fits; the smallest when none does.
int largestFitting(int designHeight, const Room& room);

// The kept choice in preferencesFile; none when nothing valid is kept.
std::optional<int> storedPercent(const QString& preferencesFile);
void storePercent(const QString& preferencesFile, int percent);

// Makes the application object at the kept scale. A QT_SCALE_FACTOR the user
// set in the environment wins. On the first start (nothing kept) a
// short-lived QGuiApplication measures the primary screen, and the fitting
// step is kept and applied at once, so even the first window has its size.
// A kept step whose window does not fit the primary screen is set aside for
// this run (the application is made again at the largest step that fits);
// it stays kept for a screen where it fits.
std::unique_ptr<QApplication> createApplication(int& argc, char** argv,
                                                const QString& preferencesFile);

// The scale this process was started with, in percent (100 when
// createApplication did not make the application).
int percentInEffect();
// What the user is told once when the kept step was set aside for this run;
// empty otherwise.
QString startNotice();

} // namespace InterfaceScale
