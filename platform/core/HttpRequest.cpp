#include "platform/core/HttpRequest.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <filesystem>
#include <optional>

Q_LOGGING_CATEGORY(lcHttp, "orvane.http")

namespace {

QNetworkAccessManager& network()
{
    static QNetworkAccessManager* manager = new QNetworkAccessManager;
    return *manager;
}

// What every request's TLS trusts when a CA file adds to the system's
// authorities; unset while the system's alone are trusted.
std::optional<QSslConfiguration>& addedTrust()
{
    static std::optional<QSslConfiguration> trust;
    return trust;
}

// The address as log lines give it: without its query, which for the sign-in
// and registration requests holds the account name and the password digest.
QString withoutQuery(const QUrl& url)
{
    return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment)
        .toDisplayString();
}

// The network layer's words may quote the whole address; they lose its query too.
QString scrubbed(QString text, const QUrl& url)
{
    const QString bare = withoutQuery(url);
    for (const QString& form :
         {QString::fromUtf8(url.toEncoded()), url.toString(), url.toDisplayString()}) {
        if (form != bare)
            text.replace(form, bare);
    }
    return text;
}

} // namespace

HttpRequest::HttpRequest(const QUrl& url, QObject* parent) : QObject(parent), m_url(url) {}

HttpRequest::~HttpRequest()
{
    abandon();
}

Result<> HttpRequest::trustCaFile(const QString& path)
{
    addedTrust().reset();
    network().clearConnectionCache();
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcHttp) << "cannot read the CA file" << path << "-" << file.errorString()
                          << "- trusting the system's certificate authorities alone";
        return Failure{QStringLiteral("无法读取证书文件 %1，连接服务时只信任系统的证书").arg(path)};
    }
    const QList<QSslCertificate> authorities = QSslCertificate::fromData(file.readAll(), QSsl::Pem);
    if (authorities.isEmpty()) {
        qCWarning(lcHttp) << "the CA file" << path
                          << "holds no PEM certificate: trusting the system's certificate "
                             "authorities alone";
        return Failure{
            QStringLiteral("证书文件 %1 中没有证书，连接服务时只信任系统的证书").arg(path)};
    }
    // Named in full: a configuration given its own authorities no longer
    // looks up the system's on demand.
    QSslConfiguration trust = QSslConfiguration::defaultConfiguration();
    trust.setCaCertificates(QSslConfiguration::systemCaCertificates() + authorities);
    addedTrust() = trust;
    qCInfo(lcHttp) << "trusting" << authorities.size() << "certificate authorities of" << path
                   << "beside the system's";
    return {};
}

void HttpRequest::setRawHeader(const QByteArray& name, const QByteArray& value)
{
    m_headers.append({name, value});
}

void HttpRequest::startAsynchronous()
{
    abandon();
    m_done = false;
    m_cancelled = false;
    m_error.clear();
    m_status = 0;
    QNetworkRequest request(m_url);
    if (m_timeoutMs > 0)
        request.setTransferTimeout(m_timeoutMs);
    if (addedTrust())
        request.setSslConfiguration(*addedTrust());
    if (!m_destination.isEmpty()) {
        m_resumedFrom = m_allowResume ? QFileInfo(partFilePath()).size() : 0;
        if (m_resumedFrom > 0) {
            request.setRawHeader("Range", "bytes=" + QByteArray::number(m_resumedFrom) + '-');
            // The part continues only if the file is still the one it began
            // on; a changed file comes back whole (200) and starts again.
            QFile validator(validatorPath());
            if (validator.open(QIODevice::ReadOnly))
                request.setRawHeader("If-Range", validator.readAll().trimmed());
        }
    }
    for (const auto& [name, value] : m_headers)
        request.setRawHeader(name, value);
    QNetworkReply* reply =
        m_postBody ? network().post(request, *m_postBody) : network().get(request);
    m_reply = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finish(reply); });
    if (!m_destination.isEmpty()) {
        connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] { onMetaData(reply); });
        connect(reply, &QNetworkReply::readyRead, this, [this, reply] { onReadyRead(reply); });
    }
}

// The answer's status decides whether the part is continued (206), started
// again (200) or left alone (anything else).
void HttpRequest::onMetaData(QNetworkReply* reply)
{
    if (m_part)
        return;
    m_status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    if (m_status != 200 && m_status != 206)
        return;
    QDir().mkpath(QFileInfo(m_destination).absolutePath());
    m_part = std::make_unique<QFile>(partFilePath());
    const bool resuming = m_status == 206 && m_resumedFrom > 0;
    if (m_status == 206 && !continuesPart(reply->rawHeader("Content-Range"))) {
        m_error = QStringLiteral("the answer does not continue the part");
        m_part.reset();
        QFile::remove(partFilePath());
        QFile::remove(validatorPath());
        reply->abort();
        return;
    }
    if (!resuming)
        keepValidator(reply->rawHeader("ETag"));
    // Unbuffered: chunks go straight to the file, where a reader following
    // the download sees them at once.
    const QIODevice::OpenMode mode =
        resuming ? QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate;
    if (!m_part->open(mode | QIODevice::Unbuffered)) {
        m_error = m_part->errorString();
        m_part.reset();
        reply->abort();
        return;
    }
    m_received = resuming ? m_resumedFrom : 0;
    m_expected = length > 0 ? m_received + length : -1;
}

