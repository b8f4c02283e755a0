#include "screens/InterfaceScaleRow.h"

#include "platform/AlertView.h"
#include "platform/TextStyle.h"
#include "screens/PlainRows.h"
#include "shell/InterfaceScale.h"
#include "shell/Theme.h"

namespace {

constexpr int kRowHeight = 60;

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
    resize(320, kRowHeight);
    m_smallerBtn = new ImageButton(this);
    m_smallerBtn->setObjectName(QStringLiteral("scaleSmallerBtn"));
    m_smallerBtn->setAccessibleName(QStringLiteral("界面缩小"));
    m_smallerBtn->setGeometry(186, 10, 40, 40);
    connect(m_smallerBtn, &ImageButton::clicked, this, &InterfaceScaleRow::smaller);
    m_percentLbl = new QLabel(this);
    m_percentLbl->setGeometry(226, 19, 42, 22);
    m_percentLbl->setAlignment(Qt::AlignCenter);
    m_largerBtn = new ImageButton(this);
    m_largerBtn->setObjectName(QStringLiteral("scaleLargerBtn"));
    m_largerBtn->setAccessibleName(QStringLiteral("界面放大"));
    m_largerBtn->setGeometry(267, 10, 40, 40);
    connect(m_largerBtn, &ImageButton::clicked, this, &InterfaceScaleRow::larger);
    m_noticeLbl = new QLabel(QStringLiteral("重新启动后生效"), this);
    m_noticeLbl->setGeometry(15, 40, 160, 16);
    TextStyles::apply(m_noticeLbl, TextStyle::Caption);
    applyLook();
    showPercent(m_percent);
}

void InterfaceScaleRow::applyLook()
{
    PlainRows::paintStepper(m_smallerBtn, m_percentLbl, m_largerBtn);
    m_noticeLbl->setStyleSheet(Theme::textStyle(Theme::current().secondaryText) +
                               QStringLiteral(" background: transparent;"));
}

void InterfaceScaleRow::showPercent(int percent)
{
    m_percent = percent;
    m_percentLbl->setText(QStringLiteral("%1%").arg(percent));
    m_noticeLbl->setVisible(percent != InterfaceScale::percentInEffect());
}

void InterfaceScaleRow::larger()
{
    if (m_percent + InterfaceScale::kStepPercent > InterfaceScale::kMaxPercent) {
        AlertView::showNotice(QStringLiteral("最大缩放为300%"), window());
        return;
    }
    InterfaceScale::storePercent(m_preferencesFile, m_percent + InterfaceScale::kStepPercent);
    showPercent(m_percent + InterfaceScale::kStepPercent);
}

void InterfaceScaleRow::smaller()
{
    if (m_percent - InterfaceScale::kStepPercent < InterfaceScale::kMinPercent) {
        AlertView::showNotice(QStringLiteral("最小缩放为100%"), window());
        return;
    }
    InterfaceScale::storePercent(m_preferencesFile, m_percent - InterfaceScale::kStepPercent);
    showPercent(m_percent - InterfaceScale::kStepPercent);
}
