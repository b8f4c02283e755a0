#include "presentation/DSURLView.h"

#include "platform/Geometry.h"
#include "platform/ImageCache.h"
#include "platform/TextMeasure.h"
#include "presentation/TouchView.h"
#include "shell/Theme.h"
#include "workspace/RelativePath.h"

#include <QDir>

#include <cmath>

namespace {

constexpr qreal kMeasureHeight = 10000;
constexpr qreal kPictureSide = 20;

bool isWordLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

// Marks that close a phrase never begin a line; marks that open one never end it.
bool isClosingMark(QChar c)
{
    static const QString marks =
        QStringLiteral("!),.:;?]}%、。，．：；？！）」』】〕〉》〗〙〛’”｝％℃…・·～");
    return marks.contains(c);
}

bool isOpeningMark(QChar c)
{
    static const QString marks = QStringLiteral("([{（【「『〔〈《〖〘〚‘“｛");
    return marks.contains(c);
}

} // namespace

DSURLView::DSURLView(QWidget* parent) : QWidget(parent)
{
    m_font.setPixelSize(Theme::questionFontPixels());
    m_colour = Theme::current().questionText;
}

QString DSURLView::imagesFolder() const
{
    if (!m_imagesFolder.isEmpty())
        return m_imagesFolder;
    for (const QWidget* above = parentWidget(); above; above = above->parentWidget()) {
        const QVariant folder = above->property(kImagesFolderProperty);
        if (folder.isValid())
            return folder.toString();
    }
    return {};
}

QList<DSStyleString> DSURLView::splitStringByUrl(const QString& text)
{
    QList<DSStyleString> runs;
    qsizetype p = 0;
    while (p < text.size()) {
        const qsizetype s = text.indexOf(u'[', p);
        const qsizetype e = s < 0 ? -1 : text.indexOf(u']', s);
        if (s < 0 || e < 0) {
            runs.append({text.mid(p), DSStyleString::kText});
            break;
        }
        if (p < s)
            runs.append({text.mid(p, s - p), DSStyleString::kText});
        runs.append({text.mid(s, e - s + 1), DSStyleString::kPicture});
        p = e + 1;
    }
    return runs;
}

QString DSURLView::plainText(const QString& text)
{
    QString plain;
    for (const DSStyleString& run : splitStringByUrl(text)) {
        if (run.isUrl == DSStyleString::kText)
            plain += run.string;
    }
    return plain;
}

QSizeF DSURLView::sizeForString(const QString& text) const
{
    ++m_measurements;
    if (text.isNull())
        return QSizeF(0, 0);
    const QSizeF size = TextMeasure::measure(text, m_font, frameWidth).size;
    return QSizeF(size.width(), std::min(size.height(), kMeasureHeight));
}

qreal DSURLView::getHeightWithFontSize(qreal) const
{
    return sizeForString(QStringLiteral(" ")).height();
}

// Measured with the faces that draw it: a character the interface face
// lacks comes from a fallback face whose line may be taller, which is no
// reason to break before it. So a prefix overflows by width or by lines.
bool DSURLView::overflows(const QString& text, qreal room) const
{
    ++m_measurements;
    const TextMeasure::Measurement m = TextMeasure::measure(text, m_font, frameWidth);
    return m.size.width() > room || m.lineCount > 1;
}

// Prefixes only grow wider and longer as they lengthen, so the first one that
// overflows can be searched for. The guess (the previous line's length) is
// tried first, since lines of one text tend to hold alike; from there the
// search gallops to a bracket and halves it.
qsizetype DSURLView::firstOverflow(const QString& text, qreal room, qsizetype guess) const
{
    const qsizetype n = text.size();
    const auto overflowsAt = [&](qsizetype length) { return overflows(text.left(length), room); };
    qsizetype fits = 0;      // the longest prefix known to fit
    qsizetype overflow = -1; // the shortest prefix known to overflow
    if (guess > 1 && guess <= n) {
        if (overflowsAt(guess))
            overflow = guess;
        else
            fits = guess;
        if (overflow > 0 && !overflowsAt(guess - 1))
            return guess;
        if (overflow > 0)
            overflow = guess - 1;
    }
    for (qsizetype step = 1; overflow < 0; step *= 2) {
        const qsizetype probe = std::min(fits + step, n);
        if (overflowsAt(probe)) {
            overflow = probe;
        } else {
            fits = probe;
            if (fits == n)
                return -1;
        }
    }
    while (overflow - fits > 1) {
        const qsizetype middle = fits + (overflow - fits) / 2;
        if (overflowsAt(middle))
            overflow = middle;
        else
            fits = middle;
    }
    return overflow;
}

