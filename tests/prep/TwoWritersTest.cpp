// Two processes of the same user (two windows) answering at once: each logs
// its answers to the one store, turns pages whose verdicts go to the one bank
// and saves chapter positions to the one settings file. Nothing of either is
// lost, though each meets the other's locks all the time.
#include "bank/SqlConnection.h"
#include "prep/UserStore.h"
#include "tests/support/TestBank.h"
#include "workspace/DBPathModel.h"

#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Must equal the helper's count of answers per run, because every total below expects exactly
// twice this.
constexpr int kPerWriter = 100; // as the helper writes

// Writer A answers ids 1 to 100 and writer B answers 101 to 200, so the sets never overlap and
// each total below must reach 200. Each question sits in its own group, 1000 + id.
TEST(TwoWritersTest, EveryAnswerVerdictAndPositionOfBothIsThere)
{
    QTemporaryDir dir;
    const QString bank = dir.filePath(QStringLiteral("MedicalDB.db"));
    TestBank::Builder content;
    content.chapter(1, QStringLiteral("基础")).chapter(2, QStringLiteral("阴阳"), 1);
    for (int id = 1; id <= 2 * kPerWriter; ++id) {
        content.group(1000 + id, 2, 1);
        content.question(id, 1000 + id, QStringLiteral("题%1").arg(id));
    }
    TestBank::write(content.content, bank);
    const QString user = QStringLiteral("candidate");
    const QString store = UserStore::filePath(dir.path(), user);
    // Records zy_zyys as the current subject, the one the helpers log under.
    DBPathModel(user, dir.path()).saveCurrentDBPath(QStringLiteral("zy_zyys"));

    const struct {
        QString tag;
        int firstId;
    } writers[] = {{QStringLiteral("A"), 1}, {QStringLiteral("B"), 1 + kPerWriter}};
    QProcess processes[2];
    // Both processes are started before either is waited on, so they write at the same time.
    for (int i = 0; i < 2; ++i)
        processes[i].start(
            QStringLiteral(ORVANE_TWO_WRITERS_HELPER),
            {bank, store, dir.path(), user, writers[i].tag, QString::number(writers[i].firstId)});
    for (QProcess& process : processes) {
        // Waits up to 300000 ms, five minutes, for each process.
        ASSERT_TRUE(process.waitForFinished(300000));
        // Puts the helper's stderr into the failure message.
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
    }

    std::unique_ptr<UserStore> opened = UserStore::open(store);
    ASSERT_TRUE(opened);
    // Collects ids in a set, so a duplicated log entry cannot make up for a lost one.
    QSet<QString> logged;
    for (const AnswerRecord& answer : opened->answerLog(QStringLiteral("zy_zyys")))
        logged.insert(answer.questionId);
    int cards = 0;
    // Every helper answer is logged as wrong, so each id should have a review card.
    for (int id = 1; id <= 2 * kPerWriter; ++id)
        cards += opened->reviewCard(QStringLiteral("zy_zyys"), QString::number(id)) ? 1 : 0;
    EXPECT_EQ(logged.size(), 2 * kPerWriter) << "answers in the log";
    EXPECT_EQ(cards, 2 * kPerWriter) << "wrong answers in the review schedule";

    std::unique_ptr<SqlConnection> db = SqlConnection::open(bank, TestBank::passphrase());
    ASSERT_TRUE(db);
    std::optional<ResultSet> marked = db->executeQuery(
        QStringLiteral("select count(*) from tQue where userAnswer = 'A' and userStatus = '1'"));
    ASSERT_TRUE(marked && marked->next());
    EXPECT_EQ(marked->stringForColumnIndex(0).toInt(), 2 * kPerWriter) << "verdicts in the bank";

    // A fresh read of the settings file must find both writers' keys, tag-i mapped to i.
    DBPathModel settings(user, dir.path());
    int positions = 0;
    for (const auto& writer : writers) {
        for (int i = 0; i < kPerWriter; ++i)
            positions += settings.categoryRecordId(
                             QStringLiteral("%1-%2").arg(writer.tag).arg(i)) == QString::number(i)
                             ? 1
                             : 0;
    }
    EXPECT_EQ(positions, 2 * kPerWriter) << "chapter positions in the settings file";
}

} // namespace
