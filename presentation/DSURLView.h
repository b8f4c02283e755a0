#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

// One run of a question text: a picture marker "[name.png]" (isUrl 2) or
// plain text (isUrl 3).
struct DSStyleString {
    QString string;
    int isUrl = 3;

    static constexpr int kPicture = 2;
    static constexpr int kText = 3;
    bool operator==(const DSStyleString&) const = default;
};

// Lays out a question text with pictures at a width: the text is cut into
// one-line labels that flow around 20 × 20 pictures, and the view takes the
// height its pieces need. Laid out once; a new text takes a new view.
//
// Lines are broken where the overflow rule says (a prefix overflows when it
// measures wider than the room left or needs a second line), with Latin
// words moved whole to the next line; no line begins with a closing mark
// ("，" "。" "！" "）" …) nor ends with an opening one ("（" "「" …): the
// character before goes down with it. The first overflowing prefix is found
// by halving, which gives the same cut as trying every prefix in turn.
//
// Lines lie one pitch apart: a line's height, or the picture's where a text
// holds pictures and the line is lower than one. Text and pictures of a line
// are centred on it, so text after a picture keeps the baseline before it.
class DSURLView : public QWidget {
    Q_OBJECT

public:
    explicit DSURLView(QWidget* parent);

    qreal frameOriginX = 0;
    qreal frameOriginY = 0;
    qreal frameWidth = 0;
    QString sourceText;

    // The widget property naming the pictures folder of the texts inside it:
    // a screen sets it on its view to the images of the bank it shows.
    static constexpr char kImagesFolderProperty[] = "orvaneImagesFolder";

    // The font, colour and pictures folder in use; by default the
    // application's question font and night setting, and the pictures folder
    // the nearest enclosing widget names.
    void setTextFont(const QFont& font) { m_font = font; }
    void setTextColour(const QColor& colour) { m_colour = colour; }
    void setImagesFolder(const QString& folder) { m_imagesFolder = folder; }
    QString imagesFolder() const;

    static QList<DSStyleString> splitStringByUrl(const QString& text);
    // The text without its picture markers.
    static QString plainText(const QString& text);
    // Where a line of `rest` ends when the character at `cut` no longer fits:
    // moved back so that no line begins with a closing mark nor ends with an
    // opening one, a Latin word going down whole. A full line keeps at least
    // one character; a line begun after other pieces may give up all of them.
    static qsizetype keepPunctuation(const QString& rest, qsizetype cut, bool fullLine);
    void layoutURLViewWithElements(const QList<DSStyleString>& elements);
    QStringList splitStringBylimitWidth(qreal width, const QString& source, int type);
    QSizeF sizeForString(const QString& text) const;
    qreal getHeightWithFontSize(qreal fontSize) const;
    // Whether the text needs more than the room or a second line.
    bool overflows(const QString& text, qreal room) const;
    void setFrame();

    // The view's frame in fractional points, as laid out.
    QRectF frameF() const { return m_frame; }
    qreal bottom() const { return m_frame.bottom(); }
    struct Piece {
        QWidget* widget;
        QRectF frame;
        QString text; // a label's text; empty for a picture
        bool picture;
    };
    const QList<Piece>& pieces() const { return m_pieces; }
    // How many strings were measured so far (for the benchmarks).
    int measurementCount() const { return m_measurements; }

private:
    // The length of the first prefix of text that overflows the room, or -1.
    qsizetype firstOverflow(const QString& text, qreal room, qsizetype guess) const;
    void placeLabel(const QString& text, qreal x);
    void placePicture(const QString& marker, qreal x);

    QFont m_font;
    QColor m_colour;
    QString m_imagesFolder;
    QList<Piece> m_pieces;
    QRectF m_frame;
    qreal m_lineHeight = 0; // a line of text: the measured height of a space
    qreal m_pitch = 0;      // from one line's top to the next
    qreal m_lineTop = 0;    // the top of the line being filled
    mutable int m_measurements = 0;
};
