/*
 * Builds and maintains one option row: a checkable button whose tick image follows its checked
 * state, whose option text is laid out by a DSURLView at the row's width, and whose mark on a
 * marked question is painted behind the text. initContentText lays out the text and then calls
 * reSetUIFrame with the text's height; that call sets the row height, which the mark's fill and
 * the separator both use. Clicks and setIsSelect both end in showTick, and a lock callback can
 * stop clicks from changing the tick.
 */
#include "presentation/SelectView.h"

#include "platform/AccessibleControls.h"
#include "platform/Geometry.h"
#include "presentation/DSURLView.h"
#include "shell/Theme.h"

#include <QLabel>
#include <QPainter>

SelectView::SelectView(QWidget* parent)
    : QAbstractButton(parent), m_imgView(new QLabel(this)), m_lineView(new QWidget(this))
{
    // A click toggles the checked state through nextCheckState below, and the toggled signal
    // redraws the tick.
    setCheckable(true);
    // Keys choose options through the practice screen, never through a focused row.
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractButton::toggled, this, &SelectView::showTick);
    Theme::follow(this, [this] { showTick(isChecked()); });
    m_imgView->setScaledContents(true);
    m_lineView->setAutoFillBackground(true);
    QPalette palette = m_lineView->palette();
    palette.setColor(QPalette::Window, Theme::day().optionSeparator);
    m_lineView->setPalette(palette);
}

void SelectView::setMark(Mark mark)
{
    m_mark = mark;
    update();
    // Only a marked row carries a description; Mark::None clears any description left from a
    // previous marking.
    setAccessibleDescription(mark == Mark::Right   ? QStringLiteral("正确答案")
                             : mark == Mark::Wrong ? QStringLiteral("选错")
                                                   : QString());
}

// The row draws nothing of its own but the mark of a marked question, under
// its text and tick.
void SelectView::paintEvent(QPaintEvent*)
{
    if (m_mark == Mark::None)
        return;
    const Palette& colours = Theme::current();
    QPainter painter(this);
    // The fill is one point shorter than the row. For a text height of 40 the row is 71 high, the
    // fill covers 0 to 70, and the separator placed at 70 stays outside it.
    painter.fillRect(QRectF(QPointF(0, 0), QSizeF(width(), m_rowHeight - 1)),
                     m_mark == Mark::Right ? colours.rightChoice : colours.wrongChoice);
}

void SelectView::setIsSelect(bool selected)
{
    // setChecked emits toggled only when the state changes, so showTick is called as well. This
    // keeps the image right when only selectType has changed since the last draw.
    setChecked(selected);
    showTick(selected);
}

void SelectView::nextCheckState()
{
    // With no lock set, or while the lock returns false, a click toggles as usual. While it
    // returns true, the tick stays as it is.
    if (!m_locked || !m_locked())
        QAbstractButton::nextCheckState();
}

void SelectView::showTick(bool selected)
{
    // Any selectType other than 1 uses the check images. A ticked row adds "N", so a ticked
    // single-choice row shows "singleN.png".
    const QString stem = selectType == 1 ? QStringLiteral("single") : QStringLiteral("check");
    m_imgView->setPixmap(
        Theme::image(stem + (selected ? QStringLiteral("N.png") : QStringLiteral(".png"))));
}

void SelectView::initContentText(const QString& text)
{
    QString line = text;
    // Line breaks are removed so the option text reaches the layout as one line of source.
    line.remove(u'\r').remove(u'\n');
    // The previous label is replaced. On the first call the QPointer is null, and deleting it does
    // nothing.
    delete m_contentLab;
    m_contentLab = new DSURLView(this);
    m_contentLab->frameOriginX = 40;
    m_contentLab->frameOriginY = 0;
    // The text starts at x 40, to the right of the tick, so the row must already have its final
    // width when this runs.
    m_contentLab->frameWidth = width() - 40;
    m_contentLab->sourceText = line;
    m_contentLab->setFrame();
    m_contentLab->layoutURLViewWithElements(DSURLView::splitStringByUrl(line));
    m_contentLab->show();
    // The label's frame starts at y 0, so its bottom equals the text height that reSetUIFrame
    // expects.
    reSetUIFrame(m_contentLab->bottom());
    // A screen reader hears the letter and the text, as a radio or check option.
    AccessibleControls::setRole(this,
                                selectType == 1 ? QAccessible::RadioButton : QAccessible::CheckBox);
    setAccessibleName(valueStr + QStringLiteral("．") +
                      AccessibleControls::shownText(m_contentLab));
}

void SelectView::reSetUIFrame(qreal textHeight)
{
    const qreal rowWidth = width();
    // The text sits 15 below the top. With a text height of 40 the separator is at 70 and the row
    // is 71 high.
    m_rowHeight = textHeight + 31; // the choice area stacks the rows at this height
    Geometry::place(m_lineView, QRectF(0, textHeight + 30, rowWidth, 0.5));
    // This applies when the half-point height is placed as a zero-height widget.
    if (m_lineView->height() == 0)
        m_lineView->resize(m_lineView->width(), 1); // half a point still shows
    if (m_contentLab)
        Geometry::place(m_contentLab, QRectF(40, 15, rowWidth - 40, textHeight));
    Geometry::place(m_imgView, QRectF(5, 10, 23, 23));
}
