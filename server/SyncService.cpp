/*
 * Serves the three sync routes for a signed-in account. The two change handlers first call
 * authenticate, which turns the bearer token into an account and charges that account's rate
 * limiter, and send back its refusal when either step fails. changes pages through the progress
 * store by cursor, receive checks a batch with ChangeBatch and appends it whole, and signOut
 * revokes the token. Store failures become 503 so the client tries again later, and a lost session
 * becomes 401 with a Bearer challenge.
 */
#include "server/SyncService.h"

#include "server/ChangeBatch.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

ServiceReply unauthorized()
{
    ServiceReply reply = ServiceReply::text(401, QStringLiteral("登录已失效，请重新登录"));
    // The Bearer challenge tells the client that the route expects an "Authorization: Bearer"
    // token.
    reply.headers.emplace_back("WWW-Authenticate", "Bearer");
    return reply;
}

ServiceReply badRequest(const QString& why)
{
    return ServiceReply::text(400, why);
}

ServiceReply storeFailed()
{
    return ServiceReply::text(503, QStringLiteral("同步服务暂时不可用，请稍后再试"));
}

// The stored value is compact JSON text: it goes back out as the value itself.
QJsonValue valueOf(const QByteArray& json)
{
    // Wrapping the text in brackets lets any JSON value parse, a bare string or number included,
    // since QJsonDocument accepts only an array or object at the top: stored "a" becomes ["a"] and
    // goes out as "a".
    const QJsonDocument wrapped = QJsonDocument::fromJson("[" + json + "]");
    // Text that does not parse goes out as a JSON null value.
    return wrapped.isArray() ? wrapped.array().first() : QJsonValue();
}

QJsonObject toJson(const StoredChange& stored)
{
    const ProgressChange& change = stored.change;
    return QJsonObject{{QStringLiteral("seq"), stored.seq},
                       {QStringLiteral("id"), change.id},
                       {QStringLiteral("device"), change.device},
                       {QStringLiteral("counter"), change.counter},
                       {QStringLiteral("time"), change.time},
                       {QStringLiteral("kind"), change.kind},
                       {QStringLiteral("key"), change.key},
                       {QStringLiteral("value"), valueOf(change.value)}};
}

} // namespace

SyncService::SyncService(SessionTokens& sessions, ProgressStore& store, Options options)
    : m_sessions(sessions), m_store(store), m_requests(options.requests)
{
}

void SyncService::install(HttpServer::Routes& routes)
{
    // The GET route reads no body; the change POST takes up to kMaxBatchBytes (1 MiB), and
    // sign-out takes none.
    routes.add("/sync/v1/changes", HttpServer::Work::Blocking,
               [this](const ServiceRequest& request) { return changes(request); });
    routes.addPost("/sync/v1/changes", HttpServer::Work::Blocking, kMaxBatchBytes,
                   [this](const ServiceRequest& request) { return receive(request); });
    routes.addPost("/sync/v1/signout", HttpServer::Work::Blocking, 0,
                   [this](const ServiceRequest& request) { return signOut(request); });
}

std::optional<QString> SyncService::authenticate(const ServiceRequest& request,
                                                 std::optional<ServiceReply>& refusal)
{
    const std::optional<QString> account =
        m_sessions.accountFor(SessionTokens::bearerToken(request.header("Authorization")));
    if (!account) {
        refusal = unauthorized();
        return std::nullopt;
    }
    // take returns how long the account must wait, and zero lets the request through; since it
    // runs after the token check, only known accounts are counted.
    if (const std::chrono::seconds wait = m_requests.take(*account, RateLimiter::Clock::now());
        wait.count() > 0) {
        ServiceReply tooMany = ServiceReply::text(
            429, QStringLiteral("同步过于频繁，请%1秒后再试").arg(qint64(wait.count())));
        tooMany.headers.emplace_back("Retry-After", std::to_string(wait.count()));
        refusal = std::move(tooMany);
        return std::nullopt;
    }
    return account;
}

