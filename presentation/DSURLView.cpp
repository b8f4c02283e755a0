#include "presentation/DSURLView.h"

#include "engine/ExamModel.h"
#include "platform/Geometry.h"
#include "platform/ImageCache.h"
#include "platform/TextMeasure.h"
#include "shell/AppDelegate.h"
#include "workspace/RelativePath.h"

#include <QDir>
#include <QMouseEvent>

#include <cmath>

namespace {

constexpr qreal kMeasureHeight = 10000;
constexpr qreal kPictureSide = 20;

bool isWordLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

} // namespace

void TouchView::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    if (!rect().contains(event->position().toPoint()))
        return;
    if (AppDelegate* app = AppDelegate::currentAppDelegate())
        app->showimage(pixmap());
}

DSURLView::DSURLView(QWidget* parent) : QWidget(parent)
{
    const AppDelegate* app = AppDelegate::currentAppDelegate();
    m_font.setPixelSize(int(std::lround(app ? app->commonFontSize() : 14.0f)));
    m_colour = app && app->isNightOn() ? QColor(Qt::white) : QColor(0x31, 0x31, 0x31);
    m_imagesFolder = ExamModel::shareModel().imgPath();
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

int DSURLView::findStartIndexOfLastLineText(const QString& text) const
{
    ++m_measurements;
    return TextMeasure::measure(text, m_font, frameWidth).lastLineStart;
}

// Prefixes only grow wider and taller as they lengthen, so the first one that
// overflows can be searched for. The guess (the previous line's length) is
// tried first, since lines of one text tend to hold alike; from there the
// search gallops to a bracket and halves it.
qsizetype DSURLView::firstOverflow(const QString& text, qreal room, qreal lineHeight,
                                   qsizetype guess) const
{
    const qsizetype n = text.size();
    const auto overflows = [&](qsizetype length) {
        const QSizeF size = sizeForString(text.left(length));
        return size.width() > room || size.height() > lineHeight;
    };
    qsizetype fits = 0;      // the longest prefix known to fit
    qsizetype overflow = -1; // the shortest prefix known to overflow
    if (guess > 1 && guess <= n) {
        if (overflows(guess))
            overflow = guess;
        else
            fits = guess;
        if (overflow > 0 && !overflows(guess - 1))
            return guess;
        if (overflow > 0)
            overflow = guess - 1;
    }
    for (qsizetype step = 1; overflow < 0; step *= 2) {
        const qsizetype probe = std::min(fits + step, n);
        if (overflows(probe)) {
            overflow = probe;
        } else {
            fits = probe;
            if (fits == n)
                return -1;
        }
    }
    while (overflow - fits > 1) {
        const qsizetype middle = fits + (overflow - fits) / 2;
        if (overflows(middle))
            overflow = middle;
        else
            fits = middle;
    }
    return overflow;
}

QStringList DSURLView::splitStringBylimitWidth(qreal width, const QString& source, int type)
{
    if (type == DSStyleString::kPicture)
        return width < kPictureSide ? QStringList{QString(), source} : QStringList{source};
    const qreal lineHeight = getHeightWithFontSize(0);
    const QSizeF whole = sizeForString(source);
    if (whole.width() < width && whole.height() == lineHeight)
        return {source};

    QStringList lines;
    QString rest = source;
    qreal room = width;
    qsizetype guess = 0;
    while (!rest.isEmpty()) {
        const qsizetype overflow = firstOverflow(rest, room, lineHeight, guess);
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
        // Narrower than one character: a character a line, never an endless loop.
        if (cut == 0 && room >= frameWidth)
            cut = 1;
        lines.append(rest.left(cut));
        rest = rest.mid(cut);
        guess = room >= frameWidth ? overflow : 0; // a full line foretells the next
        room = frameWidth;
    }
    return lines;
}

void DSURLView::placeLabel(const QString& text, const QRectF& frame)
{
    auto* label = new TextLabel(text, this);
    label->setFont(m_font);
    label->setTextColour(m_colour);
    Geometry::place(label, frame);
    label->show();
    m_pieces.append({label, frame, text, false});
}

void DSURLView::placePicture(const QString& marker, const QPointF& origin)
{
    auto* picture = new TouchView(this);
    const QString name = marker.mid(1, marker.size() - 2);
    // A marker that would read outside the bank's images folder shows nothing, as a missing file
    // does.
    if (RelativePath::staysInside(name) && !m_imagesFolder.isEmpty()) {
        picture->imgStr = QStringLiteral("%1/%2").arg(m_imagesFolder, name);
        picture->setPixmap(ImageCache::fromFile(picture->imgStr));
    }
    picture->setScaledContents(true);
    const QRectF frame(origin, QSizeF(kPictureSide, kPictureSide));
    Geometry::place(picture, frame);
    picture->show();
    m_pieces.append({picture, frame, QString(), true});
}

void DSURLView::layoutURLViewWithElements(const QList<DSStyleString>& elements)
{
    if (elements.isEmpty())
        return;
    const qreal lineHeight = getHeightWithFontSize(0);
    const qreal width = frameWidth;
    const bool textOnly =
        std::all_of(elements.cbegin(), elements.cend(),
                    [](const DSStyleString& run) { return run.isUrl == DSStyleString::kText; });
    if (textOnly) {
        const QStringList lines = splitStringBylimitWidth(width, sourceText, DSStyleString::kText);
        for (qsizetype k = 0; k < lines.size(); ++k)
            placeLabel(lines.at(k), QRectF(QPointF(0, k * lineHeight), sizeForString(lines.at(k))));
        setFrame();
        return;
    }
    for (const DSStyleString& run : elements) {
        const bool picture = run.isUrl == DSStyleString::kPicture;
        if (m_pieces.isEmpty()) {
            if (picture) {
                placePicture(run.string, QPointF(0, 0));
                continue;
            }
            const QStringList lines = splitStringBylimitWidth(width, run.string, run.isUrl);
            for (qsizetype k = 0; k < lines.size(); ++k)
                placeLabel(lines.at(k),
                           QRectF(QPointF(0, k * lineHeight), sizeForString(lines.at(k))));
            continue;
        }
        const Piece last = m_pieces.last();
        qreal x = last.frame.x() + last.frame.width();
        if (!last.picture && sizeForString(last.text).height() > lineHeight)
            x = sizeForString(last.text.mid(findStartIndexOfLastLineText(last.text))).width();
        const qreal room = std::trunc(width - x);
        const qreal lineTop = last.frame.y() + last.frame.height() - lineHeight;
        const QStringList lines = splitStringBylimitWidth(room, run.string, run.isUrl);
        if (lines.size() == 1) {
            if (picture)
                placePicture(run.string, QPointF(x, lineTop - 1));
            else
                placeLabel(run.string, QRectF(QPointF(x, lineTop), sizeForString(run.string)));
            continue;
        }
        if (picture) {
            placePicture(run.string, QPointF(0, lineTop + lineHeight));
            continue;
        }
        for (qsizetype k = 0; k < lines.size(); ++k) {
            const qreal top = lineTop + k * lineHeight;
            const QSizeF size = sizeForString(lines.at(k));
            if (k == 0)
                placeLabel(lines.at(k), QRectF(x, top, width - x, size.height()));
            else
                placeLabel(lines.at(k), QRectF(QPointF(0, top), size));
        }
    }
    setFrame();
}

void DSURLView::setFrame()
{
    const qreal height = m_pieces.isEmpty() ? 0 : m_pieces.last().frame.bottom();
    m_frame = QRectF(frameOriginX, frameOriginY, frameWidth, height);
    Geometry::place(this, m_frame);
}
