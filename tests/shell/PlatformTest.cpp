/*
 * Tests for the platform layer: cross-thread notification delivery, HTTP request endings
 * (time-out, cancel and resume, error statuses), table layout with cell reuse, and alert button
 * reporting. Asynchronous outcomes are awaited with waitUntil polling a predicate, usually with a
 * time limit. Network tests either point at a bare local QTcpServer or start a ServerProcess,
 * which is given a file in its data folder when one is needed. Recorder counts each request's
 * finished and failed signals so every test can check exactly one ending.
 */
#include "platform/AlertView.h"
#include "platform/HttpRequest.h"
#include "platform/NotificationCenter.h"
#include "platform/TableView.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/WindowPoints.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(NotificationCenterTest, DeliversOnTheMainThreadAndForgetsDeadObservers)
{
    NotificationCenter& center = NotificationCenter::defaultCenter();
    auto observer = std::make_unique<QObject>();
    QThread* deliveredOn = nullptr;
    int deliveries = 0;
    center.addObserver(observer.get(), QStringLiteral("over"), [&](const Notification&) {
        deliveredOn = QThread::currentThread();
        ++deliveries;
    });
    // Posting from a plain std::thread makes delivery cross threads; the count is then awaited
    // rather than read at once.
    std::thread poster([&] { center.post(QStringLiteral("over")); });
    poster.join();
    ASSERT_TRUE(waitUntil([&] { return deliveries == 1; }));
    EXPECT_EQ(deliveredOn, QCoreApplication::instance()->thread());
    // A different name must not reach this observer, so the count stays at 1.
    center.post(QStringLiteral("other"));
    EXPECT_EQ(deliveries, 1);
    // The observer is destroyed without being removed; later posts of its name must not call it.
    observer.reset();
    center.post(QStringLiteral("over"));
    EXPECT_EQ(deliveries, 1);
}

// Counts how requests end; its owner's lifetime bounds its connections.
class Recorder : public QObject {
public:
    void follow(HttpRequest& request)
    {
        connect(&request, &HttpRequest::finished, this, [this] { ++finished; });
        connect(&request, &HttpRequest::failed, this, [this] { ++failed; });
    }
    // Read by waitUntil predicates; each test expects at most one of each.
    int finished = 0;
    int failed = 0;
};

TEST(HttpRequestTest, TimeOutFailsAndAGoneOwnerHearsNothing)
{
    // It accepts connections but never answers, so only the 300 ms time-out can end the request.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/x").arg(silent.serverPort()));

    Recorder recorder;
    HttpRequest timed(url);
    timed.setTimeout(300);
    recorder.follow(timed);
    timed.startAsynchronous();
    ASSERT_TRUE(waitUntil([&] { return recorder.failed == 1; }, 5000));

    int heard = 0;
    HttpRequest quiet(url);
    quiet.setTimeout(300);
    {
        // The owner is gone long before the 300 ms time-out, so its connection is dropped while
        // the request still runs to its end.
        QObject owner;
        QObject::connect(&quiet, &HttpRequest::failed, &owner, [&heard] { ++heard; });
        quiet.startAsynchronous();
    }
    EXPECT_TRUE(waitUntil([&] { return quiet.isFinished(); }, 5000));
    EXPECT_EQ(heard, 0) << "the owner had gone before the time-out";
}

TEST(HttpRequestTest, CancelReportsFailureAndClosesThePartForAResume)
{
    // Throttled to 50000 bytes per second, 100000 bytes take about two seconds, which leaves time
    // to cancel mid-download.
    ServerProcess server({QStringLiteral("--bytes-per-second"), QStringLiteral("50000")});
    ASSERT_TRUE(server.isRunning());
    QDir(server.dataFolder()).mkpath(QStringLiteral("banks"));
    QFile archive(QDir(server.dataFolder()).filePath(QStringLiteral("banks/big.zip")));
    ASSERT_TRUE(archive.open(QIODevice::WriteOnly));
    archive.write(QByteArray(100000, 'z'));
    archive.close();
    QTemporaryDir dir;
    const QString destination = dir.filePath(QStringLiteral("MedicalDB.zip"));
    HttpRequest request(QUrl(server.url() + QStringLiteral("/banks/big.zip")));
    request.setDownloadDestinationPath(destination);
    request.setAllowResumeForFileDownloads(true);
    Recorder recorder;
    recorder.follow(request);
    request.startAsynchronous();
    // Waiting for the first bytes ensures the .part file has something to keep.
    ASSERT_TRUE(waitUntil([&] { return request.bytesReceived() > 0; }));
    // The failure is checked straight after cancel, with no waiting.
    request.cancel();
    EXPECT_EQ(recorder.failed, 1) << "cancelling reports the failure";
    EXPECT_TRUE(request.wasCancelled());
    const qint64 kept = QFileInfo(destination + QStringLiteral(".part")).size();
    EXPECT_GT(kept, 0);

    // A restart asks for the rest and ends with the whole file in place.
    request.startAsynchronous();
    ASSERT_TRUE(waitUntil([&] { return recorder.finished == 1; }, 60000));
    // 206 (Partial Content) shows the restart asked only for the rest of the file.
    EXPECT_EQ(request.responseStatusCode(), 206);
    EXPECT_EQ(QFileInfo(destination).size(), request.bytesExpected());
}

