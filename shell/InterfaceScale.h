#pragma once

#include <QApplication>
#include <QString>

#include <memory>
#include <optional>

// 界面缩放: the whole 320 × 568 design drawn larger, through Qt's global
// scale factor. Qt reads that factor once, when the application object is
// made, so a change takes effect at the next start. The choice is kept
// app-wide in the preferences file (not per user): it is needed before
// anyone signs in.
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

// The kept choice in preferencesFile; none when nothing valid is kept.
std::optional<int> storedPercent(const QString& preferencesFile);
void storePercent(const QString& preferencesFile, int percent);

// Makes the application object at the kept scale. A QT_SCALE_FACTOR the user
// set in the environment wins. On the first start (nothing kept) a
// short-lived QGuiApplication measures the primary screen, and the fitting
// step is kept and applied at once, so even the first window has its size.
std::unique_ptr<QApplication> createApplication(int& argc, char** argv,
                                                const QString& preferencesFile);

// The scale this process was started with, in percent (100 when
// createApplication did not make the application).
int percentInEffect();

} // namespace InterfaceScale
