#include "bank/DAO.h"

#include "bank/QuestionRows.h"

DAO::DAO(DatabaseManager& manager) : m_manager(manager), m_databaseQueue(manager.databaseQueue()) {}

std::shared_ptr<DatabaseQueue> DAO::databaseQueue()
{
    // The path comes from settings the manager's own thread owns, and a bank
    // closed there (at sign-out, say) must not be reopened behind its back.
    if (!m_manager.isDatabaseOpened() && m_manager.isOwnThread()) {
        m_manager.openDataBase();
        m_databaseQueue = m_manager.databaseQueue();
        if (m_databaseQueue)
            createTablesNeeded(m_manager);
    }
    return m_databaseQueue;
}

void DAO::createTablesNeeded(DatabaseManager& manager)
{
    const std::shared_ptr<DatabaseQueue> queue = manager.databaseQueue();
    if (!queue)
        return;
    // On the writer: a bank still being opened keeps the caller waiting for nothing.
    queue->runInTransactionLater([](SqlConnection& connection, bool&) {
        connection.executeUpdate(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS userinfo (userid INTEGER PRIMARY KEY NOT NULL,username "
            "TEXT NOT NULL,age integer NOT NULL,marray bit(1) NOT NULL)"));
    });
}

Result<> DAO::openBank()
{
    const std::shared_ptr<DatabaseQueue> queue = databaseQueue();
    if (queue && queue->runWithConnection([](SqlConnection&) {}))
        return {};
    return Failure{DatabaseManager::cannotOpenMessage()};
}

void DAO::startOpening()
{
    databaseQueue();
}

bool DAO::bankReadable()
{
    const std::shared_ptr<DatabaseQueue> queue = databaseQueue();
    bool readable = false;
    if (queue) {
        queue->runWithConnection([&](SqlConnection& db) {
            std::optional<ResultSet> rows = db.executeQuery(
                QStringLiteral("select count(*) from sqlite_master where type = 'table' and "
                               "lower(name) = 'tque'"));
            if (rows && rows->next()) {
                readable = rows->stringForColumnIndex(0) == u"1";
                return;
            }
            // Another process holding the file's lock beyond the busy timeout
            // says nothing about the bank: only a failed read does.
            readable = db.lastErrorWasBusy();
        });
    }
    return readable;
}

// A type's name is read once per unit of work; the bank cannot change within one.
void DAO::getqueTypeNameByqueTypeId(Question& question, SqlConnection& db, TypeNames& typeNames)
{
    const auto known = typeNames.constFind(question.categoryTypeId);
    if (known != typeNames.cend()) {
        question.queTypeName = *known;
        return;
    }
    std::optional<ResultSet> rows =
        db.executeQuery(QStringLiteral("select queTypeName from tQueType where queTypeId = ? "),
                        {question.categoryTypeId});
    if (!rows)
        return;
    if (rows->next())
        question.queTypeName = rows->stringForColumn(QStringLiteral("queTypeName"));
    typeNames.insert(question.categoryTypeId, question.queTypeName);
}

void DAO::parse(Question& question, SqlConnection& db, TypeNames& typeNames)
{
    std::optional<ResultSet> options = db.executeQuery(
        QStringLiteral("select * from tQueOpt where queId = ? "), {question.medicalId});
    if (!options)
        return;
    getqueTypeNameByqueTypeId(question, db, typeNames);
    QStringList texts;
    while (options->next())
        texts.append(options->stringForColumn(QStringLiteral("optName")) + u'.' +
                     options->stringForColumn(QStringLiteral("optText")));
    question.answerArray = texts;
}

// The questions of one group, in table order, as the group's children. Shared
// stems put the group's text first and the question's own text second.
void DAO::expandGroup(Question& group, SqlConnection& db, bool sharedStem, bool restoreAnswers,
                      TypeNames& typeNames)
{
    group.childQArray.clear();
    std::optional<ResultSet> rows =
        db.executeQuery(sharedStem ? QStringLiteral("select * from tQue where cateListId = ?")
                                   : QStringLiteral("select * from tQue where cateListId = ? "),
                        {group.subCategory});
    if (!rows)
        return;
    while (rows->next()) {
        auto question = std::make_shared<Question>();
        question->categoryTypeId = group.categoryTypeId;
        const QString ownText = rows->stringForColumn(QStringLiteral("queText"));
        if (sharedStem) {
            question->questionText = group.questionText;
            question->subQuestionText = ownText;
        } else {
            question->questionText = ownText;
        }
        question->medicalId = rows->stringForColumn(QStringLiteral("queId"));
        question->subCategory = rows->stringForColumn(QStringLiteral("cateListId"));
        question->answer = rows->stringForColumn(QStringLiteral("answer"));
        question->prompt = rows->stringForColumn(QStringLiteral("prompt"));
        if (restoreAnswers)
            question->currentAnswer =
                QuestionRows::optionalText(*rows, QStringLiteral("userAnswer"));
        parse(*question, db, typeNames);
        group.childQArray.append(question);
    }
}
