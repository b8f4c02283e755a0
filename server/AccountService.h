#pragma once

#include "server/AccountStore.h"
#include "server/HttpServer.h"
#include "server/RateLimiter.h"
#include "server/ServiceMessages.h"
#include "server/SessionTokens.h"
#include "server/SignInThrottle.h"

// "/mobile/register.php": command=login (account, md5) answers a JSON array
// holding the account and digest when they match a stored account, with a
// new session's "token" and its "expires" time beside them, else an empty
// array; command=register (account, md5, name, phone, qq) answers
// "true", or a short Chinese explanation of the refusal. Hashing is the
// costly part, so account requests are rate-limited per client address
// (registrations more tightly) and repeated failed sign-ins slowed: both
// answer 429 with a Chinese explanation and Retry-After, decided before any
// hashing.
class AccountService {
public:
    struct Options {
        SignInThrottle::Policy throttle;
        RateLimiter::Rate signIns{20, std::chrono::milliseconds(500)};
        RateLimiter::Rate registrations{5, std::chrono::milliseconds(60000)};
    };

    AccountService(AccountStore& store, SessionTokens& sessions, Options options);
    // On the server's worker pool: hashing takes tens of milliseconds.
    void install(HttpServer::Routes& routes);

    // On the I/O thread, before the request is queued for hashing.
    HttpServer::Admission admit(const ServiceRequest& request);
    ServiceReply handle(const ServiceRequest& request);

private:
    ServiceReply signIn(const ServiceRequest& request, const QString& account,
                        const QString& digest);
    ServiceReply registerAccount(const ServiceRequest& request, const QString& account,
                                 const QString& digest);

    AccountStore& m_store;
    SessionTokens& m_sessions;
    SignInThrottle m_throttle;
    RateLimiter m_signIns;
    RateLimiter m_registrations;
};
