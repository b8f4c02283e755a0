#include "catalogue/screens/CategoryViewController.h"
#include "platform/AlertView.h"
#include "platform/NavigationController.h"
#include "platform/Window.h"
#include "server/PublishedCatalogue.h"
#include "tests/support/Screenshot.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/ServiceUser.h"
#include "tests/support/TestSession.h"
#include "tests/support/WindowPoints.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace {

// Answers every request with one canned catalogue reply and counts the paths asked for.
class CannedService : public QObject {
public:
    explicit CannedService(QByteArray body, QByteArray contentType = "application/json")
        : m_body(std::move(body)), m_contentType(std::move(contentType))
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* socket = m_server.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                const QByteArray request = socket->readAll();
                paths.append(QString::fromLatin1(request.split(' ').value(1)));
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: " + m_contentType +
                              "\r\nContent-Length: " + QByteArray::number(m_body.size()) +
                              "\r\nConnection: close\r\n\r\n" + m_body);
                socket->disconnectFromHost();
            });
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    QStringList paths;

private:
    QTcpServer m_server;
    QByteArray m_body;
    QByteArray m_contentType;
};

// The signed-in user whose settings file the screens keep the catalogue in.
std::shared_ptr<Session>& signedIn()
{
    static std::shared_ptr<Session> session;
    return session;
}

QString cachedCatalogue()
{
    return signedIn()->dbModel().ksDic().value(QStringLiteral("jsonString")).toString();
}

// Opens the profession list and waits for it to settle with the given service.
CategoryViewController* openWith(const QString& serviceUrl, NavigationController*& stack)
{
    qputenv("ORVANE_CATALOGUE_URL", serviceUrl.toUtf8());
    signedIn() = testSession(QStringLiteral("loader"));
    auto* screen = new CategoryViewController(signedIn());
    stack = new NavigationController(screen);
    stack->show();
    return screen;
}

TEST(CatalogueLoadingTest, RepliesThatAreNoProfessionListAreCachedAndShowNothing)
{
    const struct {
        QByteArray body;
        QByteArray contentType;
    } rows[] = {{"[]", "application/json"},
                {"<html><body>502 Bad Gateway</body></html>", "text/html; charset=utf-8"},
                {R"({"name": "not an array"})", "application/json"}};
    for (const auto& row : rows) {
        CannedService service(row.body, row.contentType);
        NavigationController* stack = nullptr;
        CategoryViewController* screen = openWith(service.url(), stack);
        ASSERT_TRUE(waitUntil(
            [&] { return service.paths.size() == 2 && !screen->backView()->isVisible(); }));
        waitUntil([] { return false; }, 100);
        EXPECT_EQ(service.paths, (QStringList{QStringLiteral("/mobi/verProgram.php?type=iphone"),
                                              QStringLiteral("/mobi/verData.php?type=iphone")}));
        EXPECT_EQ(cachedCatalogue(), QString::fromUtf8(row.body)) << "cached unchanged";
        EXPECT_TRUE(screen->subjectList().isEmpty());
        EXPECT_FALSE(screen->tableView()->cellAt(0, 0));
        delete stack;
    }
}

TEST(CatalogueLoadingTest, AFailedVersionRequestStopsTheLoadingSilently)
{
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost);
    const QString url = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
    closed.close();
    NavigationController* stack = nullptr;
    CategoryViewController* screen = openWith(url, stack);
    ASSERT_TRUE(waitUntil([&] { return !screen->backView()->isVisible(); }));
    EXPECT_TRUE(screen->subjectList().isEmpty());
    delete stack;
}

