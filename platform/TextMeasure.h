#pragma once

#include <QFont>
#include <QSizeF>
#include <QString>
#include <QWidget>

// Text measuring that matches drawing: a text is laid out with QTextLayout
// at a width, in a font, wrapping at word boundaries (or anywhere, when a
// word is wider than the line); TextLabel draws the very same layout, so a
// measured size is the drawn size.
namespace TextMeasure {

enum class Wrap { WordBoundary, Anywhere };

struct Measurement {
    QSizeF size{0, 0}; // widest line × sum of line heights; zero for no text
    int lineCount = 0;
    int lastLineStart = 0; // index where the last line begins (0 for one line)
    qreal lastLineWidth = 0;
};

Measurement measure(const QString& text, const QFont& font, qreal width,
                    Wrap wrap = Wrap::WordBoundary);

// The height of one line: the measured height of a single space.
qreal lineHeight(const QFont& font);

} // namespace TextMeasure

// A label that draws its text exactly as TextMeasure lays it out.
class TextLabel : public QWidget {
    Q_OBJECT

public:
    explicit TextLabel(QWidget* parent);
    TextLabel(const QString& text, QWidget* parent);

    QString text() const { return m_text; }
    void setText(const QString& text);
    void setTextColour(const QColor& colour);
    QColor textColour() const { return m_colour; }
    void setWrap(TextMeasure::Wrap wrap);
    // The size the text needs at the given width.
    QSizeF sizeThatFits(qreal width) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QColor m_colour = Qt::black;
    TextMeasure::Wrap m_wrap = TextMeasure::Wrap::WordBoundary;
};
