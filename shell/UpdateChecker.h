#pragma once

#include "platform/HttpRequest.h"

#include <QObject>
#include <QString>

#include <memory>

// Asks the catalogue service's version address whether a newer build exists.
// The service answers {"version": "1.2.0", "downloadURL": "http://…"}; a
// version newer than this build and than the one offered before is reported
// once and recorded as known. Any failure is silent.
class UpdateChecker : public QObject {
    Q_OBJECT

public:
    UpdateChecker(QString catalogueUrl, QString preferencesFile, QObject* parent = nullptr);

    void checkUpdate();

    // True when version a is later than version b ("1.10" is later than "1.9").
    static bool isNewer(const QString& a, const QString& b);

signals:
    void updateOffered(const QString& version, const QString& downloadURL);

private:
    void requestFinished(HttpRequest* request);

    QString m_catalogueUrl;
    QString m_preferencesFile;
    std::unique_ptr<HttpRequest> m_request;
};
