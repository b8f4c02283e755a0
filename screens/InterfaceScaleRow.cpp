#include "screens/InterfaceScaleRow.h"

#include "platform/AlertView.h"
#include "platform/Geometry.h"
#include "platform/TextStyle.h"
#include "screens/PlainRows.h"
#include "shell/InterfaceScale.h"
#include "shell/Theme.h"

#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace {

// The kept step; else the scale in effect when it is a step (a user's own
// QT_SCALE_FACTOR need not be one); else the smallest.
int startingPercent(const QString& preferencesFile)
{
    if (const std::optional<int> kept = InterfaceScale::storedPercent(preferencesFile))
        return *kept;
    const int inEffect = InterfaceScale::percentInEffect();
    return InterfaceScale::isStep(inEffect) ? inEffect : InterfaceScale::kMinPercent;
}

} // namespace

InterfaceScaleRow::InterfaceScaleRow(const QString& preferencesFile, QWidget* parent)
    : QWidget(parent), m_preferencesFile(preferencesFile),
      m_percent(startingPercent(preferencesFile))
{
    setObjectName(QStringLiteral("interfaceScaleRow"));
    resize(320, kHeight);
    const PlainRows::Stepper stepper =
        PlainRows::addStepper(this, QStringLiteral("scaleSmallerBtn"), QStringLiteral("界面缩小"),
                              QStringLiteral("scaleLargerBtn"), QStringLiteral("界面放大"));
    m_smallerBtn = stepper.smaller;
    m_percentLbl = stepper.value;
    m_largerBtn = stepper.larger;
    connect(m_smallerBtn, &ImageButton::clicked, this, &InterfaceScaleRow::smaller);
    connect(m_largerBtn, &ImageButton::clicked, this, &InterfaceScaleRow::larger);
    m_noticeLbl = new QLabel(QStringLiteral("重新启动后生效"), this);
    m_noticeLbl->setGeometry(15, 40, 160, 16);
    TextStyles::apply(m_noticeLbl, TextStyle::Caption);
    m_limitLbl = new QLabel(this);
    m_limitLbl->setObjectName(QStringLiteral("scaleLimitLbl"));
    m_limitLbl->setGeometry(15, 56, 290, 16);
    TextStyles::apply(m_limitLbl, TextStyle::Caption);
    applyLook();
    showPercent(m_percent);
}

void InterfaceScaleRow::applyLook()
{
    PlainRows::paintStepper(m_smallerBtn, m_percentLbl, m_largerBtn);
    const QString caption = Theme::textStyle(Theme::current().secondaryText) +
                            QStringLiteral(" background: transparent;");
    m_noticeLbl->setStyleSheet(caption);
    m_limitLbl->setStyleSheet(caption);
}

bool InterfaceScaleRow::fits(int percent) const
{
    return InterfaceScale::fits(Geometry::kScreenHeight, percent, InterfaceScale::roomOf(window()));
}

void InterfaceScaleRow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (QWindow* handle = window()->windowHandle())
        connect(handle, &QWindow::screenChanged, this, &InterfaceScaleRow::refresh,
                Qt::UniqueConnection);
    refresh();
}

void InterfaceScaleRow::refresh()
{
    showPercent(m_percent);
}

void InterfaceScaleRow::showPercent(int percent)
{
    m_percent = percent;
    m_percentLbl->setText(QStringLiteral("%1%").arg(percent));
    m_noticeLbl->setVisible(percent != InterfaceScale::percentInEffect() && fits(percent));
    // The first step past what the screen has room for, if any.
    int tooTall = InterfaceScale::kMinPercent;
    while (tooTall <= InterfaceScale::kMaxPercent && fits(tooTall))
        tooTall += InterfaceScale::kStepPercent;
    const bool allFit = tooTall > InterfaceScale::kMaxPercent;
    const QString steps =
        tooTall == InterfaceScale::kMaxPercent
            ? QStringLiteral("%1%").arg(tooTall)
            : QStringLiteral("%1%–%2%").arg(tooTall).arg(InterfaceScale::kMaxPercent);
    m_limitLbl->setText(allFit ? QString() : steps + QStringLiteral("：窗口高于屏幕，不可选"));
    m_limitLbl->setVisible(!allFit);
    // At the last step the button stays, to say that it is the last.
    const int next = percent + InterfaceScale::kStepPercent;
    const bool offered = next > InterfaceScale::kMaxPercent || fits(next);
    m_largerBtn->setEnabled(offered);
    m_largerBtn->setAccessibleDescription(offered ? QString() : m_limitLbl->text());
}

void InterfaceScaleRow::larger()
{
    const int next = m_percent + InterfaceScale::kStepPercent;
    if (next > InterfaceScale::kMaxPercent) {
        AlertView::showNotice(QStringLiteral("最大缩放为300%"), window());
        return;
    }
    if (!fits(next))
        return;
    InterfaceScale::storePercent(m_preferencesFile, next);
    showPercent(next);
}

// From a kept step this screen has no room for, down to the largest it has.
void InterfaceScaleRow::smaller()
{
    int below = m_percent - InterfaceScale::kStepPercent;
    if (below < InterfaceScale::kMinPercent) {
        AlertView::showNotice(QStringLiteral("最小缩放为100%"), window());
        return;
    }
    if (!fits(below))
        below = std::min(below, InterfaceScale::largestFitting(Geometry::kScreenHeight,
                                                               InterfaceScale::roomOf(window())));
    InterfaceScale::storePercent(m_preferencesFile, below);
    showPercent(below);
}
