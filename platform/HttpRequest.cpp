/*
 * Runs a GET through one process-wide network manager and reports the outcome to the delegate.
 * startAsynchronous keeps the reply and routes its finished signal to finish, which records
 * status, body and error text. cancel detaches and aborts the reply, so finish never runs for it;
 * the destructor calls cancel.
 */
#include "platform/HttpRequest.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>

Q_LOGGING_CATEGORY(lcHttp, "orvane.http")

namespace {

QNetworkAccessManager& network()
{
    static QNetworkAccessManager* manager = new QNetworkAccessManager;
    return *manager;
}

} // namespace

HttpRequest::HttpRequest(const QUrl& url, QObject* parent) : QObject(parent), m_url(url) {}

HttpRequest::~HttpRequest()
{
    cancel();
}

void HttpRequest::startAsynchronous()
{
    QNetworkRequest request(m_url);
    // A timeout of zero or less sets no transfer limit.
    if (m_timeoutMs > 0)
        request.setTransferTimeout(m_timeoutMs);
    QNetworkReply* reply = network().get(request);
    m_reply = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finish(reply); });
}

void HttpRequest::cancel()
{
    if (m_reply) {
        // Disconnected before abort, since an aborted reply still emits finished.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
        m_reply = nullptr;
    }
}

void HttpRequest::finish(QNetworkReply* reply)
{
    m_reply = nullptr;
    reply->deleteLater();
    m_status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    m_body = reply->readAll();
    // Any HTTP status, 404 included, counts as finished; without an answer the status attribute is
    // empty and reads as 0.
    const bool ok = m_status > 0;
    m_error = ok ? QString() : reply->errorString();
    if (!ok)
        qCInfo(lcHttp) << "request failed:" << m_url.toDisplayString() << m_error;
    if (!m_delegate)
        return;
    if (ok)
        m_delegate->requestFinished(this);
    else
        m_delegate->requestFailed(this);
}
