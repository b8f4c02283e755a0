#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QFile>
#include <QUrl>

#include <memory>

class QNetworkReply;
class HttpRequest;

// Told, on the main thread, how a request ended.
class HttpRequestDelegate {
public:
    virtual ~HttpRequestDelegate() = default;
    virtual void requestFinished(HttpRequest* request) = 0;
    virtual void requestFailed(HttpRequest* request) = 0;
};

// Told, on the main thread, how a download advances.
class HttpProgressListener {
public:
    virtual ~HttpProgressListener() = default;
    virtual void setProgress(float fraction) = 0;
    // Bytes of the file so far (a resumed part included) and its whole length.
    virtual void didReceiveBytes(qint64 received, qint64 expected) = 0;
    virtual void requestComplete() = 0;
};

// One asynchronous GET with a time-out. The body is kept in memory, or,
// with a destination path, streamed to "<path>.part" and moved into place
// when the transfer completes; a part left by a broken transfer is resumed
// with a range request when resuming is allowed.
// A request has finished when an HTTP answer came back, whatever its status
// (for downloads: a 2xx answer whose body is in place); it has failed when
// none did (no connection, time-out, cancelled, a broken transfer).
class HttpRequest : public QObject {
    Q_OBJECT

public:
    explicit HttpRequest(const QUrl& url, QObject* parent = nullptr);
    ~HttpRequest() override;

    void setDelegate(HttpRequestDelegate* delegate) { m_delegate = delegate; }
    // No callback reaches a cleared delegate, even for a request under way.
    void clearDelegate() { m_delegate = nullptr; }
    void setTimeout(int milliseconds) { m_timeoutMs = milliseconds; }
    void setDownloadDestinationPath(const QString& path) { m_destination = path; }
    void setAllowResumeForFileDownloads(bool allow) { m_allowResume = allow; }
    // No listener is told anything after it has been cleared (set to none).
    void setDownloadProgressDelegate(HttpProgressListener* listener) { m_progress = listener; }
    HttpProgressListener* downloadProgressDelegate() const { return m_progress; }
    void startAsynchronous();
    void cancel();

    QUrl url() const { return m_url; }
    QByteArray responseData() const { return m_body; }
    int responseStatusCode() const { return m_status; }
    QString responseContentType() const { return m_contentType; }
    QString errorText() const { return m_error; }
    QString downloadDestinationPath() const { return m_destination; }
    bool isFinished() const { return m_done; }

private:
    void finish(QNetworkReply* reply);
    void onMetaData(QNetworkReply* reply);
    void onReadyRead(QNetworkReply* reply);
    void report(bool ok);
    QString partPath() const { return m_destination + QStringLiteral(".part"); }

    QUrl m_url;
    HttpRequestDelegate* m_delegate = nullptr;
    int m_timeoutMs = 0;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_body;
    int m_status = 0;
    QString m_contentType;
    QString m_error;
    QString m_destination;
    bool m_allowResume = false;
    HttpProgressListener* m_progress = nullptr;
    std::unique_ptr<QFile> m_part;
    qint64 m_resumedFrom = 0;
    qint64 m_received = 0;
    qint64 m_expected = -1;
    bool m_done = false;
};
