#pragma once

#include <QFont>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QWidget>

// Text measuring that matches drawing: a text is laid out with QTextLayout
// at a width, in a font (with the fallback faces that draw the characters the
// font lacks), and TextLabel draws the very same layout, so a measured size
// is the drawn size.
namespace TextMeasure {

enum class Wrap {
    // Where the usual line-breaking rules allow (between Chinese characters,
    // never before a closing mark nor after an opening one, Latin words
    // whole), or anywhere when a word is wider than the line.
    WordBoundary,
    // One line, already broken by its owner.
    Never,
};

struct Measurement {
    QSizeF size{0, 0}; // widest line × sum of line heights; zero for no text
    int lineCount = 0;
    int lastLineStart = 0; // index where the last line begins (0 for one line)
    qreal lastLineWidth = 0;
    QStringList lines; // the text of each line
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
    // The lines as drawn at the label's width.
    QStringList lines() const;
    // Puts the first line's baseline at the font's own ascent, whichever
    // face draws it: one-line pieces of a flowing text then share a baseline
    // even where a fallback face with taller metrics draws a character.
    void setBaselineFromFont(bool fromFont);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QColor m_colour = Qt::black;
    TextMeasure::Wrap m_wrap = TextMeasure::Wrap::WordBoundary;
    bool m_baselineFromFont = false;
};
