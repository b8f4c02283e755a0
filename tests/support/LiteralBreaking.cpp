#include "tests/support/LiteralBreaking.h"

#include "presentation/DSURLView.h"

namespace {

bool isLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

} // namespace

QStringList literalBreak(DSURLView& view, qreal width, const QString& source)
{
    const qreal lineHeight = view.getHeightWithFontSize(0);
    const QSizeF whole = view.sizeForString(source);
    if (whole.width() < width && whole.height() == lineHeight)
        return {source};
    QStringList lines;
    QString rest = source;
    qreal room = width;
    bool inWord = false;
    qsizetype wordStart = 0;
    for (qsizetype i = 1;; ++i) {
        if (isLetter(rest.at(i - 1))) {
            if (!inWord)
                wordStart = i;
            inWord = true;
        } else {
            inWord = false;
        }
        const QSizeF size = view.sizeForString(rest.left(i));
        if (size.width() > room || size.height() > lineHeight) {
            qsizetype cut = inWord && wordStart != 1 ? wordStart - 1 : i - 1;
            if (cut == 0 && room >= view.frameWidth)
                cut = 1;
            lines.append(rest.left(cut));
            rest = rest.mid(cut);
            if (rest.isEmpty())
                return lines; // the guard took the last character
            room = view.frameWidth;
            inWord = false;
            i = 0;
            continue;
        }
        if (i == rest.size()) {
            lines.append(rest);
            return lines;
        }
    }
}
