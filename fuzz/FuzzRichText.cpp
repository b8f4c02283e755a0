// Question text with picture markers: the runs put back together are the
// text, and the fast line breaking cuts exactly where the rule as written does.
#include "presentation/DSURLView.h"
#include "tests/support/LiteralBreaking.h"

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
    auto* fast = new DSURLView(&parent);
    auto* literal = new DSURLView(&parent);
    QFont font;
    font.setPixelSize(14);
    for (DSURLView* view : {fast, literal}) {
        view->setTextFont(font);
        view->frameWidth = width;
    }
    if (!text.isEmpty() && fast->splitStringBylimitWidth(width, text, DSStyleString::kText) !=
                               literalBreak(*literal, width, text))
        std::abort();
    return 0;
}
