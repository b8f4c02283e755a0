// Fill-in-the-blank marking on keys as publishers' banks may hold them and
// answers as candidates may type them. Input: the key, a newline, the answer.
// One verdict per blank of the key; right only when every blank is; and a
// key's own text is always a right answer to it.
#include "records/BlankMarking.h"

#include <algorithm>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype newline = text.indexOf(u'\n');
    const QString key = newline < 0 ? text : text.left(newline);
    const QString given = newline < 0 ? QString() : text.mid(newline + 1);

    const QStringList parts = BlankMarking::splitBlanks(key);
    const BlankMarking::Verdict verdict = BlankMarking::mark(key, given);
    if (verdict.blanks.size() != parts.size())
        std::abort();
    const bool everyBlank =
        std::all_of(verdict.blanks.cbegin(), verdict.blanks.cend(),
                    [](const BlankMarking::BlankVerdict& b) { return b.right; });
    if (verdict.right != (!parts.isEmpty() && everyBlank && !verdict.extraBlanks))
        std::abort();

    const bool everyPartSaysSomething =
        !parts.isEmpty() && std::none_of(parts.cbegin(), parts.cend(), [](const QString& part) {
            return BlankMarking::normalised(part).isEmpty();
        });
    if (everyPartSaysSomething && !BlankMarking::mark(key, key).right)
        std::abort();
    return 0;
}