qsizetype DSURLView::keepPunctuation(const QString& rest, qsizetype cut, bool fullLine)
{
    qsizetype end = cut;
    while (end > 0 && end < rest.size()) {
        if (isClosingMark(rest.at(end)) || isOpeningMark(rest.at(end - 1))) {
            --end;
            continue;
        }
        if (end != cut && isWordLetter(rest.at(end)) && isWordLetter(rest.at(end - 1))) {
            qsizetype start = end - 1;
            while (start > 0 && isWordLetter(rest.at(start - 1)))
                --start;
            end = start;
            continue;
        }
        break;
    }
    // A full line of nothing but marks is cut where it is full.
    return end == 0 && fullLine ? cut : end;
}

QStringList DSURLView::splitStringBylimitWidth(qreal width, const QString& source, int type)
{
    if (type == DSStyleString::kPicture)
        return width < kPictureSide ? QStringList{QString(), source} : QStringList{source};
    if (!overflows(source, width))
        return {source};

    QStringList lines;
    QString rest = source;
    qreal room = width;
    qsizetype guess = 0;
    while (!rest.isEmpty()) {
        const qsizetype overflow = firstOverflow(rest, room, guess);
        if (overflow < 0) {
            lines.append(rest);
            break;
        }
        // The line ends before the overflowing character, or before the
        // Latin word it is part of when that word did not start the line.
        qsizetype cut = overflow - 1;
        if (isWordLetter(rest.at(overflow - 1))) {
            qsizetype start = overflow - 1;
            while (start > 0 && isWordLetter(rest.at(start - 1)))
                --start;
            if (start > 0)
                cut = start;
        }
        const bool fullLine = room >= frameWidth;
        cut = keepPunctuation(rest, cut, fullLine);
        // Narrower than one character: a character a line, never an endless loop.
        if (cut == 0 && fullLine)
            cut = 1;
        lines.append(rest.left(cut));
        rest = rest.mid(cut);
        guess = fullLine ? overflow : 0; // a full line foretells the next
        room = frameWidth;
    }
    return lines;
}

void DSURLView::placeLabel(const QString& text, qreal x)
{
    auto* label = new TextLabel(text, this);
    label->setFont(m_font);
    label->setTextColour(m_colour);
    label->setWrap(TextMeasure::Wrap::Never);
    label->setBaselineFromFont(true);
    const QRectF frame(x, m_lineTop + (m_pitch - m_lineHeight) / 2,
                       TextMeasure::measure(text, m_font, frameWidth).size.width(), m_lineHeight);
    Geometry::place(label, frame);
    label->show();
    m_pieces.append({label, frame, text, false});
}

void DSURLView::placePicture(const QString& marker, qreal x)
{
    auto* picture = new TouchView(this);
    const QString name = marker.mid(1, marker.size() - 2);
    // A marker that would read outside the bank's images folder shows nothing, as a missing file
    // does.
    const QString folder = imagesFolder();
    if (RelativePath::staysInside(name) && !folder.isEmpty()) {
        picture->imgStr = QStringLiteral("%1/%2").arg(folder, name);
        picture->setPixmap(ImageCache::fromFile(picture->imgStr));
    }
    picture->setScaledContents(true);
    const QRectF frame(QPointF(x, m_lineTop + (m_pitch - kPictureSide) / 2),
                       QSizeF(kPictureSide, kPictureSide));
    Geometry::place(picture, frame);
    picture->show();
    m_pieces.append({picture, frame, QString(), true});
}

void DSURLView::layoutURLViewWithElements(const QList<DSStyleString>& elements)
{
    if (elements.isEmpty())
        return;
    m_lineHeight = getHeightWithFontSize(0);
    const bool withPictures =
        std::any_of(elements.cbegin(), elements.cend(),
                    [](const DSStyleString& run) { return run.isUrl == DSStyleString::kPicture; });
    m_pitch = withPictures ? std::max(m_lineHeight, kPictureSide) : m_lineHeight;
    m_lineTop = 0;
    // A text without pictures is broken as a whole.
    const QList<DSStyleString> runs =
        withPictures ? elements : QList<DSStyleString>{{sourceText, DSStyleString::kText}};
    qreal x = 0; // where the next piece starts on the current line
    for (const DSStyleString& run : runs) {
        const qreal room = x == 0 ? frameWidth : std::trunc(frameWidth - x);
        const QStringList lines = splitStringBylimitWidth(room, run.string, run.isUrl);
        if (run.isUrl == DSStyleString::kPicture) {
            if (lines.size() > 1) {
                x = 0;
                m_lineTop += m_pitch;
            }
            placePicture(run.string, x);
            x += kPictureSide;
            continue;
        }
        for (qsizetype k = 0; k < lines.size(); ++k) {
            if (k > 0) {
                x = 0;
                m_lineTop += m_pitch;
            }
            if (lines.at(k).isEmpty())
                continue;
            placeLabel(lines.at(k), x);
            x += m_pieces.last().frame.width();
        }
    }
    setFrame();
}

void DSURLView::setFrame()
{
    const qreal height = m_pieces.isEmpty() ? 0 : m_lineTop + m_pitch;
    m_frame = QRectF(frameOriginX, frameOriginY, frameWidth, height);
    Geometry::place(this, m_frame);
}
