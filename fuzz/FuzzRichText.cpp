// Question text with picture markers: the runs put back together are the
// text, and line breaking keeps every character exactly once, at any width.
//
// (Breaking is not compared with the rule as written here: with font
// fallback, a prefix can measure narrower than a shorter one, as U+FFFD
// followed by a space does, and the halving search then cuts a little later.
// The comparison on real texts is in the unit tests.)
#include "presentation/DSURLView.h"

#include <QApplication>

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 400)
        return 0;
    const int width = 5 + data[0] % 316; // 5 to 320 points
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    QString joined;
    for (const DSStyleString& run : DSURLView::splitStringByUrl(text))
        joined += run.string;
    if (joined != text)
        std::abort();
    QWidget parent;
    auto* view = new DSURLView(&parent);
    QFont font;
    font.setPixelSize(14);
    view->setTextFont(font);
    view->frameWidth = width;
    if (!text.isEmpty()) {
        const qreal firstRoom = data[0] % 2 ? width : width / 3.0;
        const QStringList lines =
            view->splitStringBylimitWidth(firstRoom, text, DSStyleString::kText);
        if (lines.join(QString()) != text)
            std::abort(); // a character lost or repeated
        for (qsizetype i = 1; i < lines.size(); ++i) {
            if (lines.at(i).isEmpty())
                std::abort(); // only the first line may be left empty
        }
    }
    view->sourceText = text;
    view->layoutURLViewWithElements(DSURLView::splitStringByUrl(text));
    return 0;
}
