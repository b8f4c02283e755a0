/*
 * Walks a bank's chapter tree from its roots down through groups, questions, options and 考点, and
 * collects errors and warnings, each with the place it was found. Checker does everything in one
 * run call. The chapter walk records which pictures were used and which one-letter keys each type
 * has. Only after the walk do the unused-picture warnings and the key-balance check read that
 * state, and the paper check follows. A Place handed out during the walk points into a deque of
 * group paths, so it stays valid while it is kept for duplicate-stem reports. checkSource wraps
 * the check with reading the source document and listing its images folder.
 */
#include "tools/BankCheck.h"

#include "records/QuestionType.h"
#include "tools/AnswerKey.h"
#include "tools/BankIndex.h"
#include "tools/BankPapers.h"
#include "tools/BankSource.h"
#include "tools/PictureMarkers.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <deque>

namespace BankCheck {
namespace {

// Collapses whitespace, keeps the first 16 characters and adds an ellipsis only when it cuts: a
// 20-character stem shows as its first 16 followed by '…'.
QString snippet(const QString& text)
{
    const QString simple = text.simplified();
    return simple.size() > 16 ? simple.left(16) + u'…' : simple;
}

// Drops every whitespace character, so two stems that differ only in spacing or line breaks give
// the same duplicate key.
QString withoutSpaces(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (!c.isSpace())
            out.append(c);
    }
    return out;
}

class Checker {
public:
    // The index points into content and pictureNames is held by reference, so both must outlive
    // the checker; the set copy gives fast lookups by name.
    Checker(const BankContent& content, const QStringList& pictureNames)
        : m_content(content), m_pictureNames(pictureNames), m_index(content)
    {
        for (const QString& name : pictureNames)
            m_pictures.insert(name);
    }

    std::vector<Finding> run()
    {
        // A chapter is a root when its parent is "0" or names no chapter in the bank; roots are
        // numbered in table order as chapters[n].
        qsizetype top = 0;
        for (const ChapterRow& chapter : m_content.chapters) {
            if (chapter.faid == u"0" || !m_index.chapterIds.contains(chapter.faid))
                checkChapter(chapter, QStringLiteral("chapters[%1]").arg(top++));
        }
        // This comes after the chapter walk, because the walk is what fills m_usedPictures.
        for (const QString& name : m_pictureNames) {
            if (!m_usedPictures.contains(name))
                warn(QStringLiteral("images/") + name, QStringLiteral("没有题目用到这张图片"));
        }
        // checkBalance reads the keys counted during the walk, so it must also follow it;
        // checkPapers reads only the content.
        checkBalance();
        checkPapers();
        return std::move(m_findings);
    }

private:
    void error(const QString& place, const QString& message)
    {
        m_findings.push_back({Severity::Error, place, message});
    }
    void warn(const QString& place, const QString& message)
    {
        m_findings.push_back({Severity::Warning, place, message});
    }

    // Falls back to 题型 followed by the id when the bank has no name, or an empty one, for the
    // type.
    QString typeName(const QString& typeId) const
    {
        const QString name = m_index.typeNames.value(typeId);
        return name.isEmpty() ? QStringLiteral("题型%1").arg(typeId) : name;
    }

    // The questions in the chapter and below it.
    qsizetype checkChapter(const ChapterRow& chapter, const QString& path)
    {
        // The chapter is marked before its children are walked. A child already placed, including
        // this chapter itself when it is its own parent, is skipped rather than walked again.
        m_placedChapters.insert(chapter.cateId);
        qsizetype questions = 0;
        const QList<const GroupRow*> groups = m_index.groups.value(chapter.cateId);
        for (qsizetype g = 0; g < groups.size(); ++g)
            questions +=
                checkGroup(*groups.at(g), chapter, path + QStringLiteral(".groups[%1]").arg(g));
        const QList<const ChapterRow*> children = m_index.children.value(chapter.cateId);
        // Counts only the children actually walked, so a skipped child takes no index in the path.
        qsizetype placed = 0;
        for (const ChapterRow* child : children) {
            if (!m_placedChapters.contains(child->cateId))
                questions +=
                    checkChapter(*child, path + QStringLiteral(".children[%1]").arg(placed++));
        }
        // A chapter that has walked children but no questions below it is left for those children
        // to report.
        if (questions == 0 && placed == 0)
            warn(QStringLiteral("%1（%2）").arg(path, chapter.cateName),
                 QStringLiteral("章节下没有题目"));
        return questions;
    }

