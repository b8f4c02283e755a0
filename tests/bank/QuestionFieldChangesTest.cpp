/*
 * Checks that a DatabaseManager tells its observers about each committed change to a question's
 * progress (verdict, favourite or note), and about nothing else. SetUp writes a small test bank in
 * the parameterised layout, opens it, and installs an observer factory. Each observer it makes
 * appends every reported batch to m_heard. heard() empties that list, so each check sees only what
 * happened since the previous call. The tests write through DAO, compare what was heard, and read
 * single tQue columns with column(). They cover unchanged writes, shared-stem groups, rollbacks,
 * syncs from elsewhere, a switched bank and a reopened bank.
 */
#include "bank/QuestionFieldChanges.h"
#include "bank/DAO.h"
#include "tests/support/TestBank.h"

#include <gtest/gtest.h>

#include <mutex>

namespace {

using Field = QuestionFieldChange::Field;

// A manager whose bank reports every progress change it commits.
class QuestionFieldChangesTest : public ::testing::TestWithParam<TestBank::Flavour> {
protected:
    void SetUp() override
    {
        // The bank file lives in a QTemporaryDir, so every test starts from a freshly written copy
        // that is removed with the fixture.
        m_path = m_dir.filePath(QStringLiteral("MedicalDB.db"));
        TestBank::write(TestBank::small(), m_path, GetParam().layout);
        // The manager takes a callable that yields the bank path; here it always yields m_path,
        // captured by value.
        m_manager = std::make_unique<DatabaseManager>([path = m_path] { return path; },
                                                      TestBank::passphrase());
        // The manager is given a factory, not an observer. Each observer it produces appends under
        // m_mutex, the same lock heard() takes, so a read of m_heard never overlaps a write to it.
        m_manager->setQuestionFieldObservers([this] {
            return [this](const QList<QuestionFieldChange>& changes) {
                std::lock_guard lock(m_mutex);
                m_heard.append(changes);
            };
        });
        ASSERT_TRUE(m_manager->openDataBase());
    }

    QList<QuestionFieldChange> heard()
    {
        std::lock_guard lock(m_mutex);
        // std::exchange returns what was heard and leaves m_heard empty. Tests also call heard()
        // only to discard earlier changes.
        return std::exchange(m_heard, {});
    }

    QuestionPtr question(const QString& id)
    {
        // Searches chapter 2's chapter-practice list, checking each returned question and then any
        // children it holds.
        for (const QuestionPtr& group :
             DAO(*m_manager)
                 .getQWithCategoryId(QStringLiteral("2"), PracticeMode::ChapterPractice)) {
            if (group->medicalId == id)
                return group;
            for (const QuestionPtr& child : group->childQArray) {
                if (child->medicalId == id)
                    return child;
            }
        }
        // An unknown id fails the test but still returns an empty Question, so the caller goes on
        // without a null pointer.
        ADD_FAILURE() << "no question " << id.toStdString();
        return std::make_shared<Question>();
    }

