#pragma once

#include "workspace/SessionTokenStore.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

// The account service's requests and the rules for reading their replies.
namespace AccountRequests {

// Whether the text is digits, Latin letters and the underscore, at least one:
// the account names the service takes.
bool isAsciiWord(const QString& text);

// "/mobile/register.php?command=login&account=…&md5=…". Every value is
// percent-encoded, so "&" or "=" in a value cannot change the request.
QUrl loginUrl(const QString& serviceUrl, const QString& account, const QString& passwordDigest);
// "…?command=register&account=…&md5=…&name=…&phone=…&qq=…", encoded the same way.
QUrl registerUrl(const QString& serviceUrl, const QString& account, const QString& passwordDigest,
                 const QString& name, const QString& phone, const QString& qq);

// A login reply signs in when the text from its first "[" to the first "]"
// after it is a JSON array whose first element is an object with "Account"
// and "md5" equal to the typed account and the password digest.
bool loginReplyMatches(const QByteArray& body, const QString& account,
                       const QString& passwordDigest);

// The session token a login reply that signs in carries beside "Account" and
// "md5": nothing from a service too old to send one, or when "token" or
// "expires" is not well formed (see SessionToken::from).
std::optional<SessionToken> loginReplyToken(const QByteArray& body);

// "/sync/v1/signout": a POST there with the token as bearer revokes it.
QUrl signOutUrl(const QString& serviceUrl);

// The service slows repeated failed sign-ins (429) and sheds load when busy
// (503) with a short Chinese explanation; the text to show then, else empty.
QString loginRefusal(int status, const QByteArray& body);

struct RegisterReply {
    bool registered = false;
    QString text; // the service's words; empty when the body is not UTF-8
};
// A registration succeeded when the reply contains "true" (that letter case).
RegisterReply readRegisterReply(const QByteArray& body);

} // namespace AccountRequests
