#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QUrl>

class QNetworkReply;
class HttpRequest;

// Told, on the main thread, how a request ended.
class HttpRequestDelegate {
public:
    virtual ~HttpRequestDelegate() = default;
    virtual void requestFinished(HttpRequest* request) = 0;
    virtual void requestFailed(HttpRequest* request) = 0;
};

// One asynchronous GET with a time-out; the body is kept in memory.
// A request has finished when an HTTP answer came back, whatever its status;
// it has failed when none did (no connection, time-out, cancelled).
class HttpRequest : public QObject {
    Q_OBJECT

public:
    explicit HttpRequest(const QUrl& url, QObject* parent = nullptr);
    ~HttpRequest() override;

    void setDelegate(HttpRequestDelegate* delegate) { m_delegate = delegate; }
    // No callback reaches a cleared delegate, even for a request under way.
    void clearDelegate() { m_delegate = nullptr; }
    void setTimeout(int milliseconds) { m_timeoutMs = milliseconds; }
    void startAsynchronous();
    void cancel();

    QUrl url() const { return m_url; }
    QByteArray responseData() const { return m_body; }
    int responseStatusCode() const { return m_status; }
    QString errorText() const { return m_error; }

private:
    void finish(QNetworkReply* reply);

    QUrl m_url;
    HttpRequestDelegate* m_delegate = nullptr;
    int m_timeoutMs = 0;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_body;
    int m_status = 0;
    QString m_error;
};
