/*
 * Builds equal tab buttons side by side on a fixed pitch, thin divider widgets in the gaps and an
 * indicator line, all restyled together by setLook. A tab's click, and the arrow keys of an area
 * handed to takeArrowKeys, only emit pressed. The owner then calls select, which marks one tab and
 * slides the line under it.
 */
#include "platform/SegmentBar.h"

#include "platform/AccessibleControls.h"
#include "platform/Animations.h"
#include "platform/Background.h"
#include "platform/Geometry.h"
#include "platform/ImageButton.h"

#include <QKeyEvent>

#include <cmath>

namespace {

constexpr int kIndicatorHeight = 2;
constexpr qreal kDividerTop = 8;
constexpr qreal kDividerHeight = 20;

} // namespace

SegmentBar::SegmentBar(const QStringList& titles, qreal pitch, int height, int indicatorTop,
                       const Look& look, QWidget* parent)
    : QWidget(parent), m_pitch(pitch), m_indicatorTop(indicatorTop)
{
    const int n = int(titles.size());
    // Four tabs of pitch 80 make a bar 320 wide; tab 1 spans 80.5 to 159.5, and the divider
    // between tabs 0 and 1 spans 79.5 to 80.5.
    resize(int(std::ceil(pitch * n)), height);
    for (int i = 0; i < n; ++i) {
        auto* tab = new ImageButton(this);
        // Neighbours leave a one-point gap for the divider between them.
        const qreal left = i == 0 ? 0 : i * pitch + 0.5;
        const qreal right = i == n - 1 ? n * pitch : (i + 1) * pitch - 0.5;
        Geometry::place(tab, QRectF(left, 0, right - left, height));
        tab->setText(titles.at(i));
        AccessibleControls::setRole(tab, QAccessible::PageTab);
        connect(tab, &ImageButton::clicked, this, [this, i] { emit pressed(i); });
        m_segments.append(tab);
    }
    for (int i = 1; i < n; ++i) {
        auto* divider = new QWidget(this);
        Geometry::place(divider, QRectF(i * pitch - 0.5, kDividerTop, 1, kDividerHeight));
        m_dividers.append(divider);
    }
    if (!m_segments.isEmpty())
        m_segments.first()->setSelected(true);
    m_indicator = new QWidget(this);
    m_indicator->setObjectName(QStringLiteral("btnClickedImg"));
    m_indicator->setGeometry(indicatorFrame(0));
    setLook(look);
}

void SegmentBar::setLook(const Look& look)
{
    for (ImageButton* tab : std::as_const(m_segments)) {
        tab->setTitleStyle(look.titleStyle);
        tab->setTitleColour(look.title);
        tab->setTitleColour(look.selectedTitle, ImageButton::State::Selected);
        tab->setBackgroundImage(look.background);
    }
    for (QWidget* divider : std::as_const(m_dividers))
        Background::fill(divider, look.divider);
    Background::fill(m_indicator, look.indicator);
}

QRect SegmentBar::indicatorFrame(int index) const
{
    // Each edge is rounded on its own, so neighbouring frames share an edge: with pitch 106.5, tab
    // 1 runs from lround(106.5) = 107 to lround(213) = 213, which is 106 wide.
    const int left = int(std::lround(index * m_pitch));
    return QRect(left, m_indicatorTop, int(std::lround((index + 1) * m_pitch)) - left,
                 kIndicatorHeight);
}

void SegmentBar::select(int index)
{
    // Out-of-range indices change nothing.
    if (index < 0 || index >= count())
        return;
    m_selected = index;
    for (int i = 0; i < count(); ++i)
        m_segments.at(i)->setSelected(i == index);
    Animations::animateGeometry(m_indicator, indicatorFrame(index), kIndicatorMs);
}

void SegmentBar::takeArrowKeys(QWidget* area)
{
    area->installEventFilter(this);
}

bool SegmentBar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Any modifier other than the keypad one leaves the key to others.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    const int step = key->key() == Qt::Key_Left ? -1 : key->key() == Qt::Key_Right ? 1 : 0;
    if (step == 0)
        return false;
    const int beside = m_selected + step;
    // At either end the key is still taken, so it goes no further.
    if (beside >= 0 && beside < count())
        emit pressed(beside);
    return true;
}