    QString column(const QString& column, const QString& questionId)
    {
        QString value;
        // Reads one column of the tQue row whose queId is questionId. A NULL comes back as
        // "<null>" so it can be told apart from an empty string. A missing row or a failed query
        // leaves an empty QString.
        m_manager->databaseQueue()->runWithConnection([&](SqlConnection& db) {
            std::optional<ResultSet> rows = db.executeQuery(
                QStringLiteral("select %1 from tQue where queId = ?").arg(column), {questionId});
            if (rows && rows->next())
                value = rows->columnIsNull(column) ? QStringLiteral("<null>")
                                                   : rows->stringForColumnIndex(0);
        });
        return value;
    }

    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<DatabaseManager> m_manager;
    std::mutex m_mutex;
    QList<QuestionFieldChange> m_heard;
};

// Three writes to question 100 each yield exactly one change, in the order written. The verdict
// stored with right=false arrives as status "1" with answer B. The favourite arrives as "1", and
// the note arrives with its text.
TEST_P(QuestionFieldChangesTest, EveryWriteOfTheCandidateIsHeardOnceInOrder)
{
    DAO dao(*m_manager);
    ASSERT_TRUE(dao.storeVerdicts({{QStringLiteral("100"), QStringLiteral("B"), false}}));
    QuestionPtr single = question(QStringLiteral("100"));
    single->isCollect = true;
    ASSERT_TRUE(dao.collect(single));
    single->noteStr = QStringLiteral("阴阳互根，易混");
    ASSERT_TRUE(dao.note(single));

    // Each change holds the question id, the field, the new value and, for verdicts only, the
    // answer.
    const QList<QuestionFieldChange> expected{
        {QStringLiteral("100"), Field::Verdict, QStringLiteral("1"), QStringLiteral("B")},
        {QStringLiteral("100"), Field::Favourite, QStringLiteral("1"), std::nullopt},
        {QStringLiteral("100"), Field::Note, QStringLiteral("阴阳互根，易混"), std::nullopt},
    };
    EXPECT_EQ(heard(), expected);
}

// Once the first verdict has been heard, none of these repeats alters the row. They are the same
// answer again, a glance with Leave, and a glance with Mark on a row that already holds a verdict.
// So nothing more may be heard.
TEST_P(QuestionFieldChangesTest, AWriteThatChangesNothingIsNotAChange)
{
    DAO dao(*m_manager);
    ASSERT_TRUE(dao.storeVerdicts({{QStringLiteral("100"), QStringLiteral("A"), true}}));
    ASSERT_EQ(heard().size(), 1);

    // The same answer again, and a glance that leaves the row as it is.
    ASSERT_TRUE(dao.storeVerdicts({{QStringLiteral("100"), QStringLiteral("A"), true}}));
    ASSERT_TRUE(
        dao.storeVerdicts({{QStringLiteral("100"), std::nullopt, false}}, DAO::Unanswered::Leave));
    // Unmarked without an answer marks only a row that holds no verdict yet.
    ASSERT_TRUE(dao.storeVerdicts({{QStringLiteral("100"), std::nullopt, false}}));
    EXPECT_TRUE(heard().isEmpty());
}

// A group record with no id of its own and three children yields one Favourite change per child,
// in child order.
TEST_P(QuestionFieldChangesTest, AShareStemGroupIsHeardPerQuestion)
{
    DAO dao(*m_manager);
    auto group = std::make_shared<Question>();
    for (const char* id : {"101", "102", "103"}) {
        auto child = std::make_shared<Question>();
        child->medicalId = QString::fromLatin1(id);
        group->childQArray.append(child);
    }
    group->isCollect = true;
    ASSERT_TRUE(dao.collect(group));

    QStringList ids;
    for (const QuestionFieldChange& change : heard()) {
        EXPECT_EQ(change.field, Field::Favourite);
        ids << change.questionId;
    }
    EXPECT_EQ(ids,
              (QStringList{QStringLiteral("101"), QStringLiteral("102"), QStringLiteral("103")}));
}

TEST_P(QuestionFieldChangesTest, ARolledBackWriteIsNeverHeard)
{
    // Writes directly inside a transaction and asks for rollback. The update must reach neither
    // the observers nor the row.
    m_manager->databaseQueue()->runInTransaction([](SqlConnection& db, bool& rollback) {
        db.executeUpdate(QStringLiteral("update tQue set userNote = 'x' where queId = ?"),
                         {QStringLiteral("100")});
        rollback = true;
    });
    EXPECT_TRUE(heard().isEmpty());
    EXPECT_EQ(column(QStringLiteral("userNote"), QStringLiteral("100")), QStringLiteral("<null>"));
}

TEST_P(QuestionFieldChangesTest, ChangesFromElsewhereAreWrittenButNotHeardAsOurOwn)
{
    const QList<QuestionFieldChange> remote{
        {QStringLiteral("100"), Field::Verdict, QStringLiteral("2"), QStringLiteral("A")},
        {QStringLiteral("102"), Field::Favourite, QStringLiteral("1"), std::nullopt},
        {QStringLiteral("103"), Field::Note, QStringLiteral(""), std::nullopt},
        {QStringLiteral("103"), Field::Favourite, std::nullopt, std::nullopt},
        // A question this bank does not have is skipped, not refused.
        {QStringLiteral("999"), Field::Note, QStringLiteral("别处的题"), std::nullopt},
    };
    // What the decision is told: the notes held before anything is written,
    // none for a question without one or one the bank lacks.
    ASSERT_TRUE(DAO(*m_manager).note([&] {
        // Gives 103 a local note first, so the decision callback has a held note to be shown.
        QuestionPtr noted = question(QStringLiteral("103"));
        noted->noteStr = QStringLiteral("本机的笔记");
        return noted;
    }()));
    // Drains the local note's change so that the later isEmpty check covers only the applied
    // remote changes.
    heard();
    bool settled = false;
    QHash<QString, QString> notesSeen;
    ASSERT_TRUE(DAO(*m_manager)
                    .applyFromElsewhere(
                        m_path,
                        {QStringLiteral("103"), QStringLiteral("100"), QStringLiteral("999")},
                        [&](const QHash<QString, QString>& notesHeld) {
                            notesSeen = notesHeld;
                            return remote;
                        },
                        [&]() -> Result<> {
                            settled = true;
                            return {};
                        }));
    // Only 103 appears in notesHeld: 100 holds no note, and 999 is not in the bank.
    EXPECT_EQ(notesSeen,
              (QHash<QString, QString>{{QStringLiteral("103"), QStringLiteral("本机的笔记")}}));
    EXPECT_TRUE(settled);
    EXPECT_TRUE(heard().isEmpty());

    // The remote changes are stored even though none were heard. A nullopt value stores NULL, as
    // userFav of 103 shows, while the empty note stays an empty string.
    EXPECT_EQ(column(QStringLiteral("userStatus"), QStringLiteral("100")), QStringLiteral("2"));
    EXPECT_EQ(column(QStringLiteral("userAnswer"), QStringLiteral("100")), QStringLiteral("A"));
    EXPECT_EQ(column(QStringLiteral("userFav"), QStringLiteral("102")), QStringLiteral("1"));
    EXPECT_EQ(column(QStringLiteral("userNote"), QStringLiteral("103")), QStringLiteral(""));
    EXPECT_EQ(column(QStringLiteral("userFav"), QStringLiteral("103")), QStringLiteral("<null>"));

    // The candidate's own next write is heard as before.
    ASSERT_TRUE(
        DAO(*m_manager).storeVerdicts({{QStringLiteral("100"), QStringLiteral("C"), false}}));
    // After the sync, the manager's own next write is reported again.
    EXPECT_EQ(heard().size(), 1);
}

// A sync decided for one subject's bank touches no other: the open bank
// changed under it (the candidate chose another subject).
TEST_P(QuestionFieldChangesTest, ChangesForAnotherBankAreNeitherReadNorWritten)
{
    // other names a bank that is not the open one. heldProgress has nothing for it, and
    // applyFromElsewhere returns an error without calling the decision callback or writing
    // anything.
    const QString other = m_dir.filePath(QStringLiteral("another/MedicalDB.db"));
    EXPECT_FALSE(DAO(*m_manager).heldProgress(other).has_value());
    bool decided = false;
    const Result<> written =
        DAO(*m_manager)
            .applyFromElsewhere(
                other, {QStringLiteral("100")},
                [&](const QHash<QString, QString>&) {
                    decided = true;
                    return QList<QuestionFieldChange>{{QStringLiteral("100"), Field::Note,
                                                       QStringLiteral("别的科目"), std::nullopt}};
                },
                [] { return Result<>(); });
    EXPECT_EQ(written.message(), QStringLiteral("科目已切换，这次没有同步"));
    EXPECT_FALSE(decided);
    EXPECT_EQ(column(QStringLiteral("userNote"), QStringLiteral("100")), QStringLiteral("<null>"));
    // The open bank's progress can still be read afterwards.
    EXPECT_TRUE(DAO(*m_manager).heldProgress(m_path).has_value());
}

TEST_P(QuestionFieldChangesTest, ABankOpenedAgainIsStillWatched)
{
    // The first open derives the key on a thread of its own; a later one reuses it.
    m_manager->closeDataBase();
    // The verdict below is written only after the reopen, so hearing it shows the observers
    // survive closeDataBase and openDataBase.
    ASSERT_TRUE(m_manager->openDataBase());
    ASSERT_TRUE(
        DAO(*m_manager).storeVerdicts({{QStringLiteral("102"), QStringLiteral("B"), true}}));
    EXPECT_EQ(heard(), (QList<QuestionFieldChange>{{QStringLiteral("102"), Field::Verdict,
                                                    QStringLiteral("2"), QStringLiteral("B")}}));
}

// Every test runs once per flavour from TestBank::flavours(), named by flavourName;
// GetParam().layout chooses how the bank file is written.
INSTANTIATE_TEST_SUITE_P(Flavours, QuestionFieldChangesTest,
                         ::testing::ValuesIn(TestBank::flavours()), TestBank::flavourName);

} // namespace