    // A question's place, spelled out only when there is something to say.
    struct Place {
        // Points into m_groupPaths, whose deque storage keeps earlier elements in place as more
        // are added, so a Place stored in m_stems stays valid for the whole run.
        const QString* groupPath;
        qsizetype index;
        const ChapterRow* chapter;
        const QuestionRow* question;

        QString path() const
        {
            return QStringLiteral("%1.questions[%2]").arg(*groupPath).arg(index);
        }
        QString at(const QString& field) const
        {
            return path() + field +
                   QStringLiteral("（%1：“%2”）")
                       .arg(chapter->cateName, snippet(question->queText));
        }
    };

    qsizetype checkGroup(const GroupRow& group, const ChapterRow& chapter, const QString& path)
    {
        // Types whose questions share one stem need at least two questions in the group. A smaller
        // group only gets a warning, and its question is still checked.
        const bool shared = questionTypeTraits(group.queTypeId).sharedStem;
        const QList<const QuestionRow*> questions = m_index.questions.value(group.cateListId);
        if (shared && questions.size() < 2)
            warn(QStringLiteral("%1（%2）").arg(path, chapter.cateName),
                 QStringLiteral("%1的题组只有%2道题，共用题干的题组应有两道以上")
                     .arg(typeName(group.queTypeId))
                     .arg(questions.size()));
        // The place is passed as a lambda, so its text is built only when a picture fault is
        // actually reported.
        checkPictures(group.publicQueText,
                      [&] { return QStringLiteral("%1.stem（%2）").arg(path, chapter.cateName); });
        const QString* groupPath = &m_groupPaths.emplace_back(path);
        for (qsizetype q = 0; q < questions.size(); ++q)
            checkQuestion(*questions.at(q), group, shared,
                          Place{groupPath, q, &chapter, questions.at(q)});
        return questions.size();
    }

    void checkQuestion(const QuestionRow& question, const GroupRow& group, bool shared,
                       const Place& place)
    {
        const QList<const OptionRow*> options = m_index.options.value(question.queId);
        const QString& type = group.queTypeId;
        // An objective answer must pass choiceFault against the option count. Only a fault-free
        // answer that is one letter with no comma is counted toward the letter balance, so
        // multi-letter keys never affect it.
        if (questionTypeTraits(type).objective) {
            const QString fault =
                AnswerKey::choiceFault(question.answer, int(options.size()),
                                       AnswerKey::isSingleChoice(type), typeName(type));
            if (!fault.isEmpty())
                error(place.at(QStringLiteral(".answer")), fault);
            else if (!question.answer.contains(u',') && question.answer.trimmed().size() == 1)
                countKey(type, question.answer.trimmed(), int(options.size()));
        } else if (type == u"10") {
            const QString fault = AnswerKey::blankFault(question.queText, question.answer);
            if (!fault.isEmpty())
                error(place.at(QStringLiteral(".answer")), fault);
        }
        // A blank or whitespace-only explanation is only a warning, not an error.
        if (question.prompt.trimmed().isEmpty())
            warn(place.at(QStringLiteral(".prompt")), QStringLiteral("没有解析"));
        checkPoints(question, place);

        checkPictures(question.queText, [&] { return place.at(QStringLiteral(".text")); });
        checkPictures(question.prompt, [&] { return place.at(QStringLiteral(".prompt")); });
        for (qsizetype o = 0; o < options.size(); ++o)
            checkPictures(options.at(o)->optText,
                          [&] { return place.at(QStringLiteral(".options[%1]").arg(o)); });

        // The key joins the group's shared stem (empty when the type shares none) and the question
        // text with a newline. Both halves lose their whitespace, so the newline cannot occur
        // inside either one. That keeps group "ab" with question "c" apart from group "a" with
        // question "bc".
        const QString stem = (shared ? withoutSpaces(group.publicQueText) : QString()) + u'\n' +
                             withoutSpaces(question.queText);
        // Only the first question with a given stem is stored, so every later copy is reported
        // against that first place.
        const auto first = m_stems.constFind(stem);
        if (first != m_stems.constEnd())
            warn(place.at(QStringLiteral(".text")),
                 QStringLiteral("题干与 %1 相同").arg(first.value().path()));
        else
            m_stems.insert(stem, place);
    }

