#pragma once

#include "platform/core/Result.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QNetworkReply;

// One asynchronous GET (or POST) with a time-out. The body is kept in memory,
// or, with a destination path, streamed to "<path>.part" and moved into place
// when the transfer completes; a part left by a broken transfer is resumed
// with a range request when resuming is allowed, and only if the file is
// still the one the part began on (If-Range with its entity tag).
// A request has finished when an HTTP answer came back, whatever its status
// (for downloads: a 2xx answer whose body is in place); it has failed when
// none did (no connection, time-out, cancelled, a broken transfer).
// Owners connect to the signals with themselves as the context, so nothing
// reaches an owner that has gone; signals arrive on the main thread.
class HttpRequest : public QObject {
    Q_OBJECT

public:
    explicit HttpRequest(const QUrl& url, QObject* parent = nullptr);
    // Abandons a transfer under way without reporting it.
    ~HttpRequest() override;

    // Every later request trusts the certificate authorities of the PEM file
    // at path beside the system's (a deployment's private authority), in
    // place of any file trusted before; an empty path trusts the system's
    // alone. Connections made under the earlier trust are not reused. A file
    // that cannot be read or holds no certificate is logged and fails with
    // words for the user; the system's authorities alone are trusted then.
    // Main thread, before the requests it is meant for.
    static Result<> trustCaFile(const QString& path);

    void setTimeout(int milliseconds) { m_timeoutMs = milliseconds; }
    // Sends body (which may be empty) with a POST instead of a GET.
    void setPostBody(const QByteArray& body) { m_postBody = body; }
    // Sent with the request; never written to a log.
    void setRawHeader(const QByteArray& name, const QByteArray& value);
    void setDownloadDestinationPath(const QString& path) { m_destination = path; }
    void setAllowResumeForFileDownloads(bool allow) { m_allowResume = allow; }
    // Hears every piece of a download's body as it is written to the part,
    // on the main thread (a resumed part's earlier bytes are not repeated).
    using BodyObserver = std::function<void(const char* data, qint64 size)>;
    void setBodyObserver(BodyObserver observer) { m_bodyObserver = std::move(observer); }
    void startAsynchronous();
    // Stops a transfer under way and reports it failed; the part file is
    // closed and kept for a later resume.
    void cancel();

    QUrl url() const { return m_url; }
    QByteArray responseData() const { return m_body; }
    int responseStatusCode() const { return m_status; }
    QString responseContentType() const { return m_contentType; }
    QString errorText() const { return m_error; }
    QString downloadDestinationPath() const { return m_destination; }
    bool isFinished() const { return m_done; }
    bool wasCancelled() const { return m_cancelled; }
    // Where a download's bytes go until it completes, and where this
    // transfer started in it (0 unless a part was resumed).
    QString partFilePath() const { return m_destination + QStringLiteral(".part"); }
    // Beside the part: the entity tag of the file it holds the start of.
    QString validatorPath() const { return partFilePath() + QStringLiteral(".etag"); }
    qint64 resumedFrom() const { return m_resumedFrom; }
    // Bytes of the file so far (a resumed part included) and its whole
    // length, or -1 while unknown.
    qint64 bytesReceived() const { return m_received; }
    qint64 bytesExpected() const { return m_expected; }

signals:
    void finished(HttpRequest* request);
    void failed(HttpRequest* request);
    // A download advanced; expected is -1 while the length is unknown.
    void progressed(qint64 received, qint64 expected);

private:
    void finish(QNetworkReply* reply);
    void onMetaData(QNetworkReply* reply);
    void onReadyRead(QNetworkReply* reply);
    void abandon();
    bool closePart();
    bool continuesPart(const QByteArray& contentRange) const;
    void keepValidator(const QByteArray& entityTag);
    void report(bool ok);

    QUrl m_url;
    int m_timeoutMs = 0;
    std::optional<QByteArray> m_postBody;
    QList<std::pair<QByteArray, QByteArray>> m_headers;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_body;
    int m_status = 0;
    QString m_contentType;
    QString m_error;
    QString m_destination;
    bool m_allowResume = false;
    BodyObserver m_bodyObserver;
    std::unique_ptr<QFile> m_part;
    QByteArray m_buffer;
    qint64 m_resumedFrom = 0;
    qint64 m_received = 0;
    qint64 m_expected = -1;
    bool m_done = false;
    bool m_cancelled = false;
};
