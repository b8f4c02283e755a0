#pragma once

#include "server/AccountStore.h"

#include <QDateTime>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <string_view>

// Session tokens: 256 random bits handed out at sign-in, kept by the store
// only as their SHA-256 hash, good for 30 days from their last use (give or
// take the day a renewal waits). A token never reaches a log.
class SessionTokens {
public:
    using Clock = std::chrono::system_clock;
    static constexpr std::chrono::seconds kLifetime{30 * 24 * 3600};
    static constexpr std::chrono::seconds kRenewalStep{24 * 3600};

    struct Issued {
        QString token; // 64 lowercase hex digits
        QDateTime expires;
    };

    explicit SessionTokens(AccountStore& store,
                           std::function<Clock::time_point()> now = &Clock::now);

    // Nothing when the store could not keep it.
    std::optional<Issued> issue(const QString& account);
    // The account of a live session, which is renewed; nothing for a
    // malformed, unknown, expired or revoked token.
    std::optional<QString> accountFor(const QString& token);
    // False only when the store could not be written; an unknown token is gone already.
    bool revoke(const QString& token);

    // The token of an "Authorization: Bearer …" header; empty when the
    // header is anything else.
    static QString bearerToken(std::string_view authorization);
    static bool isWellFormed(const QString& token);

private:
    qint64 nowSeconds() const;

    AccountStore& m_store;
    std::function<Clock::time_point()> m_now;
};
