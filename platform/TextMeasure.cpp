#include "platform/TextMeasure.h"

#include <QPainter>
#include <QTextLayout>

namespace {

// Lays the text out line by line at the width; the caller reads or draws it.
void layOut(QTextLayout& layout, qreal width, TextMeasure::Wrap wrap)
{
    QTextOption option;
    option.setWrapMode(wrap == TextMeasure::Wrap::Anywhere
                           ? QTextOption::WrapAnywhere
                           : QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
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
    }
    const QTextLine last = layout.lineAt(layout.lineCount() - 1);
    result.size = QSizeF(widest, height);
    result.lastLineStart = layout.lineCount() > 1 ? last.textStart() : 0;
    result.lastLineWidth = last.naturalTextWidth();
    return result;
}

qreal lineHeight(const QFont& font)
{
    return measure(QStringLiteral(" "), font, 10000).size.height();
}

} // namespace TextMeasure

TextLabel::TextLabel(QWidget* parent) : QWidget(parent) {}

TextLabel::TextLabel(const QString& text, QWidget* parent) : QWidget(parent), m_text(text) {}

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

QSizeF TextLabel::sizeThatFits(qreal width) const
{
    return TextMeasure::measure(m_text, font(), width, m_wrap).size;
}

void TextLabel::paintEvent(QPaintEvent*)
{
    if (m_text.isEmpty())
        return;
    QTextLayout layout(m_text, font());
    // The layout width is the label's: a label sized from a measurement at
    // that width breaks its lines where the measurement did.
    layOut(layout, width() + 0.5, m_wrap);
    QPainter painter(this);
    painter.setPen(m_colour);
    layout.draw(&painter, QPointF(0, 0));
}
