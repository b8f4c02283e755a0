/*
 * Marks fill-in answers. Both key and answer are split at the blank separator. Each given blank is
 * normalised and looked up among the alternatives its key part accepts, and the results are
 * collected blank by blank with an overall verdict. Both sides go through normalised, so width,
 * spaces, trailing sentence marks and letter case never decide a mark.
 */
#include "records/BlankMarking.h"

#include <QRegularExpression>

namespace BlankMarking {

namespace {

// Ends of a sentence after full-width forms are folded: ideographic ones
// have no half-width form.
bool isTrailingPunctuation(QChar c)
{
    // Half-width marks are listed because compatibility folding has already turned full-width ones
    // into them.
    static const QString kMarks = QStringLiteral(".,;:!?。，；：！？、");
    return kMarks.contains(c);
}

bool isLatinOrDigit(QChar c)
{
    // Only ASCII letters and digits count.
    return c.unicode() < 0x80 && c.isLetterOrNumber();
}

} // namespace

QStringList splitBlanks(const QString& key)
{
    // For example, a null key gives no blanks, "" gives one empty blank, and "a‖b" gives two.
    if (key.isNull())
        return {};
    return key.split(kBlankSeparator);
}

QString joinBlanks(const QStringList& blanks)
{
    return blanks.join(kBlankSeparator);
}

QString normalised(const QString& text)
{
    // Compatibility folding turns full-width letters, digits and ASCII
    // punctuation, and the ideographic space, into their plain forms.
    QString folded = text.normalized(QString::NormalizationForm_KC);
    // Whitespace is removed everywhere, not only at the ends, so "New York" and "newyork" match.
    folded.remove(QRegularExpression(QStringLiteral("\\s+")));
    // The chop repeats, so "Yes!!" ends up as "yes".
    while (!folded.isEmpty() && isTrailingPunctuation(folded.back()))
        folded.chop(1);
    return folded.toCaseFolded();
}

QStringList alternatives(const QString& keyPart)
{
    // The part is folded first so that a full-width slash also separates alternatives.
    const QString part = keyPart.normalized(QString::NormalizationForm_KC);
    QStringList pieces;
    QString piece;
    for (qsizetype i = 0; i < part.size(); ++i) {
        const QChar c = part.at(i);
        // "mmol/L" stays whole, and so does "cat/dog" without spaces, while "甲/乙" splits.
        const bool slashInWord = c == u'/' && i > 0 && i + 1 < part.size() &&
                                 isLatinOrDigit(part.at(i - 1)) && isLatinOrDigit(part.at(i + 1));
        if ((c == u'/' && !slashInWord) || c == u'或') {
            pieces.append(piece);
            piece.clear();
        } else {
            piece.append(c);
        }
    }
    // The text after the last separator becomes the last piece.
    pieces.append(piece);

    // The whole part comes first, so "甲/乙" accepts "甲/乙", "甲" and "乙".
    QStringList accepted{normalised(keyPart)};
    for (const QString& each : std::as_const(pieces)) {
        const QString option = normalised(each);
        // Empty pieces, as from "a//b", and repeats are skipped.
        if (!option.isEmpty() && !accepted.contains(option))
            accepted.append(option);
    }
    return accepted;
}

Verdict mark(const QString& key, const QString& given)
{
    const QStringList keyParts = splitBlanks(key);
    // An empty answer gives no blanks, where splitBlanks would give one empty blank.
    QStringList givenParts = given.isEmpty() ? QStringList() : splitBlanks(given);
    // Blanks left empty at the end are no answer, not extra ones.
    while (!givenParts.isEmpty() && normalised(givenParts.back()).isEmpty())
        givenParts.removeLast();

    Verdict verdict;
    // A key with no blanks is never right.
    verdict.right = !keyParts.isEmpty();
    for (qsizetype i = 0; i < keyParts.size(); ++i) {
        BlankVerdict blank;
        blank.key = keyParts.at(i);
        blank.given = i < givenParts.size() ? givenParts.at(i) : QString();
        const QString answer = normalised(blank.given);
        // An answer that normalises to empty is never right, even when the key part also
        // normalises to empty.
        blank.right = !answer.isEmpty() && alternatives(blank.key).contains(answer);
        verdict.right = verdict.right && blank.right;
        verdict.blanks.append(blank);
    }
    // For example, a key of two blanks against "x‖y‖z" counts as extra blanks and is wrong
    // overall.
    verdict.extraBlanks = givenParts.size() > keyParts.size();
    verdict.right = verdict.right && !verdict.extraBlanks;
    return verdict;
}

} // namespace BlankMarking