void HttpRequest::onReadyRead(QNetworkReply* reply)
{
    if (!m_part) {
        reply->readAll(); // not a body to keep
        return;
    }
    // Read through one buffer kept for the transfer: no allocation per packet.
    constexpr qsizetype kBufferBytes = 256 * 1024;
    if (m_buffer.size() != kBufferBytes)
        m_buffer.resize(kBufferBytes);
    qint64 total = 0;
    for (qint64 read; (read = reply->read(m_buffer.data(), kBufferBytes)) > 0; total += read) {
        if (m_part->write(m_buffer.constData(), read) != read) {
            m_error = m_part->errorString();
            reply->abort();
            return;
        }
        if (m_bodyObserver)
            m_bodyObserver(m_buffer.constData(), read);
    }
    if (total == 0)
        return;
    m_received += total;
    emit progressed(m_received, m_expected);
}

// "bytes FIRST-LAST/SIZE" must start where the part ends.
bool HttpRequest::continuesPart(const QByteArray& contentRange) const
{
    const QByteArray range = contentRange.trimmed();
    if (!range.startsWith("bytes "))
        return false;
    const qsizetype dash = range.indexOf('-');
    bool ok = false;
    const qint64 first = range.mid(6, dash - 6).trimmed().toLongLong(&ok);
    return dash > 6 && ok && first == m_resumedFrom;
}

// A strong entity tag is what a later resume sends as "If-Range"; without
// one a resume asks for the range alone, as before.
void HttpRequest::keepValidator(const QByteArray& entityTag)
{
    const QByteArray tag = entityTag.trimmed();
    if (tag.isEmpty() || tag.startsWith("W/") || !tag.startsWith('"')) {
        QFile::remove(validatorPath());
        return;
    }
    QSaveFile validator(validatorPath());
    if (validator.open(QIODevice::WriteOnly) && validator.write(tag) == tag.size())
        validator.commit();
}

bool HttpRequest::closePart()
{
    if (!m_part)
        return false;
    const bool flushed = m_part->flush();
    m_part->close();
    m_part.reset();
    return flushed;
}

// Stops the transfer without a word: the reply is dropped and the part closed.
void HttpRequest::abandon()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    closePart();
}

void HttpRequest::cancel()
{
    if (!m_reply)
        return;
    abandon();
    m_cancelled = true;
    m_error = QStringLiteral("cancelled");
    report(false);
}

void HttpRequest::finish(QNetworkReply* reply)
{
    m_reply = nullptr;
    reply->deleteLater();
    m_status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    m_contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    if (m_destination.isEmpty()) {
        m_body = reply->readAll();
        m_error = m_status > 0 ? QString() : reply->errorString();
        report(m_status > 0);
        return;
    }
    onReadyRead(reply);
    // Complete only with every byte the answer announced: a transfer the
    // network layer ended early is never taken for the file.
    const bool whole = m_expected <= 0 || m_received == m_expected;
    const bool received = m_part && reply->error() == QNetworkReply::NoError && whole;
    if (m_part && !whole)
        m_error = QStringLiteral("%1 of %2 bytes arrived").arg(m_received).arg(m_expected);
    bool ok = closePart() && received;
    // The part is kept after a broken transfer so that the next start resumes
    // it, unless the server cannot continue it (416) or it holds more than
    // the file (it cannot be trusted): then the next start begins anew.
    if (m_status == 416 || (m_expected > 0 && m_received > m_expected)) {
        QFile::remove(partFilePath());
        QFile::remove(validatorPath());
    }
    if (ok) {
        // One step: the destination is the old file or the new one, never missing.
        std::error_code error;
        std::filesystem::rename(QFile::encodeName(partFilePath()).toStdString(),
                                QFile::encodeName(m_destination).toStdString(), error);
        ok = !error;
        if (ok)
            QFile::remove(validatorPath());
    }
    if (!ok && m_error.isEmpty())
        m_error = reply->error() != QNetworkReply::NoError
                      ? reply->errorString()
                      : QStringLiteral("HTTP %1").arg(m_status);
    report(ok);
}

void HttpRequest::report(bool ok)
{
    m_done = true;
    if (ok) {
        emit finished(this);
        return;
    }
    m_error = scrubbed(m_error, m_url);
    qCInfo(lcHttp) << "request failed:" << withoutQuery(m_url) << m_error;
    emit failed(this);
}