ServiceReply SyncService::changes(const ServiceRequest& request)
{
    std::optional<ServiceReply> refusal;
    const std::optional<QString> account = authenticate(request, refusal);
    // authenticate always fills refusal when it returns no account.
    if (!account)
        return std::move(*refusal);
    const QString subject = request.param(QStringLiteral("subject"));
    if (!ChangeBatch::isSubject(subject))
        return badRequest(QStringLiteral("the subject is missing or malformed"));
    bool sinceOk = true;
    // A missing since means the start, 0; a value that is not a number or is negative is refused.
    const qint64 since = request.hasParam(QStringLiteral("since"))
                             ? request.param(QStringLiteral("since")).toLongLong(&sinceOk)
                             : 0;
    if (!sinceOk || since < 0)
        return badRequest(QStringLiteral("since is not a cursor"));
    bool limitOk = true;
    const int limit = request.hasParam(QStringLiteral("limit"))
                          ? request.param(QStringLiteral("limit")).toInt(&limitOk)
                          : kDefaultPage;
    // Without limit a page holds kDefaultPage (1000); any given value must lie from 1 to kMaxPage
    // (5000).
    if (!limitOk || limit < 1 || limit > kMaxPage)
        return badRequest(QStringLiteral("limit is not from 1 to %1").arg(kMaxPage));

    // One more than asked tells whether more are waiting.
    std::optional<std::vector<StoredChange>> stored =
        m_store.changesSince(*account, subject, since, limit + 1);
    if (!stored)
        return storeFailed();
    // With limit 2 and three rows read, more is true and the third is dropped, so the cursor is
    // the second row's seq and the third comes first on the next request.
    const bool more = stored->size() > std::size_t(limit);
    if (more)
        stored->pop_back();
    QJsonArray list;
    for (const StoredChange& change : *stored)
        list.append(toJson(change));
    // An empty page keeps the client's own cursor, so asking again from it loses nothing.
    const qint64 cursor = stored->empty() ? since : stored->back().seq;
    return ServiceReply::json(QJsonDocument(QJsonObject{{QStringLiteral("changes"), list},
                                                        {QStringLiteral("cursor"), cursor},
                                                        {QStringLiteral("more"), more}})
                                  .toJson(QJsonDocument::Compact));
}

ServiceReply SyncService::receive(const ServiceRequest& request)
{
    std::optional<ServiceReply> refusal;
    const std::optional<QString> account = authenticate(request, refusal);
    if (!account)
        return std::move(*refusal);
    const ChangeBatch batch = ChangeBatch::read(QByteArray::fromStdString(request.body),
                                                QDateTime::currentMSecsSinceEpoch());
    // A batch that fails to read is refused whole, with ChangeBatch's reason as the 400 body.
    if (!batch.error.isEmpty())
        return badRequest(batch.error);
    const std::optional<ProgressStore::Appended> appended =
        m_store.append(*account, batch.subject, batch.changes);
    if (!appended)
        return storeFailed();
    return ServiceReply::json(
        QJsonDocument(QJsonObject{{QStringLiteral("accepted"), appended->accepted},
                                  {QStringLiteral("duplicates"), appended->duplicates}})
            .toJson(QJsonDocument::Compact));
}

ServiceReply SyncService::signOut(const ServiceRequest& request)
{
    // Sign-out neither authenticates nor counts against the rate limit: a token only has to be
    // present, and revoke is called whether it names a session or not.
    const QString token = SessionTokens::bearerToken(request.header("Authorization"));
    if (token.isEmpty())
        return unauthorized();
    // Only a false result from revoke turns into 503; otherwise the answer is 204 with no body.
    if (!m_sessions.revoke(token))
        return storeFailed();
    ServiceReply reply;
    reply.status = 204;
    return reply;
}
