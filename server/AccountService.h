#pragma once

#include "server/AccountStore.h"
#include "server/ServiceMessages.h"
#include "server/SignInThrottle.h"

class HttpServer;

// "/mobile/register.php": command=login (account, md5) answers a JSON array
// holding the account and digest when they match a stored account, else an
// empty array, or 429 with a Chinese explanation after repeated failures;
// command=register (account, md5, name, phone, qq) answers "true", or a
// short Chinese explanation of the refusal.
class AccountService {
public:
    AccountService(AccountStore& store, SignInThrottle::Policy throttle);
    // On the server's worker pool: hashing takes tens of milliseconds.
    void install(HttpServer& server);

    ServiceReply handle(const ServiceRequest& request);

private:
    ServiceReply signIn(const ServiceRequest& request, const QString& account,
                        const QString& digest);
    ServiceReply registerAccount(const ServiceRequest& request, const QString& account,
                                 const QString& digest);

    AccountStore& m_store;
    SignInThrottle m_throttle;
};
