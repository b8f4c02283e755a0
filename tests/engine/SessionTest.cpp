/*
 * Tests that a Session, built on Documents and Caches folders inside a temporary directory, closes
 * its bank and store for good on end(), keeps an account's progress and settings outside Caches,
 * keeps users apart, and gives each run from makeRun its own state. The fixture signs users in,
 * installs a small two-chapter bank at the session's installed path, reads single values through
 * the session's own database manager, and loads a run by waiting for its over signal. Tests end
 * one session before signing in again, so the next session sees only what the last one left on
 * disk.
 */
#include "session/Session.h"
#include "bank/DAO.h"
#include "tests/support/TestBank.h"
#include "workspace/Configuration.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Sessions on the folders of one device, made in a temporary folder.
class SessionTest : public ::testing::Test {
protected:
    // Every call builds a fresh Session on the same two folders, so signing in after end() sees
    // what an earlier session left behind; the last device field is passed as nullptr.
    std::unique_ptr<Session> signIn(const QString& user)
    {
        return std::make_unique<Session>(
            user, Session::Device{m_dir.filePath(QStringLiteral("Documents")),
                                  m_dir.filePath(QStringLiteral("Caches")),
                                  Configuration::bankPassphrase(), nullptr});
    }
    // Makes folder the user's current subject, its bank two chapters of questions.
    static void installBank(Session& session, const QString& folder)
    {
        session.dbModel().saveCurrentDBPath(folder);
        // Chapter 1 holds group 10 with questions 1 to 4, and chapter 2 holds group 20 with
        // questions 11 to 13; the run test relies on chapter 1 having four questions.
        TestBank::Builder bank;
        bank.chapter(1, QStringLiteral("阴阳")).group(10, 1, 1);
        for (int id = 1; id <= 4; ++id)
            bank.question(id, 10, QStringLiteral("阴阳%1").arg(id));
        bank.chapter(2, QStringLiteral("五行")).group(20, 2, 1);
        for (int id = 11; id <= 13; ++id)
            bank.question(id, 20, QStringLiteral("五行%1").arg(id));
        // A fresh temporary directory has no folder for the bank yet, so the parent path is
        // created before the write.
        QDir().mkpath(QFileInfo(session.installedDBPath()).absolutePath());
        TestBank::write(bank.content, session.installedDBPath());
    }
    // The value of the first column of the first row, on the session's own bank.
    static QString bankValue(Session& session, const QString& sql)
    {
        // The bank is opened through a DAO before the query runs on the manager's queue; the tests
        // also pass update statements here and ignore what comes back.
        DAO(session.databaseManager()).openBank();
        // Returned as is when the query fails or yields no row, so a missing result never looks
        // like an empty string.
        QString value = QStringLiteral("<unreadable>");
        session.databaseManager().databaseQueue()->runWithConnection([&](SqlConnection& db) {
            std::optional<ResultSet> rows = db.executeQuery(sql);
            if (rows && rows->next())
                value = rows->stringForColumnIndex(0);
        });
        return value;
    }
    // Mode and chapter are set before the first question is requested, then the helper waits up to
    // ten seconds for over.
    static void load(ExamModel& run, PracticeMode mode, const QString& chapter)
    {
        run.setQuestionModel(mode);
        run.setCategortID(chapter);
        // The spy must exist before getQuestion is called, because it records only emissions made
        // after it is created.
        QSignalSpy over(&run, &ExamModel::over);
        run.getQuestion(1);
        // A failed ASSERT here leaves only this helper, so the calling test carries on after a
        // timeout.
        ASSERT_TRUE(over.wait(10000));
    }

    QTemporaryDir m_dir;
};

TEST_F(SessionTest, SigningOutClosesTheBankAndTheStoreForGood)
{
    std::unique_ptr<Session> session = signIn(QStringLiteral("alice"));
    installBank(*session, QStringLiteral("zy_a"));
    // Two chapters were installed, so the open bank reports two categories.
    EXPECT_EQ(DAO(session->databaseManager()).getAllCategory().size(), 2);
    EXPECT_TRUE(session->databaseManager().isDatabaseOpened());
    // The weak_ptr watches the store without owning it, so its expiry after end() shows no owner
    // is left.
    std::weak_ptr<UserStore> store = session->store();
    ASSERT_FALSE(store.expired());

    session->end();
    EXPECT_TRUE(session->isEnded());
    EXPECT_FALSE(session->databaseManager().isDatabaseOpened());
    EXPECT_TRUE(store.expired()) << "the store's file is closed";
    EXPECT_FALSE(session->store()) << "an ended session opens no store";
    // After end() the DAO gets an empty list rather than reopening the bank, and the manager stays
    // closed.
    EXPECT_TRUE(DAO(session->databaseManager()).getAllCategory().isEmpty()) << "nor its bank again";
    EXPECT_FALSE(session->databaseManager().isDatabaseOpened());
}

