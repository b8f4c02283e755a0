/*
 * Tests that places which once led nowhere now explain themselves or offer a way on. A failed
 * download offers a retry both when its row is tapped and through a button on the row. The subject
 * list and the update check report that they are offline. A notes list row opens its question. The
 * fixture points the catalogue URL environment variable at a local port that was just closed, so
 * connections are refused. Tests later listen on that same port with a server that never answers,
 * and treat a pending connection as proof that the request was sent again.
 */
#include "tests/screens/SignedInHome.h"

#include "catalogue/DownLoadModel.h"
#include "catalogue/screens/CategoryViewController.h"
#include "catalogue/screens/DownLoadManagerCell.h"
#include "catalogue/screens/DownLoadManagerViewController.h"
#include "engine/ExamModel.h"
#include "platform/ImageButton.h"
#include "platform/NavigationController.h"
#include "platform/Window.h"
#include "presentation/NoteBookListViewController.h"
#include "presentation/QuestionBaseView.h"
#include "presentation/QuestionViewController.h"
#include "screens/QCategoryViewController.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestBank.h"
#include "tests/support/WindowPoints.h"

#include <QSignalSpy>
#include <QTcpServer>

namespace {

// Every place that used to do nothing now says why or offers the way on.
// The catalogue service is out of reach.
class DeadEndsTest : public SignedInHome {
protected:
    void SetUp() override
    {
        // Listening on any free port and then closing it gives a port number with nothing
        // listening on it.
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
        m_closedPort = closed.serverPort();
        closed.close();
        // The previous value is kept so TearDown can put it back.
        m_previousUrl = qgetenv("ORVANE_CATALOGUE_URL");
        qputenv("ORVANE_CATALOGUE_URL", "http://127.0.0.1:" + QByteArray::number(m_closedPort));
        // The variable is set before the base SetUp runs, so the signed-in app it builds already
        // sees the closed port.
        SignedInHome::SetUp();
    }
    void TearDown() override
    {
        // Closes any modal a test left open, such as the subject list, before the base teardown.
        window()->dismissModal();
        qputenv("ORVANE_CATALOGUE_URL", m_previousUrl);
        SignedInHome::TearDown();
    }
    // An empty alert text means no alert is on screen.
    bool alertShown() const { return !alertText().isEmpty(); }

    quint16 m_closedPort = 0;
    QByteArray m_previousUrl;
};

TEST_F(DeadEndsTest, AFailedDownloadOffersToDownloadAgain)
{
    DownLoadModel& downloads = m_signIn->downloads();
    const QString title = QStringLiteral("针灸学（重试）");
    // Entries are found by title, because retrying replaces the failed entry with a new object;
    // the result is null when no entry has that title.
    const auto entryOf = [&]() -> HttpManage* {
        for (HttpManage* entry : downloads.downLoadList()) {
            if (entry->titleStr == title)
                return entry;
        }
        return nullptr;
    };
    downloads.beginDownLoad(QStringLiteral("http://127.0.0.1:%1/zj.zip").arg(m_closedPort),
                            QStringLiteral("retry_zj"), title);
    // A refused connection fails the download quickly; the test waits for the entry's failed flag.
    ASSERT_TRUE(waitUntil([&] { return entryOf() && entryOf()->failed; }));
    HttpManage* failed = entryOf();

    pressMenuRow(5); // 正在下载
    auto* screen = qobject_cast<DownLoadManagerViewController*>(top());
    ASSERT_TRUE(screen);
    // The table row index is the entry's position in the download list.
    const int row = int(downloads.downLoadList().indexOf(failed));
    pressRow(screen->tableView(), 0, row);
    EXPECT_EQ(alertText(), QStringLiteral("提示|%1下载失败，是否重新下载？").arg(title));
    screenshot(QStringLiteral("downloads-failed-row.png"));
    pressAlertButton(0); // 取消
    EXPECT_EQ(entryOf(), failed) << "取消 leaves it as it was";

    QTcpServer silent; // the service is back, and slow
    // Listening again on the formerly closed port stands in for the service coming back, while
    // never answering.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, m_closedPort));
    pressRow(screen->tableView(), 0, row);
    pressAlertButton(1); // 重新下载
    // The entry is looked up again because retrying replaces the failed entry with a new one.
    HttpManage* again = entryOf();
    ASSERT_TRUE(again);
    EXPECT_NE(again, failed);
    EXPECT_FALSE(again->failed);
    // A pending connection on the port shows that the retry actually reached the service.
    EXPECT_TRUE(waitUntil([&] { return silent.hasPendingConnections(); })) << "asked again";
    again->request->cancel();
}

// The way on is on the row itself, not only behind a tap on it.
TEST_F(DeadEndsTest, AFailedDownloadShowsDownloadAgainOnItsRow)
{
    DownLoadModel& downloads = m_signIn->downloads();
    const QString title = QStringLiteral("方剂学（重新下载）");
    downloads.beginDownLoad(QStringLiteral("http://127.0.0.1:%1/fj.zip").arg(m_closedPort),
                            QStringLiteral("again_fj"), title);
    const auto entryOf = [&]() -> HttpManage* {
        for (HttpManage* entry : downloads.downLoadList()) {
            if (entry->titleStr == title)
                return entry;
        }
        return nullptr;
    };
    ASSERT_TRUE(waitUntil([&] { return entryOf() && entryOf()->failed; }));
    HttpManage* failed = entryOf();

    pressMenuRow(5); // 正在下载
    auto* screen = qobject_cast<DownLoadManagerViewController*>(top());
    ASSERT_TRUE(screen);
    auto* row = static_cast<DownLoadManagerCell*>(
        screen->tableView()->cellAt(0, int(downloads.downLoadList().indexOf(failed))));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->byetsLbl()->text(), QStringLiteral("下载失败"));
    ASSERT_TRUE(row->retryBtn()->isVisible());
    EXPECT_EQ(row->retryBtn()->text(), QStringLiteral("重新下载"));
    // Also checks that every control of the window, the new retry button among them, can be
    // reached.
    EXPECT_TRUE(WindowPoints::everyControlReachable(window()));