    // A 考点 is a name shown on one line under the explanation, not a sentence.
    void checkPoints(const QuestionRow& question, const Place& place)
    {
        const QList<const PointRow*> points = m_index.points.value(question.queId);
        for (qsizetype p = 0; p < points.size(); ++p) {
            // Length is counted after trimming, in QString characters: a 25-character 考点 is warned
            // of as longer than 20.
            const qsizetype length = points.at(p)->point.trimmed().size();
            if (length > kLongestPoint)
                warn(place.at(QStringLiteral(".points[%1]").arg(p)),
                     QStringLiteral("考点有%1个字，长于%2个字，像是一句话而不是考点的名字")
                         .arg(length)
                         .arg(kLongestPoint));
        }
    }

    template <typename PlaceOf> void checkPictures(const QString& text, const PlaceOf& placeOf)
    {
        // Text without '[' cannot hold a marker, so the scan is skipped.
        if (!text.contains(u'['))
            return;
        for (const QString& name : PictureMarkers::names(text)) {
            // A name that reaches outside the images folder is an error before any lookup.
            // Otherwise the cleaned path is looked up, so "./a.png" or "x/../a.png" match a listed
            // "a.png", and the cleaned form is what gets marked as used.
            const QString outside = PictureMarkers::outsideReason(name);
            const QString clean = QDir::cleanPath(name);
            if (!outside.isEmpty())
                error(placeOf(), outside);
            else if (!m_pictures.contains(clean))
                error(placeOf(), QStringLiteral("图片“%1”不在 images/ 里").arg(name));
            else
                m_usedPictures.insert(clean);
        }
    }

    // Tallies of one type's one-letter keys, kept per type id in m_letters.
    struct Letters {
        QMap<QString, int> byLetter;
        QHash<int, int> optionCounts; // how many questions have so many options
        int total = 0;
    };

    void countKey(const QString& type, const QString& letter, int optionCount)
    {
        Letters& letters = m_letters[type];
        ++letters.byLetter[letter];
        ++letters.optionCounts[optionCount];
        ++letters.total;
    }

    // One letter holding more than twice its even share of a type's keys
    // lets a candidate score by guessing it.
    void checkBalance()
    {
        for (auto it = m_letters.cbegin(); it != m_letters.cend(); ++it) {
            const Letters& letters = it.value();
            // A type with fewer than kBalanceMinimum counted keys is too small to weigh and is
            // passed over.
            if (letters.total < kBalanceMinimum)
                continue;
            const auto usual =
                std::max_element(letters.optionCounts.cbegin(), letters.optionCounts.cend());
            // The most common option count among the type's keys sets the even share, with a floor
            // of 2. When two counts tie, whichever the hash yields first wins.
            const int options = std::max(2, usual.key());
            for (auto letter = letters.byLetter.cbegin(); letter != letters.byLetter.cend();
                 ++letter) {
                // Warns when a letter's share exceeds 2/options. With 40 keys and 4 options the
                // even share is 10, so a letter is warned of from 21 up, since 21×4 = 84 > 80. The
                // message then shows 52% against 25%, both rounded down.
                if (letter.value() * options > 2 * letters.total)
                    warn(QStringLiteral("题型“%1”").arg(typeName(it.key())),
                         QStringLiteral(
                             "%1题的答案里有%2题是%3（%4%），%5个选项时每个字母平均约占%6%"
                             "，答案过于集中")
                             .arg(letters.total)
                             .arg(letter.value())
                             .arg(letter.key())
                             .arg(letter.value() * 100 / letters.total)
                             .arg(options)
                             .arg(100 / options));
            }
        }
    }

