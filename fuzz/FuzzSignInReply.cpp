// The account service's replies as the sign-in and registration screens read them.
#include "accounts/AccountRequests.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
    AccountRequests::loginReplyMatches(body, QStringLiteral("li_ming"),
                                       QStringLiteral("e52d98c459819a11775936d8dfbb7929"));
    AccountRequests::readRegisterReply(body);
    // A token comes out only in the one form the service hands out.
    if (const std::optional<SessionToken> token = AccountRequests::loginReplyToken(body);
        token && (token->token.size() != 64 || !token->expires.isValid()))
        __builtin_trap();
    // A refusal's text is shown as it came: never longer than the limit.
    if (AccountRequests::loginRefusal(429, body).size() > 100)
        __builtin_trap();
    return 0;
}
