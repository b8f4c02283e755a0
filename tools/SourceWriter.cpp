#include "tools/BankSource.h"

#include "records/AnswerFormat.h"
#include "tools/BankPapers.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace BankSource {
namespace {

const QRegularExpression kWholeNumber(QStringLiteral("^-?[0-9]{1,15}$"));

// Whole numbers are written as JSON numbers, anything else as text.
QJsonValue number(const QString& value)
{
    if (kWholeNumber.match(value).hasMatch())
        return QJsonValue(value.toLongLong());
    return QJsonValue(value);
}

void insertText(QJsonObject& object, const QString& key, const QString& value)
{
    if (!value.isNull())
        object.insert(key, value);
}

void insertNumber(QJsonObject& object, const QString& key, const QString& value)
{
    if (!value.isNull())
        object.insert(key, number(value));
}

class Writer {
public:
    explicit Writer(const BankContent& content) : m_content(content)
    {
        for (const OptionRow& option : content.options)
            m_optionsByQuestion[option.queId].append(&option);
        for (const PointRow& point : content.points)
            m_pointsByQuestion[point.queId].append(&point);
        for (auto& points : m_pointsByQuestion)
            std::stable_sort(points.begin(), points.end(),
                             [](const PointRow* a, const PointRow* b) {
                                 return a->ord.toLongLong() < b->ord.toLongLong();
                             });
        for (const QuestionRow& question : content.questions)
            m_questionsByGroup[question.cateListId].append(&question);
        for (const GroupRow& group : content.groups)
            m_groupsByChapter[group.cateId].append(&group);
        for (const ChapterRow& chapter : content.chapters) {
            m_chapterIds.insert(chapter.cateId);
            m_childrenByParent[chapter.faid].append(&chapter);
        }
    }

    QJsonObject document(QStringList& warnings)
    {
        QJsonObject root;
        QJsonArray types;
        for (const TypeRow& type : m_content.types) {
            QJsonObject item;
            insertNumber(item, QStringLiteral("id"), type.queTypeId);
            insertText(item, QStringLiteral("name"), type.queTypeName);
            types.append(item);
        }
        root.insert(QStringLiteral("types"), types);

        QJsonArray guide;
        for (const GuideRow& section : m_content.guide) {
            QJsonObject item;
            insertText(item, QStringLiteral("title"), section.title);
            insertText(item, QStringLiteral("content"), section.content);
            guide.append(item);
        }
        root.insert(QStringLiteral("guide"), guide);

        // Chapters whose parent is not in the bank stand at the top with their
        // parent id kept, so that rebuilding gives the same rows.
        QJsonArray chapters;
        for (const ChapterRow& chapter : m_content.chapters) {
            if (chapter.faid == u"0" || !m_chapterIds.contains(chapter.faid)) {
                QJsonObject item = chapterObject(chapter);
                if (chapter.faid != u"0")
                    item.insert(QStringLiteral("parent"), number(chapter.faid));
                chapters.append(item);
            }
        }
        root.insert(QStringLiteral("chapters"), chapters);
        if (!m_content.papers.empty())
            root.insert(QStringLiteral("papers"), BankPapers::write(m_content));

        reportUnplaced(warnings);
        return root;
    }

private:
    QJsonObject chapterObject(const ChapterRow& chapter)
    {
        m_placedChapters.insert(chapter.cateId);
        QJsonObject item;
        insertNumber(item, QStringLiteral("id"), chapter.cateId);
        insertText(item, QStringLiteral("name"), chapter.cateName);
        insertNumber(item, QStringLiteral("ord"), chapter.ord);

        QJsonArray groups;
        for (const GroupRow* group : m_groupsByChapter.value(chapter.cateId))
            groups.append(groupObject(*group));
        if (!groups.isEmpty())
            item.insert(QStringLiteral("groups"), groups);

        QJsonArray children;
        for (const ChapterRow* child : m_childrenByParent.value(chapter.cateId)) {
            if (!m_placedChapters.contains(child->cateId)) // a cycle in faid stops here
                children.append(chapterObject(*child));
        }
        if (!children.isEmpty())
            item.insert(QStringLiteral("children"), children);
        return item;
    }

