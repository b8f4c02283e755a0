/*
 * Reads a bank's source document into BankContent. read locates the document and images folder;
 * parse checks the JSON and hands the root object to a Reader. The Reader reads types, guide, the
 * chapter tree and then papers, pushing rows and throwing a SourceError at the first fault, which
 * parse turns into a ReadResult error. Chapter, group and question ids the document gives are
 * reserved before any row is read, so fresh ids for items without one never collide with a later
 * explicit id. Picture markers are checked against the images folder, whose files are then listed
 * into the content.
 */
#include "tools/BankSource.h"

#include "records/AnswerFormat.h"
#include "records/DecimalText.h"
#include "tools/BankPapers.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace BankSource {
namespace {

// At most 18 digits with an optional minus, so every accepted value fits qint64 when toLongLong
// converts it.
const QRegularExpression kInteger(QStringLiteral("^-?[0-9]{1,18}$"));
const QRegularExpression
    kPictureMarker(QStringLiteral("\\[([^\\[\\]]+\\.(?:png|jpe?g|gif|bmp))\\]"),
                   QRegularExpression::CaseInsensitiveOption);

struct SourceError {
    QString message;
};

// Hands out ids: the ones the document gives are kept, the rest are fresh.
class IdPool {
public:
    void reserve(const QString& id) { m_used.insert(id.toLongLong()); }
    QString next()
    {
        // Takes the smallest number from m_next upward that no reserved or earlier fresh id uses:
        // with 1, 2 and 4 reserved, calls give 3, then 5.
        while (m_used.contains(m_next))
            ++m_next;
        m_used.insert(m_next);
        return QString::number(m_next++);
    }

private:
    QSet<qint64> m_used;
    qint64 m_next = 1;
};

QString lineAndColumn(const QByteArray& json, int offset)
{
    const QByteArray before = json.left(offset);
    const int line = int(before.count('\n')) + 1;
    const int column = int(offset - before.lastIndexOf('\n'));
    return QStringLiteral("line %1, column %2").arg(line).arg(column);
}

class Reader {
public:
    explicit Reader(QString imagesFolder) : m_imagesFolder(std::move(imagesFolder)) {}

    BankContent read(const QJsonObject& root)
    {
        const QJsonArray chapters = array(root, QStringLiteral("chapters"), QString());
        // Reserved before any chapter is read, because readChapter hands out fresh ids as it goes
        // and must not take one that a later item names.
        reserveIds(chapters);

        const QJsonArray types = array(root, QStringLiteral("types"), QString());
        for (qsizetype i = 0; i < types.size(); ++i) {
            const QString at = QStringLiteral("types[%1]").arg(i);
            const QJsonObject type = object(types.at(i), at);
            m_content.types.push_back({integer(type, QStringLiteral("id"), at, true),
                                       text(type, QStringLiteral("name"), at, true)});
        }
        const QJsonArray guide = array(root, QStringLiteral("guide"), QString());
        for (qsizetype i = 0; i < guide.size(); ++i) {
            const QString at = QStringLiteral("guide[%1]").arg(i);
            const QJsonObject section = object(guide.at(i), at);
            m_content.guide.push_back({text(section, QStringLiteral("title"), at, true),
                                       text(section, QStringLiteral("content"), at, true)});
        }
        for (qsizetype i = 0; i < chapters.size(); ++i) {
            const QString at = QStringLiteral("chapters[%1]").arg(i);
            const QJsonObject chapter = object(chapters.at(i), at);
            // parent is read only on top-level chapters, and an absent one becomes "0"; nested
            // chapters get their enclosing chapter's id.
            QString parent = integer(chapter, QStringLiteral("parent"), at, false);
            readChapter(chapter, at, parent.isNull() ? QStringLiteral("0") : parent, i);
        }
        const QString paperFault =
            BankPapers::read(root.value(QStringLiteral("papers")), m_content);
        // The papers' error text already carries its own path, so it is raised without a prefix.
        if (!paperFault.isEmpty())
            fail(QString(), paperFault);
        return std::move(m_content);
    }

private:
    [[noreturn]] static void fail(const QString& at, const QString& message)
    {
        // parse catches this; the path, such as chapters[0].groups[2].type, comes before the
        // message.
        throw SourceError{at.isEmpty() ? message : at + QStringLiteral(": ") + message};
    }

