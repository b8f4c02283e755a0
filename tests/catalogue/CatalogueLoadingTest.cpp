#include "catalogue/CategoryViewController.h"
#include "engine/ExamModel.h"
#include "platform/NavigationController.h"
#include "tests/support/ServerProcess.h"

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

QString cachedCatalogue()
{
    return ExamModel::shareModel().dbModel().ksDic().value(QStringLiteral("jsonString")).toString();
}

// Opens the profession list and waits for it to settle with the given service.
CategoryViewController* openWith(const QString& serviceUrl, NavigationController*& stack)
{
    qputenv("ORVANE_CATALOGUE_URL", serviceUrl.toUtf8());
    ExamModel::shareModel().setUserName(QStringLiteral("loader"));
    auto* screen = new CategoryViewController;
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

} // namespace
