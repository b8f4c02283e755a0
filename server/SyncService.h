#pragma once

#include "server/HttpServer.h"
#include "server/ProgressStore.h"
#include "server/RateLimiter.h"
#include "server/ServiceMessages.h"
#include "server/SessionTokens.h"

#include <QString>

#include <optional>

// A candidate's progress across devices. Every request names its session
// with "Authorization: Bearer <token>" (a password digest is never taken
// here) and reaches only that session's account:
// - GET /sync/v1/changes?subject=S&since=CURSOR[&limit=N]: the account's
//   changes to S after the cursor, oldest first, with the cursor to ask
//   from next and whether more are waiting;
// - POST /sync/v1/changes: a batch (ChangeBatch), stored whole and once,
//   answered with how many changes were new and how many came before;
// - POST /sync/v1/signout: the session ends (204, known or not).
// Requests are rate-limited per account; 401 asks for a new sign-in.
class SyncService {
public:
    struct Options {
        RateLimiter::Rate requests{120, std::chrono::milliseconds(250)};
    };
    static constexpr std::size_t kMaxBatchBytes = 1024 * 1024;
    static constexpr int kDefaultPage = 1000;
    static constexpr int kMaxPage = 5000;

    SyncService(SessionTokens& sessions, ProgressStore& store, Options options);
    // On the worker pool: every request reads or writes the stores.
    void install(HttpServer::Routes& routes);

    ServiceReply changes(const ServiceRequest& request);
    ServiceReply receive(const ServiceRequest& request);
    ServiceReply signOut(const ServiceRequest& request);

private:
    // The session's account, or the refusal to send instead.
    std::optional<QString> authenticate(const ServiceRequest& request,
                                        std::optional<ServiceReply>& refusal);

    SessionTokens& m_sessions;
    ProgressStore& m_store;
    RateLimiter m_requests;
};
