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
    if (!view.overflows(source, width))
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
        if (view.overflows(rest.left(i), room)) {
            const bool fullLine = room >= view.frameWidth;
            qsizetype cut = inWord && wordStart != 1 ? wordStart - 1 : i - 1;
            cut = DSURLView::keepPunctuation(rest, cut, fullLine);
            if (cut == 0 && fullLine)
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
