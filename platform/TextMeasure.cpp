/*
 * Measures text with QTextLayout at a width, and TextLabel paints through the same layOut helper,
 * so a measured size and the drawn text break their lines alike. measure() walks the lines for
 * their count, widest natural width, summed height and text, and the last line's start and width.
 * TextLabel's setters store a value and call update(), and lines() measures at the same labelWidth
 * that painting lays out at.
 */
#include "platform/TextMeasure.h"

#include "platform/AccessibleControls.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

namespace {

QTextOption::WrapMode wrapMode(TextMeasure::Wrap wrap)
{
    // Wrap::WordBoundary breaks out of the switch to the final return, which also answers any
    // value outside the enum.
    switch (wrap) {
    case TextMeasure::Wrap::Never: return QTextOption::NoWrap;
    case TextMeasure::Wrap::WordBoundary: break;
    }
    return QTextOption::WrapAtWordBoundaryOrAnywhere;
}

// Lays the text out line by line at the width; the caller reads or draws it.
void layOut(QTextLayout& layout, qreal width, TextMeasure::Wrap wrap)
{
    QTextOption option;
    option.setWrapMode(wrapMode(wrap));
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    qreal y = 0;
    // Every line gets the full width and is placed at the running y, so the lines stack with no
    // gaps and are drawn where measure() sums their heights.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
}

// The label's layout width: a label sized from a measurement at a width
// breaks its lines where the measurement did, whatever the rounding of its frame.
qreal labelWidth(const QWidget* label)
{
    return label->width() + 0.5;
}

} // namespace

namespace TextMeasure {

Measurement measure(const QString& text, const QFont& font, qreal width, Wrap wrap)
{
    Measurement result;
    if (text.isEmpty())
        return result;
    QTextLayout layout(text, font);
    layOut(layout, width, wrap);
    result.lineCount = layout.lineCount();
    qreal widest = 0;
    qreal height = 0;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        widest = std::max(widest, line.naturalTextWidth());
        height += line.height();
        result.lines.append(text.mid(line.textStart(), line.textLength()));
    }
    const QTextLine last = layout.lineAt(layout.lineCount() - 1);
    result.size = QSizeF(widest, height);
    // For example, "ab cd" broken after the space gives the lines "ab " and "cd", so lastLineStart
    // is 3.
    result.lastLineStart = layout.lineCount() > 1 ? last.textStart() : 0;
    result.lastLineWidth = last.naturalTextWidth();
    return result;
}

qreal lineHeight(const QFont& font)
{
    // At this width a single space stays on one line, so the result is that one line's height in
    // the font.
    return measure(QStringLiteral(" "), font, 10000).size.height();
}

} // namespace TextMeasure

TextLabel::TextLabel(QWidget* parent) : QWidget(parent)
{
    AccessibleControls::install();
}

TextLabel::TextLabel(const QString& text, QWidget* parent) : QWidget(parent), m_text(text)
{
    AccessibleControls::install();
}

void TextLabel::setText(const QString& text)
{
    m_text = text;
    update();
}

void TextLabel::setTextColour(const QColor& colour)
{
    m_colour = colour;
    update();
}

void TextLabel::setWrap(TextMeasure::Wrap wrap)
{
    m_wrap = wrap;
    update();
}

void TextLabel::setBaselineFromFont(bool fromFont)
{
    m_baselineFromFont = fromFont;
    update();
}

QSizeF TextLabel::sizeThatFits(qreal width) const
{
    return TextMeasure::measure(m_text, font(), width, m_wrap).size;
}

QStringList TextLabel::lines() const
{
    return TextMeasure::measure(m_text, font(), labelWidth(this), m_wrap).lines;
}

void TextLabel::paintEvent(QPaintEvent*)
{
    if (m_text.isEmpty())
        return;
    QTextLayout layout(m_text, font());
    layOut(layout, labelWidth(this), m_wrap);
    QPointF origin(0, 0);
    // With a font ascent of 12 and a first line whose face has an ascent of 14, the origin moves
    // up by 2, leaving the baseline at 12.
    if (m_baselineFromFont)
        origin.setY(QFontMetricsF(font()).ascent() - layout.lineAt(0).ascent());
    QPainter painter(this);
    painter.setPen(m_colour);
    layout.draw(&painter, origin);
}