    static QString join(const QString& at, const QString& key)
    {
        return at.isEmpty() ? key : at + u'.' + key;
    }

    static QJsonObject object(const QJsonValue& value, const QString& at)
    {
        if (!value.isObject())
            fail(at, QStringLiteral("expected an object"));
        return value.toObject();
    }

    static QJsonArray array(const QJsonObject& parent, const QString& key, const QString& at)
    {
        const QJsonValue value = parent.value(key);
        // A missing or null key reads as an empty array, so a document may leave out any list; any
        // other non-array value is an error.
        if (value.isUndefined() || value.isNull())
            return {};
        if (!value.isArray())
            fail(join(at, key), QStringLiteral("expected an array"));
        return value.toArray();
    }

    // A text value; numbers are taken as their decimal text. Null when absent.
    static QString text(const QJsonObject& parent, const QString& key, const QString& at,
                        bool required)
    {
        const QJsonValue value = parent.value(key);
        if (value.isString())
            return value.toString();
        if (value.isDouble())
            return decimalText(value.toDouble());
        // Returning a null string, rather than an empty one, is how callers tell an absent
        // optional value from a present empty text.
        if ((value.isUndefined() || value.isNull()) && !required)
            return QString();
        // A required key that is absent or null gives "missing". A present value of the wrong
        // kind, such as an array or a bool, gives the other message, required or not.
        fail(join(at, key), required && (value.isUndefined() || value.isNull())
                                ? QStringLiteral("missing")
                                : QStringLiteral("expected a text or a number"));
    }

    static QString integer(const QJsonObject& parent, const QString& key, const QString& at,
                           bool required)
    {
        const QString value = text(parent, key, at, required);
        // The check runs on the text, so 7, "7" and "-12" pass while "7.5" or "abc" fail. An
        // absent optional value stays null and passes.
        if (!value.isNull() && !kInteger.match(value).hasMatch())
            fail(join(at, key), QStringLiteral("expected a whole number, found \"%1\"").arg(value));
        return value;
    }

    // Walks the raw JSON without checking it (toObject on a non-object gives an empty object), so
    // malformed entries are left for the reading pass to report.
    void reserveIds(const QJsonArray& chapters)
    {
        for (const QJsonValue& chapterValue : chapters) {
            const QJsonObject chapter = chapterValue.toObject();
            reserve(m_chapterIds, chapter);
            reserveIds(chapter.value(QStringLiteral("children")).toArray());
            for (const QJsonValue& groupValue : chapter.value(QStringLiteral("groups")).toArray()) {
                const QJsonObject group = groupValue.toObject();
                reserve(m_groupIds, group);
                for (const QJsonValue& question :
                     group.value(QStringLiteral("questions")).toArray())
                    reserve(m_questionIds, question.toObject());
            }
        }
    }

    static void reserve(IdPool& pool, const QJsonObject& item)
    {
        const QJsonValue id = item.value(QStringLiteral("id"));
        // An id that is neither text nor a number gives an empty string here, which kInteger
        // refuses, so it is not reserved.
        const QString value = id.isDouble() ? decimalText(id.toDouble()) : id.toString();
        if (kInteger.match(value).hasMatch())
            pool.reserve(value);
    }

    // An absent id draws a fresh one from a pool that already holds every given id. Duplicates are
    // looked for only among items of the same kind, so a chapter and a question may share a
    // number.
    QString idOf(const QJsonObject& item, const QString& at, IdPool& pool, QSet<QString>& seen)
    {
        QString id = integer(item, QStringLiteral("id"), at, false);
        if (id.isNull())
            return pool.next();
        id = QString::number(id.toLongLong()); // "007" and 7 are one id
        if (seen.contains(id))
            fail(join(at, QStringLiteral("id")), QStringLiteral("id %1 is used twice").arg(id));
        seen.insert(id);
        return id;
    }