TEST(HttpRequestTest, AnyHttpAnswerCountsAsFinished)
{
    ServerProcess server;
    ASSERT_TRUE(server.isRunning());
    Recorder recorder;
    HttpRequest request(QUrl(server.url() + QStringLiteral("/no/such/page")));
    recorder.follow(request);
    request.startAsynchronous();
    // Waiting for either signal makes a failure show up as a wrong count rather than a time-out.
    ASSERT_TRUE(waitUntil([&] { return recorder.failed + recorder.finished == 1; }));
    EXPECT_EQ(recorder.finished, 1);
    EXPECT_EQ(request.responseStatusCode(), 404);
    EXPECT_EQ(request.responseData(), "not found");
}

class Rows : public TableViewDataSource {
public:
    int numberOfSections(TableView*) override { return 2; }
    // Three rows then one: four cells in all, so made is 4 after the first reload.
    int numberOfRows(TableView*, int section) override { return section == 0 ? 3 : 1; }
    TableViewCell* cellForRow(TableView* table, int, int) override
    {
        TableViewCell* cell = table->dequeueReusableCell(QStringLiteral("row"));
        if (!cell) {
            cell = new TableViewCell(QStringLiteral("row"));
            ++made;
        }
        return cell;
    }
    int heightForRow(TableView*, int, int) override { return 64; }
    qreal heightForHeader(TableView*, int) override { return 20; }
    void didSelectRow(TableView*, int section, int row) override { selected = {section, row}; }
    int made = 0;
    std::pair<int, int> selected{-1, -1};
};

TEST(TableViewTest, LaysOutSectionsReusesCellsAndReportsTaps)
{
    Rows rows;
    TableView table(TableView::Style::Grouped);
    table.resize(320, 500);
    table.setDataSource(&rows);
    table.show();
    table.reloadData();
    EXPECT_EQ(rows.made, 4);
    // Each section starts with a 20-point header, so section 1 row 0 sits at 20 + 3 × 64 + 20 =
    // 232.
    EXPECT_EQ(table.cellAt(0, 0)->geometry(), QRect(0, 20, 320, 64));
    EXPECT_EQ(table.cellAt(1, 0)->geometry(), QRect(0, 20 + 3 * 64 + 20, 320, 64));
    // A second reload must take all four cells back from the reuse pool instead of making new
    // ones.
    table.reloadData();
    EXPECT_EQ(rows.made, 4) << "cells come back from the reuse pool";
    ASSERT_TRUE(WindowPoints::click(table.cellAt(0, 2)));
    EXPECT_EQ(rows.selected, std::make_pair(0, 2));
}

TEST(AlertViewTest, TellsThePressedButton)
{
    QWidget window;
    window.resize(320, 568);
    window.show();
    auto* alert = new AlertView(QStringLiteral("提示"), QStringLiteral("保存成功"),
                                {QStringLiteral("取消"), QStringLiteral("确定")});
    int clicked = -1;
    int dismissed = -1;
    alert->onClicked([&](int index) { clicked = index; });
    alert->onDismissed([&](int index) { dismissed = index; });
    alert->show(&window);
    ASSERT_EQ(AlertView::visibleAlerts(&window).size(), 1);
    // The alert covers the whole window it was shown on.
    EXPECT_EQ(alert->geometry(), window.rect());
    // Index 1 is the second title; both the click and dismiss callbacks receive that index.
    ASSERT_TRUE(WindowPoints::click(alert->button(1)));
    EXPECT_EQ(clicked, 1);
    EXPECT_EQ(dismissed, 1);
    EXPECT_TRUE(AlertView::visibleAlerts(&window).isEmpty());
}

} // namespace