    QJsonObject groupObject(const GroupRow& group)
    {
        m_placedGroups.insert(group.cateListId);
        QJsonObject item;
        insertNumber(item, QStringLiteral("id"), group.cateListId);
        insertNumber(item, QStringLiteral("type"), group.queTypeId);
        insertText(item, QStringLiteral("stem"), group.publicQueText);
        QJsonArray questions;
        for (const QuestionRow* question : m_questionsByGroup.value(group.cateListId))
            questions.append(questionObject(*question));
        item.insert(QStringLiteral("questions"), questions);
        return item;
    }

    QJsonObject questionObject(const QuestionRow& question)
    {
        m_placedQuestions.insert(question.queId);
        QJsonObject item;
        insertNumber(item, QStringLiteral("id"), question.queId);
        insertText(item, QStringLiteral("text"), question.queText);
        insertText(item, QStringLiteral("answer"), question.answer);
        insertText(item, QStringLiteral("prompt"), question.prompt);
        insertNumber(item, QStringLiteral("ord"), question.ord);
        insertNumber(item, QStringLiteral("status"), question.userStatus);
        insertText(item, QStringLiteral("userAnswer"), question.userAnswer);
        insertNumber(item, QStringLiteral("fav"), question.userFav);
        insertText(item, QStringLiteral("note"), question.userNote);

        QJsonArray options;
        const QList<const OptionRow*> rows = m_optionsByQuestion.value(question.queId);
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const OptionRow& option = *rows.at(i);
            if (option.optName == optionLetter(int(i)) && !option.optText.isNull()) {
                options.append(option.optText);
            } else {
                QJsonObject named;
                named.insert(QStringLiteral("name"),
                             option.optName.isNull() ? QString() : option.optName);
                named.insert(QStringLiteral("text"),
                             option.optText.isNull() ? QString() : option.optText);
                options.append(named);
            }
        }
        if (!options.isEmpty())
            item.insert(QStringLiteral("options"), options);

        QJsonArray points;
        for (const PointRow* point : m_pointsByQuestion.value(question.queId))
            points.append(point->point.isNull() ? QString() : point->point);
        if (!points.isEmpty())
            item.insert(QStringLiteral("points"), points);
        return item;
    }

    void reportUnplaced(QStringList& warnings) const
    {
        qsizetype groups = 0;
        for (const GroupRow& group : m_content.groups)
            groups += m_placedGroups.contains(group.cateListId) ? 0 : 1;
        qsizetype questions = 0;
        for (const QuestionRow& question : m_content.questions)
            questions += m_placedQuestions.contains(question.queId) ? 0 : 1;
        if (groups > 0)
            warnings.append(
                QStringLiteral("%1 groups belong to no chapter and were left out").arg(groups));
        if (questions > 0)
            warnings.append(
                QStringLiteral("%1 questions belong to no group and were left out").arg(questions));
    }

    const BankContent& m_content;
    QHash<QString, QList<const OptionRow*>> m_optionsByQuestion;
    QHash<QString, QList<const PointRow*>> m_pointsByQuestion; // in their order
    QHash<QString, QList<const QuestionRow*>> m_questionsByGroup;
    QHash<QString, QList<const GroupRow*>> m_groupsByChapter;
    QHash<QString, QList<const ChapterRow*>> m_childrenByParent;
    QSet<QString> m_chapterIds, m_placedChapters, m_placedGroups, m_placedQuestions;
};

} // namespace

QByteArray write(const BankContent& content, QStringList* warnings)
{
    QStringList collected;
    const QJsonObject root = Writer(content).document(collected);
    if (warnings)
        *warnings = collected;
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

} // namespace BankSource
