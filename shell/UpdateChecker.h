#pragma once

#include "platform/HttpRequest.h"

#include <QObject>
#include <QString>

#include <functional>

// What a check found: a build newer than this one (version and download
// link), or an empty downloadURL when this build is the newest.
struct UpdateOffer {
    QString version;
    QString downloadURL;
};

// Asks the catalogue service's version address whether a newer build exists.
// The service answers {"version": "1.2.0", "downloadURL": "http://…"}. A newer
// build is offered to the user in an alert whose "下载" opens the link in the
// desktop's browser; a check at launch offers only a build not offered
// before, a check the user asked for offers any newer build. The result
// handler hears every answer after the offer was shown; the failure handler,
// when given, hears that no answer came (no connection, or not a version
// answer).
class UpdateChecker : public QObject {
    Q_OBJECT

public:
    enum class Check { AtLaunch, Requested };
    using ResultHandler = std::function<void(const UpdateOffer&)>;
    using FailureHandler = std::function<void()>;

    UpdateChecker(QString catalogueUrl, QString preferencesFile, QObject* parent = nullptr);

    // Nothing of the answer is handled once context (when given) has gone.
    void checkUpdate(Check check, QObject* context, ResultHandler updateMethod,
                     FailureHandler failed = {});
    // A build recorded as known is not offered again at launch.
    void recordKnownVersion(const QString& version);
    QString knownVersion() const;

    // True when version a is later than version b ("1.10" is later than
    // "1.9"); never for text that is not a version (see VersionText).
    static bool isNewer(const QString& a, const QString& b);

signals:
    // The offer alert has been shown for this build.
    void updateOffered(const QString& version, const QString& downloadURL);

private:
    void showOffer(const UpdateOffer& offer);

    QString m_catalogueUrl;
    QString m_preferencesFile;
};
