#pragma once

#include "server/AccountStore.h"

namespace httplib {
class Server;
}

// "/mobile/register.php": command=login (account, md5) answers a JSON array
// holding the account and digest when they match a stored account, else an
// empty array; command=register (account, md5, name, phone, qq) answers
// "true", or a short Chinese explanation of the refusal.
class AccountService {
public:
    explicit AccountService(AccountStore& store);
    void install(httplib::Server& server);

private:
    AccountStore& m_store;
};