// The list with a real catalogue service on a fixed port, which the test
// stops and starts again on the same data, as a phone loses and regains it.
class OfflineCatalogueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_port = freeLocalPort();
        startService();
        ASSERT_TRUE(m_service.back()->isRunning());
        publish("中医", "zhongyi", "zyys");
        publish("中西医结合", "zhongxiyi", "zxyys");
        qputenv("ORVANE_CATALOGUE_URL", m_service.back()->url().toUtf8());
        qputenv("ORVANE_REQUEST_TIMEOUT_MS", "3000");
        signedIn() = testSession(QStringLiteral("offline_reader"));
        m_window.show();
        QApplication::setActiveWindow(&m_window);
    }

    // The first start gets a data folder of its own; later ones serve it again.
    void startService()
    {
        const QString data = m_service.empty() ? QString() : m_service.front()->dataFolder();
        m_service.push_back(std::make_unique<ServerProcess>(
            QStringList{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:%1").arg(m_port)},
            data));
    }

    void publish(const char* profession, const char* icon, const char* dir2)
    {
        QFile archive(m_dir.filePath(QStringLiteral("a.zip")));
        ASSERT_TRUE(archive.open(QIODevice::WriteOnly));
        archive.write("any bytes: the list never opens them");
        archive.close();
        ASSERT_EQ(
            PublishedCatalogue(m_service.front()->dataFolder())
                .publish(archive.fileName(),
                         {QString::fromUtf8(profession), QStringLiteral("全国"),
                          QString::fromLatin1(icon), QStringLiteral("科目"), QStringLiteral("x"),
                          QString::fromLatin1(dir2), QStringLiteral("1")}),
            QString());
    }

    // Opens the profession list over the window and waits until it settled.
    CategoryViewController* open()
    {
        auto* screen = new CategoryViewController(signedIn());
        m_window.setRootViewController(new NavigationController(screen));
        EXPECT_TRUE(waitUntil([screen] { return !screen->backView()->isVisible(); }));
        return screen;
    }

    QStringList professions(const CategoryViewController* screen) const
    {
        QStringList names;
        for (const DoctorPtr& profession : screen->subjectList())
            names.append(profession->doctoeName);
        return names;
    }

    QTemporaryDir m_dir;
    int m_port = 0;
    std::vector<std::unique_ptr<ServerProcess>> m_service;
    Window m_window;
};

TEST_F(OfflineCatalogueTest, WithoutTheServiceTheLastCatalogueIsShownAndRetryFetchesAgain)
{
    CategoryViewController* screen = open();
    ASSERT_EQ(professions(screen),
              (QStringList{QStringLiteral("中医"), QStringLiteral("中西医结合")}));
    EXPECT_FALSE(screen->showsSavedCatalogue());
    EXPECT_FALSE(screen->retryBtn()) << "no notice while the service answers";

    m_service.back()->kill();
    screen = open();
    ASSERT_EQ(professions(screen),
              (QStringList{QStringLiteral("中医"), QStringLiteral("中西医结合")}))
        << "the catalogue received last";
    EXPECT_TRUE(screen->showsSavedCatalogue());
    EXPECT_TRUE(AlertView::visibleAlerts(&m_window).isEmpty()) << "the line says it; no alert";
    ASSERT_TRUE(screen->retryBtn());
    const auto* notice = screen->retryBtn()->parentWidget()->findChild<QLabel*>();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->text(), QStringLiteral("无法连接服务器，显示的是上次获取的科目列表"));
    EXPECT_TRUE(WindowPoints::everyControlReachable(&m_window));
    Screenshot::save(&m_window, QStringLiteral("subjects-saved-offline.png"));

    // Still offline: the saved list stays, and so does the line.
    ASSERT_TRUE(WindowPoints::click(screen->retryBtn()));
    ASSERT_TRUE(waitUntil([screen] { return !screen->backView()->isVisible(); }));
    EXPECT_TRUE(screen->showsSavedCatalogue());
    EXPECT_EQ(screen->subjectList().size(), 2);
    ASSERT_TRUE(screen->retryBtn());

    // Back, with a profession more: 重试 shows the service's list and drops the line.
    startService();
    ASSERT_TRUE(m_service.back()->isRunning());
    publish("中药", "zhongyao", "zyao");
    ASSERT_TRUE(WindowPoints::click(screen->retryBtn()));
    ASSERT_TRUE(waitUntil([screen] { return !screen->showsSavedCatalogue(); }));
    EXPECT_EQ(
        professions(screen),
        (QStringList{QStringLiteral("中医"), QStringLiteral("中西医结合"), QStringLiteral("中药")}))
        << "replaced, not added to";
    EXPECT_FALSE(screen->retryBtn());
    ASSERT_TRUE(screen->tableView()->cellAt(0, 2));
    EXPECT_TRUE(WindowPoints::isTopmost(screen->tableView()->cellAt(0, 0)));
}

TEST_F(OfflineCatalogueTest, ASavedCopyWithoutProfessionsLeavesTheAlert)
{
    signedIn()->dbModel().savejson(QStringLiteral("<html>502</html>"));
    m_service.back()->kill();
    CategoryViewController* screen = open();
    ASSERT_TRUE(waitUntil([this] { return !AlertView::visibleAlerts(&m_window).isEmpty(); }));
    EXPECT_EQ(AlertView::visibleAlerts(&m_window).first()->message(),
              QStringLiteral("无法连接科目服务，请检查网络后重试"));
    EXPECT_FALSE(screen->showsSavedCatalogue());
    EXPECT_TRUE(screen->subjectList().isEmpty());
}

} // namespace
