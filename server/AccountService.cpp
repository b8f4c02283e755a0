#include "server/AccountService.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <httplib.h>

namespace {

const char kJson[] = "application/json; charset=utf-8";
const char kText[] = "text/plain; charset=utf-8";

const QRegularExpression kAccountName(QStringLiteral("^[0-9a-zA-Z_]{1,32}$"));
const QRegularExpression kDigest(QStringLiteral("^[0-9a-f]{32}$"));
constexpr qsizetype kMaxFieldLength = 64;

QString param(const httplib::Request& request, const char* name)
{
    return QString::fromStdString(request.get_param_value(name));
}

void refuse(httplib::Response& response, int status, const QString& message)
{
    response.status = status;
    response.set_content(message.toStdString(), kText);
}

} // namespace

AccountService::AccountService(AccountStore& store) : m_store(store) {}

void AccountService::install(httplib::Server& server)
{
    server.Get("/mobile/register.php", [this](const httplib::Request& request,
                                              httplib::Response& response) {
        const QString command = param(request, "command");
        if (!request.has_param("account") || !request.has_param("md5")) {
            refuse(response, 400, QStringLiteral("缺少参数"));
            return;
        }
        const QString account = param(request, "account");
        const QString digest = param(request, "md5");

        if (command == u"login") {
            QJsonArray reply;
            if (m_store.checkPassword(account, digest))
                reply.append(QJsonObject{{QStringLiteral("Account"), account},
                                         {QStringLiteral("md5"), digest}});
            response.set_content(QJsonDocument(reply).toJson(QJsonDocument::Compact).toStdString(),
                                 kJson);
            return;
        }
        if (command != u"register") {
            refuse(response, 400, QStringLiteral("未知的命令"));
            return;
        }

        const QString name = param(request, "name");
        const QString phone = param(request, "phone");
        const QString qq = param(request, "qq");
        if (!kAccountName.match(account).hasMatch()) {
            response.set_content(QStringLiteral("用户名只能是数字字母下划线").toStdString(), kText);
            return;
        }
        if (!kDigest.match(digest).hasMatch()) {
            response.set_content(QStringLiteral("密码格式不正确").toStdString(), kText);
            return;
        }
        if (name.size() > kMaxFieldLength || phone.size() > kMaxFieldLength ||
            qq.size() > kMaxFieldLength) {
            response.set_content(QStringLiteral("填写的信息过长").toStdString(), kText);
            return;
        }
        switch (m_store.registerAccount(account, digest, name, phone, qq)) {
        case AccountStore::RegisterResult::Registered: response.set_content("true", kText); break;
        case AccountStore::RegisterResult::Taken:
            response.set_content(QStringLiteral("该用户名已被注册").toStdString(), kText);
            break;
        case AccountStore::RegisterResult::Failed:
            refuse(response, 500, QStringLiteral("服务器内部错误，请稍后再试"));
            break;
        }
    });
}
