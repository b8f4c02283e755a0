// The 同步 row in 更多功能, against a real orvane-server on 127.0.0.1.
#include "screens/SyncRow.h"
#include "platform/TableView.h"
#include "screens/SettingView.h"
#include "tests/screens/SignedInHome.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/ServiceUser.h"

#include <QLabel>

namespace {

// Row 6 of the 更多功能 menu; the test both presses it and reads its painted detail.
constexpr int kSyncRow = 6;

class SyncRowTest : public SignedInHome {
protected:
    void SetUp() override
    {
        SignedInHome::SetUp();
        // The fixture's server process must be up before any token is asked for; a valid session
        // token is 64 characters long.
        ASSERT_TRUE(m_server.isRunning());
        m_token = m_server.sessionToken(QStringLiteral("zhao_lei"), QStringLiteral("s3cret-pass"));
        ASSERT_EQ(m_token.size(), 64);
        signInFreshUser();
        // A six-question bank with ids from 1000 becomes the current subject, so the sync has a
        // subject to work on.
        installSubject(bankOf(QStringLiteral("脏腑"), 1000, 6), QStringLiteral("zyys"));
    }

    void giveAccess(const QString& serviceUrl)
    {
        // The access pairs a service URL with a token provider that hands back the stored token at
        // once through done.
        session().syncController().setAccess(
            {serviceUrl,
             [token = m_token](QObject*, std::function<void(QString)> done) { done(token); }});
    }

    // What the row says, as painted.
    QString rowDetail() const
    {
        TableViewCell* cell = home()->settingView()->settingTableView()->cellAt(0, kSyncRow);
        auto* detail = cell ? cell->findChild<QLabel*>(QStringLiteral("rowDetail")) : nullptr;
        return detail ? detail->text() : QString();
    }

    // Waits up to 30 s for the controller to report that no run is in progress.
    bool waitForRun() const
    {
        return QTest::qWaitFor([this] { return !session().syncController().status().running; },
                               30000);
    }

    ServerProcess m_server;
    QString m_token;
};

TEST_F(SyncRowTest, OfflineTheRowSaysWhatWaitsAndAPressSaysWhyThenItSyncs)
{
    // Setting an exam date records one change. That change is the "1条待同步" shown offline and the
    // single item sent once the service answers.
    ASSERT_TRUE(session().store()->setExamDate(session().subject(), QDate(2027, 8, 21)));
    // A free local port has no service listening, so the run ends offline.
    giveAccess(QStringLiteral("http://127.0.0.1:%1").arg(freeLocalPort()));
    ASSERT_TRUE(waitForRun());

    pressMenuRow(kSyncRow);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !alertText().isEmpty(); }, 30000));
    EXPECT_EQ(alertText(),
              QStringLiteral("提示|无法连接同步服务，进度已保存在本机，联网后会自动同步"));
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return rowDetail() == QStringLiteral("离线，1条待同步"); }));
    screenshot(QStringLiteral("sync-offline.png"));
    // Button 0 closes the alert, so the later check that no alert is shown sees only new ones.
    pressAlertButton(0);

    // The service answers: the waiting change goes up and the row says when.
    giveAccess(m_server.url());
    ASSERT_TRUE(waitForRun());
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return rowDetail().startsWith(QStringLiteral("已同步 ")); }));
    // After a successful run nothing waits, and exactly one change was sent.
    EXPECT_EQ(session().store()->syncState(session().subject()).waiting, 0);
    const auto& outcome = session().syncController().status().lastOutcome;
    ASSERT_TRUE(outcome && outcome->synced());
    EXPECT_EQ(outcome->sent, 1);

    // A press syncs again, quietly when it goes through.
    pressMenuRow(kSyncRow);
    ASSERT_TRUE(waitForRun());
    // After a run that goes through, no alert is raised.
    EXPECT_TRUE(alertText().isEmpty());
    screenshot(QStringLiteral("sync-row.png"));
}

TEST(SyncRowDetailTest, SaysTheStateInAFewWords)
{
    using Kind = SyncOutcome::Kind;
    // A fixed "now" keeps the cases off the clock. Ten minutes earlier shows as a time of day,
    // 16:40, while three days earlier shows as a month and day.
    const QDateTime now(QDate(2026, 12, 14), QTime(16, 50));
    struct Case {
        const char* name;
        SyncController::Status status;
        bool access;
        QString expected;
    };
    // Status fields are given in order: running, time of the last sync, count of waiting changes,
    // last outcome. With access false the row reads 未开启 whatever the status holds.
    const Case cases[] = {
        {"no service", {}, false, QStringLiteral("未开启")},
        {"never", {}, true, QStringLiteral("尚未同步")},
        {"running", {true, {}, 3, std::nullopt}, true, QStringLiteral("正在同步…")},
        {"waiting", {false, {}, 3, std::nullopt}, true, QStringLiteral("3条待同步")},
        {"offline",
         {false, {}, 2, SyncOutcome{Kind::Offline, QStringLiteral("x")}},
         true,
         QStringLiteral("离线，2条待同步")},
        {"sign in",
         {false, {}, 0, SyncOutcome{Kind::SignInNeeded, {}}},
         true,
         QStringLiteral("请重新登录后同步")},
        {"refused",
         {false, {}, 0, SyncOutcome{Kind::Refused, {}}},
         true,
         QStringLiteral("同步失败")},
        {"today",
         {false, now.addSecs(-600), 0, SyncOutcome{}},
         true,
         QStringLiteral("已同步 16:40")},
        {"earlier",
         {false, now.addDays(-3), 0, SyncOutcome{}},
         true,
         QStringLiteral("已同步 12月11日")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SyncRow::detail(c.status, c.access, now), c.expected) << c.name;
}

} // namespace