    // A fixed paper is taken as published: every question it names must be in
    // the bank, and once.
    void checkPapers()
    {
        QSet<QString> questionIds;
        for (const QuestionRow& question : m_content.questions)
            questionIds.insert(question.queId);
        // Papers come in ord order and each paper's ids in ord order, so the indices in places
        // follow the published sequence rather than table order.
        const QHash<QString, QStringList> questions = BankPapers::questionsByPaper(m_content);
        const std::vector<const PaperRow*> papers = BankPapers::inOrder(m_content);
        for (size_t p = 0; p < papers.size(); ++p) {
            const PaperRow& paper = *papers[p];
            const QString path = QStringLiteral("papers[%1]").arg(p);
            const QStringList ids = questions.value(paper.paperId);
            if (ids.isEmpty())
                warn(QStringLiteral("%1（%2）").arg(path, paper.name),
                     QStringLiteral("试卷里没有题目"));
            QSet<QString> named;
            for (qsizetype q = 0; q < ids.size(); ++q) {
                const QString place =
                    QStringLiteral("%1.questions[%2]（%3）").arg(path).arg(q).arg(paper.name);
                // An id absent from the bank is reported as missing every time it appears. Only an
                // id that exists is reported as a repeat, from its second appearance on.
                if (!questionIds.contains(ids.at(q)))
                    error(place, QStringLiteral("题库里没有编号为%1的题目").arg(ids.at(q)));
                else if (named.contains(ids.at(q)))
                    error(place, QStringLiteral("编号为%1的题目在试卷里出现了两次").arg(ids.at(q)));
                named.insert(ids.at(q));
            }
        }
    }

    const BankContent& m_content;
    const QStringList& m_pictureNames;
    BankIndex m_index;
    QSet<QString> m_placedChapters, m_pictures, m_usedPictures;
    std::deque<QString> m_groupPaths;
    QHash<QString, Place> m_stems; // the first place of each stem
    QMap<QString, Letters> m_letters;
    std::vector<Finding> m_findings;
};

// Lists every file under folder and its subfolders as a sorted path relative to it. An empty
// folder string gives an empty list.
QStringList filesIn(const QString& folder)
{
    QStringList names;
    if (folder.isEmpty())
        return names;
    // Made absolute so relativeFilePath gives names relative to the folder itself, whatever the
    // working directory.
    const QDir root(QFileInfo(folder).absoluteFilePath());
    QDirIterator it(root.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        names.append(root.relativeFilePath(it.next()));
    names.sort();
    return names;
}

} // namespace

std::vector<Finding> check(const BankContent& content, const QStringList& pictureNames)
{
    return Checker(content, pictureNames).run();
}

SourceResult checkSource(const QString& sourcePath)
{
    const BankSource::Location location = BankSource::locate(sourcePath);
    QFile file(location.document);
    if (!file.open(QIODevice::ReadOnly))
        return {{},
                QStringLiteral("%1: cannot read: %2").arg(location.document, file.errorString())};
    // Pictures are checked here, all of them, rather than by the reader at the first one missing.
    const BankSource::ReadResult source = BankSource::parse(file.readAll());
    // A parse failure ends the check with no findings, and its error is prefixed by the document
    // path.
    if (!source.content)
        return {{}, location.document + QStringLiteral(": ") + source.error};
    return {check(*source.content, filesIn(location.imagesFolder)), QString()};
}

QString describe(const Finding& finding)
{
    return QStringLiteral("%1 %2：%3")
        .arg(finding.severity == Severity::Error ? QStringLiteral("错误") : QStringLiteral("提醒"),
             finding.place, finding.message);
}

// Counts only Error findings; warnings never add to the total.
qsizetype errorCount(const std::vector<Finding>& findings)
{
    return std::count_if(findings.begin(), findings.end(),
                         [](const Finding& f) { return f.severity == Severity::Error; });
}

} // namespace BankCheck