    void readChapter(const QJsonObject& chapter, const QString& at, const QString& parentId,
                     qsizetype siblingIndex)
    {
        const QString id = idOf(chapter, at, m_chapterIds, m_seenChapters);
        const QString ord = integer(chapter, QStringLiteral("ord"), at, false);
        m_content.chapters.push_back({id, text(chapter, QStringLiteral("name"), at, true), parentId,
                                      ord.isNull() ? QString::number(siblingIndex + 1) : ord});

        const QJsonArray groups = array(chapter, QStringLiteral("groups"), at);
        // The count runs across all groups of one chapter rather than restarting per group, so two
        // groups of two questions give orders 1 to 4.
        int questionOrder = 0;
        for (qsizetype g = 0; g < groups.size(); ++g) {
            const QString groupAt = join(at, QStringLiteral("groups[%1]").arg(g));
            readGroup(object(groups.at(g), groupAt), groupAt, id, questionOrder);
        }
        // Children are read after the chapter's own groups, and a chapter's row is pushed before
        // its children's, so a parent precedes its children in content.chapters.
        const QJsonArray children = array(chapter, QStringLiteral("children"), at);
        for (qsizetype c = 0; c < children.size(); ++c) {
            const QString childAt = join(at, QStringLiteral("children[%1]").arg(c));
            readChapter(object(children.at(c), childAt), childAt, id, c);
        }
    }

    void readGroup(const QJsonObject& group, const QString& at, const QString& chapterId,
                   int& questionOrder)
    {
        const QString id = idOf(group, at, m_groupIds, m_seenGroups);
        const QString stem = text(group, QStringLiteral("stem"), at, false);
        checkPictures(stem, join(at, QStringLiteral("stem")));
        m_content.groups.push_back(
            {id, chapterId, integer(group, QStringLiteral("type"), at, true), stem});

        const QJsonArray questions = array(group, QStringLiteral("questions"), at);
        for (qsizetype q = 0; q < questions.size(); ++q) {
            const QString questionAt = join(at, QStringLiteral("questions[%1]").arg(q));
            readQuestion(object(questions.at(q), questionAt), questionAt, id, ++questionOrder);
        }
    }

    void readQuestion(const QJsonObject& question, const QString& at, const QString& groupId,
                      int order)
    {
        QuestionRow row;
        row.queId = idOf(question, at, m_questionIds, m_seenQuestions);
        row.cateListId = groupId;
        row.queText = text(question, QStringLiteral("text"), at, true);
        row.answer = text(question, QStringLiteral("answer"), at, false);
        row.prompt = text(question, QStringLiteral("prompt"), at, false);
        const QString ord = integer(question, QStringLiteral("ord"), at, false);
        row.ord = ord.isNull() ? QString::number(order) : ord;
        row.userStatus = integer(question, QStringLiteral("status"), at, false);
        row.userAnswer = text(question, QStringLiteral("userAnswer"), at, false);
        row.userFav = integer(question, QStringLiteral("fav"), at, false);
        row.userNote = text(question, QStringLiteral("note"), at, false);
        checkPictures(row.queText, join(at, QStringLiteral("text")));
        checkPictures(row.prompt, join(at, QStringLiteral("prompt")));

        // Points and options are pushed before the question row, so their rows can precede the row
        // of the question they belong to.
        readPoints(question, at, row.queId);

        const QJsonArray options = array(question, QStringLiteral("options"), at);
        for (qsizetype o = 0; o < options.size(); ++o) {
            const QString optionAt = join(at, QStringLiteral("options[%1]").arg(o));
            OptionRow option{row.queId, QString(), QString()};
            // An object option names itself. A bare text option is named by optionLetter from its
            // position; past kMaxOptionLetters, optionLetter gives nothing, and the option must be
            // an object.
            if (options.at(o).isObject()) {
                const QJsonObject named = options.at(o).toObject();
                option.optName = text(named, QStringLiteral("name"), optionAt, true);
                option.optText = text(named, QStringLiteral("text"), optionAt, true);
            } else if (options.at(o).isString()) {
                option.optName = optionLetter(int(o));
                if (option.optName.isEmpty())
                    fail(optionAt, QStringLiteral("more than %1 options need names of their own")
                                       .arg(kMaxOptionLetters));
                option.optText = options.at(o).toString();
            } else {
                fail(optionAt, QStringLiteral("expected a text or an object"));
            }
            checkPictures(option.optText, optionAt);
            m_content.options.push_back(option);
        }
        m_content.questions.push_back(row);
    }