    QTcpServer silent; // the service is back, and slow
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, m_closedPort));
    press(row->retryBtn());
    EXPECT_TRUE(alertText().isEmpty()) << "the button asks nothing more";
    HttpManage* again = entryOf();
    ASSERT_TRUE(again);
    EXPECT_NE(again, failed);
    EXPECT_FALSE(again->failed);
    EXPECT_TRUE(waitUntil([&] { return silent.hasPendingConnections(); })) << "asked again";
    // The row is looked up again at the new entry's position, and must then hide its retry button.
    row = static_cast<DownLoadManagerCell*>(
        screen->tableView()->cellAt(0, int(downloads.downLoadList().indexOf(again))));
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->retryBtn()->isVisible()) << "the row follows its download again";
    again->request->cancel();
}

TEST_F(DeadEndsTest, TheSubjectListOfflineSaysSoAndRetries)
{
    pressMenuRow(0); // 选择科目
    ASSERT_TRUE(window()->presentedViewController());
    ASSERT_TRUE(qobject_cast<CategoryViewController*>(
        window()->presentedViewController()->topViewController()));
    // The alert appears only once the refused connection is reported, so the test waits for it.
    ASSERT_TRUE(waitUntil([this] { return alertShown(); }));
    EXPECT_EQ(alertText(), QStringLiteral("提示|无法连接科目服务，请检查网络后重试"));
    screenshot(QStringLiteral("subjects-offline.png"));

    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, m_closedPort));
    pressAlertButton(1); // 重试
    EXPECT_TRUE(waitUntil([&] { return silent.hasPendingConnections(); })) << "asked again";
}

TEST_F(DeadEndsTest, CheckingForUpdatesOfflineSaysSo)
{
    pressMenuRow(9); // 检查更新
    // Waits up to 20000 ms for the failed update check to raise its alert.
    ASSERT_TRUE(waitUntil([this] { return alertShown(); }, 20000));
    EXPECT_EQ(alertText(), QStringLiteral("提示|无法连接服务器，暂时不能检查更新，请稍后重试"));
    pressAlertButton(0);
}

TEST_F(DeadEndsTest, ARowOfTheNotesListOpensItsQuestion)
{
    TestBank::Builder bank;
    bank.chapter(1, QStringLiteral("方剂学"))
        .chapter(2, QStringLiteral("解表剂"), 1, 1)
        .group(20, 2, 1);
    for (int id = 1; id <= 4; ++id)
        bank.question(id, 20, QStringLiteral("方剂题%1").arg(id));
    installSubject(bank.content, QStringLiteral("notes_rows"));
    // Notes are written straight into tQue, so two of the four questions, 2 and 4, carry notes.
    exec(QStringLiteral("update tQue set userNote = '麻黄汤' where queId = 2"));
    exec(QStringLiteral("update tQue set userNote = '桂枝汤调和营卫' where queId = 4"));

    pressGrid(HomeFunction::Notes); // 我的笔记
    // The first list from the grid leads to a second chapter list, whose counts load
    // asynchronously before its row can be pressed.
    pressRow(qobject_cast<QCategoryViewController*>(top())->tableView(), 0, 0);
    auto* chapters = qobject_cast<QCategoryViewController*>(top());
    ASSERT_TRUE(chapters);
    ASSERT_TRUE(waitUntil([chapters] { return !chapters->countsLoading(); }));
    pressRow(chapters->tableView(), 0, 0);
    auto* notes = qobject_cast<NoteBookListViewController*>(top());
    ASSERT_TRUE(notes);
    ASSERT_TRUE(waitUntil([notes] { return notes->hasList(); }));
    // Only the two noted questions are listed.
    ASSERT_EQ(notes->noteBookList().size(), 2);
    screenshot(QStringLiteral("notes-list.png"));

    // Row 1 holds the second noted question, queId 4, whose note must come with it.
    pressRow(notes->tableView(), 0, 1);
    auto* practice = qobject_cast<QuestionViewController*>(top());
    ASSERT_TRUE(practice) << "the row opens its question";
    ASSERT_TRUE(waitUntil([practice] { return practice->currentQView() != nullptr; }));
    EXPECT_EQ(practice->currentQView()->myQuestion()->medicalId, u"4");
    EXPECT_EQ(practice->currentQView()->myQuestion()->noteStr, QStringLiteral("桂枝汤调和营卫"));
    EXPECT_TRUE(practice->recordBtn()->isSelected()) << "its note is marked, a tap away";
}

} // namespace
