/*
 * Carries fixed papers between question sheets and the bank. On import, add collects each paper's
 * questions in row order, and addTo writes the paper rows and their question links into
 * BankContent. On export, cellsFor gives each question the paper name and year its cells show, and
 * checkOrder warns when a paper's order would not survive the trip through row order. During
 * import papers are told apart by name and get ids 1, 2, ... in the order first named.
 */
#include "tools/sheet/SheetPapers.h"

#include "tools/BankPapers.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Four digits with an optional 年, such as "2021" or "2021年".
const QRegularExpression kYear(QStringLiteral("^([0-9]{4})年?$"));

} // namespace

bool SheetPapers::isYear(const QString& cell)
{
    return kYear.match(cell).hasMatch();
}

void SheetPapers::add(const QString& paper, const QString& year, const QString& questionId,
                      int chapter)
{
    // The search is by name, and the first row that names a paper fixes its place and id.
    auto found = std::find_if(m_papers.begin(), m_papers.end(),
                              [&](const Paper& p) { return p.name == paper; });
    if (found == m_papers.end()) {
        m_papers.append({paper, QString(), {}});
        found = std::prev(m_papers.end());
    }
    // The first usable year wins. A year that kYear does not match captures empty text, which
    // leaves the year open for a later row.
    if (found->year.isEmpty() && !year.isEmpty())
        found->year = kYear.match(year).captured(1);
    found->entries.append({questionId, chapter});
}

void SheetPapers::addTo(BankContent& content, const std::function<QString(int)>& chapterIdOf) const
{
    QHash<QString, QString> parents;
    for (const ChapterRow& chapter : content.chapters)
        parents.insert(chapter.cateId, chapter.faid);
    // Climbs while the parent id is itself a chapter, so the walk stops at a chapter whose parent,
    // such as the "0" of a top chapter, is not among the chapter ids.
    const auto topOf = [&](QString id) {
        // The import's tree has no loops; the bound only guards the walk.
        for (qsizetype step = 0; step <= parents.size() && parents.contains(parents.value(id));
             ++step)
            id = parents.value(id);
        return id;
    };
    for (qsizetype p = 0; p < m_papers.size(); ++p) {
        const Paper& paper = m_papers.at(p);
        const QString paperId = QString::number(p + 1);
        QString unit;
        for (qsizetype e = 0; e < paper.entries.size(); ++e) {
            const Entry& entry = paper.entries.at(e);
            const QString top = topOf(chapterIdOf(entry.chapter));
            // unit ends as the top chapter shared by all of the paper's questions. Tops 1, 1, 2
            // leave it empty, and a later match cannot restore it.
            if (e == 0)
                unit = top;
            else if (unit != top)
                unit.clear();
            // A question's place on the paper is its 1-based order among the paper's rows.
            content.paperQuestions.push_back({paperId, entry.questionId, QString::number(e + 1)});
        }
        const int questions = int(paper.entries.size());
        // Minutes and pass score are BankPapers defaults for the question count, because the sheet
        // carries neither.
        content.papers.push_back({paperId, paper.name, paper.year, unit,
                                  QString::number(BankPapers::defaultMinutes(questions)),
                                  QString::number(BankPapers::defaultPassScore(questions)),
                                  paperId});
    }
}

QHash<QString, SheetPapers::Cells> SheetPapers::cellsFor(const BankContent& content,
                                                         QStringList& warnings)
{
    const QHash<QString, QStringList> questions = BankPapers::questionsByPaper(content);
    QHash<QString, Cells> cells;
    for (const PaperRow* row : BankPapers::inOrder(content)) {
        const PaperRow& paper = *row;
        const QStringList ids = questions.value(paper.paperId);
        const int count = int(ids.size());
        // Any difference from the defaults that an import would assign is lost in a round trip,
        // hence the warning.
        if (paper.minutes != QString::number(BankPapers::defaultMinutes(count)) ||
            paper.passScore != QString::number(BankPapers::defaultPassScore(count)))
            warnings.append(QStringLiteral("paper \"%1\": the workbook does not carry its time "
                                           "and pass score; an import gives it %2 minutes and "
                                           "a pass score of %3")
                                .arg(paper.name)
                                .arg(BankPapers::defaultMinutes(count))
                                .arg(BankPapers::defaultPassScore(count)));
        for (const QString& id : ids) {
            // A question on several papers keeps the first paper in BankPapers::inOrder, and each
            // later one adds a warning.
            if (cells.contains(id))
                warnings.append(QStringLiteral("question %1 is on paper \"%2\" as well as \"%3\"; "
                                               "the workbook names only the first")
                                    .arg(id, paper.name, cells.value(id).paper));
            else
                cells.insert(id, {paper.name, paper.year});
        }
    }
    return cells;
}

void SheetPapers::checkOrder(const BankContent& content, const QHash<QString, int>& rowOf,
                             QStringList& warnings)
{
    const QHash<QString, QStringList> questions = BankPapers::questionsByPaper(content);
    for (const PaperRow* row : BankPapers::inOrder(content)) {
        const PaperRow& paper = *row;
        int last = -1;
        for (const QString& id : questions.value(paper.paperId)) {
            // Questions with no row (-1) are skipped. Each row is compared with the highest row
            // seen so far, so rows 3, 5, 4 warn, at most once per paper.
            const int row = rowOf.value(id, -1);
            if (row >= 0 && row < last) {
                warnings.append(QStringLiteral("paper \"%1\": its questions are not in the "
                                               "workbook's row order, which an import takes as "
                                               "the paper's order")
                                    .arg(paper.name));
                break;
            }
            last = std::max(last, row);
        }
    }
}