    // The question's 考点 tags, in the document's order.
    void readPoints(const QJsonObject& question, const QString& at, const QString& questionId)
    {
        const QJsonArray points = array(question, QStringLiteral("points"), at);
        for (qsizetype p = 0; p < points.size(); ++p) {
            if (!points.at(p).isString())
                fail(join(at, QStringLiteral("points[%1]").arg(p)),
                     QStringLiteral("expected a text"));
            m_content.points.push_back(
                {questionId, points.at(p).toString(), QString::number(p + 1)});
        }
    }

    // Every picture marker must name a file in the images folder, inside it.
    void checkPictures(const QString& text, const QString& at)
    {
        // With no images folder, markers go unchecked.
        if (m_imagesFolder.isEmpty() || text.isEmpty())
            return;
        auto matches = kPictureMarker.globalMatch(text);
        while (matches.hasNext()) {
            const QString name = matches.next().captured(1);
            const QString cleaned = QDir::cleanPath(name);
            // After these checks the cleaned name is looked up, so "sub/../a.png" must exist as
            // a.png inside the folder.
            if (QDir::isAbsolutePath(name) || cleaned.startsWith(QStringLiteral("..")) ||
                name.contains(u'\\') || name.contains(u':'))
                fail(at, QStringLiteral("picture \"%1\" points outside images/").arg(name));
            if (!QFileInfo(QDir(m_imagesFolder).filePath(cleaned)).isFile())
                fail(at, QStringLiteral("picture \"%1\" is not in images/").arg(name));
        }
    }

    QString m_imagesFolder;
    BankContent m_content;
    IdPool m_chapterIds, m_groupIds, m_questionIds;
    QSet<QString> m_seenChapters, m_seenGroups, m_seenQuestions;
};

// Lists every file under the images folder, subfolders included, whether or not any marker names
// it. Each file is named by its path relative to the folder, and the list is sorted by that name,
// so directory order does not matter.
std::vector<ImageFile> imageFilesIn(const QString& imagesFolder)
{
    std::vector<ImageFile> files;
    if (imagesFolder.isEmpty())
        return files;
    const QDir folder(imagesFolder);
    QDirIterator it(imagesFolder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.push_back({folder.relativeFilePath(path), path});
    }
    std::sort(files.begin(), files.end(),
              [](const ImageFile& a, const ImageFile& b) { return a.name < b.name; });
    return files;
}

} // namespace

ReadResult parse(const QByteArray& json, const QString& imagesFolder)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return {std::nullopt, QStringLiteral("%1: %2").arg(lineAndColumn(json, parseError.offset),
                                                           parseError.errorString())};
    if (!document.isObject())
        return {std::nullopt, QStringLiteral("the document must be a JSON object")};
    try {
        // Images are listed only after the document has been read without error.
        BankContent content = Reader(imagesFolder).read(document.object());
        content.images = imageFilesIn(imagesFolder);
        return {std::move(content), QString()};
    } catch (const SourceError& error) {
        return {std::nullopt, error.message};
    }
}

Location locate(const QString& sourcePath)
{
    // Anything that is not a folder, including a path that does not exist, is taken as the
    // document itself; the open in read then reports a missing one.
    if (!QFileInfo(sourcePath).isDir())
        return {sourcePath, QString()};
    const QString images = QDir(sourcePath).filePath(QStringLiteral("images"));
    // A folder without images/ gives an empty imagesFolder, which turns off picture checks in
    // parse.
    return {QDir(sourcePath).filePath(QStringLiteral("bank.json")),
            QFileInfo(images).isDir() ? images : QString()};
}

ReadResult read(const QString& sourcePath)
{
    const auto [documentPath, imagesFolder] = locate(sourcePath);
    QFile file(documentPath);
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt,
                QStringLiteral("%1: cannot read: %2").arg(documentPath, file.errorString())};
    ReadResult result = parse(file.readAll(), imagesFolder);
    // Errors from parse get the document path in front; the open error above already has it.
    if (!result.content)
        result.error = documentPath + QStringLiteral(": ") + result.error;
    return result;
}

} // namespace BankSource