TEST_F(SessionTest, ClearingTheCachesFolderLosesNoProgress)
{
    // Lists each question with saved progress as queId, a colon, then status, star and note run
    // together, nulls read as empty, joined by spaces: question 1 with status 2 reads 1:2 and
    // question 12 starred with a note reads 12:1记.
    const QString progress = QStringLiteral(
        "select group_concat(queId || ':' || ifnull(userStatus, '') || ifnull(userFav, '') || "
        "ifnull(userNote, ''), ' ') from tQue where userStatus is not null or userFav is not "
        "null or userNote is not null");
    std::unique_ptr<Session> alice = signIn(QStringLiteral("alice"));
    installBank(*alice, QStringLiteral("zy_a"));
    bankValue(*alice, QStringLiteral("update tQue set userStatus = '2' where queId = 1"));
    bankValue(*alice,
              QStringLiteral("update tQue set userFav = '1', userNote = '记' where queId = 12"));
    ASSERT_TRUE(alice->store()->setExamDate(QStringLiteral("zy_a"), QDate(2027, 8, 20)));
    alice->end();

    // Removing Caches deletes the installed bank; the checks below show the copy, the progress and
    // the exam date survive elsewhere.
    ASSERT_TRUE(QDir(m_dir.filePath(QStringLiteral("Caches"))).removeRecursively());
    alice = signIn(QStringLiteral("alice"));
    EXPECT_TRUE(alice->hasDB()) << "the account's own copy is still there to practise on";
    EXPECT_EQ(bankValue(*alice, progress), u"1:2 12:1记");
    EXPECT_EQ(alice->store()->examDate(QStringLiteral("zy_a")), QDate(2027, 8, 20));
    alice->end();

    // Downloaded again, the bank still brings the account's progress.
    alice = signIn(QStringLiteral("alice"));
    // A freshly written bank carries no progress of its own, so the expected string can only come
    // from the account's saved progress.
    installBank(*alice, QStringLiteral("zy_a"));
    EXPECT_EQ(bankValue(*alice, progress), u"1:2 12:1记");
}

TEST_F(SessionTest, AnotherUserGetsTheirOwnSettingsAndStore)
{
    std::unique_ptr<Session> alice = signIn(QStringLiteral("alice"));
    installBank(*alice, QStringLiteral("zy_a"));
    ASSERT_TRUE(alice->store());
    ASSERT_TRUE(alice->store()->setExamDate(QStringLiteral("zy_a"), QDate(2027, 8, 20)));
    alice->end();

    std::unique_ptr<Session> bob = signIn(QStringLiteral("bob"));
    EXPECT_EQ(bob->userName(), u"bob");
    // Bob starts with no current path, no DBPath, and a store of his own that has no exam date for
    // alice's subject.
    EXPECT_FALSE(bob->dbModel().currentPath().has_value()) << "no subject of alice's";
    EXPECT_TRUE(bob->DBPath().isEmpty());
    ASSERT_TRUE(bob->store());
    EXPECT_FALSE(bob->store()->examDate(QStringLiteral("zy_a")).has_value());
    bob->end();

    // Signing alice in after bob shows bob's session left her subject and exam date unchanged.
    std::unique_ptr<Session> again = signIn(QStringLiteral("alice"));
    EXPECT_EQ(again->subject(), u"zy_a");
    ASSERT_TRUE(again->store());
    EXPECT_EQ(again->store()->examDate(QStringLiteral("zy_a")), QDate(2027, 8, 20));
}

TEST_F(SessionTest, TwoRunsOfOneSessionNeverChangeEachOther)
{
    std::unique_ptr<Session> session = signIn(QStringLiteral("alice"));
    installBank(*session, QStringLiteral("zy_a"));
    // Both runs come from one session and share its bank, so the test checks that loading and
    // moving one leaves the other's list, index, chapter and mode alone.
    std::unique_ptr<ExamModel> first = session->makeRun();
    std::unique_ptr<ExamModel> second = session->makeRun();
    load(*first, PracticeMode::ChapterPractice, QStringLiteral("1"));
    ASSERT_TRUE(first->getNextQuestion());
    ASSERT_TRUE(first->getNextQuestion());

    load(*second, PracticeMode::ChapterPractice, QStringLiteral("2"));
    ASSERT_TRUE(second->getNextQuestion());
    // Restarting second on an empty ready-made list is the last change first must come through
    // unchanged.
    second->startReadyMadeRun({}, 0);

    // Chapter 1 has four questions, so four here shows second's chapter 2 load did not leak into
    // first.
    EXPECT_EQ(first->questionArray().size(), 4);
    EXPECT_EQ(first->currentIndex(), 2);
    EXPECT_EQ(first->categortID(), u"1");
    EXPECT_EQ(first->questionModel(), PracticeMode::ChapterPractice);
    EXPECT_EQ(first->currentQuestion()->medicalId, u"2");
    EXPECT_FALSE(first->isLoading());
}

} // namespace
