#pragma once

#include "platform/core/Result.h"

#include <QObject>
#include <QString>

#include <functional>

// What a check found: the published version and, when it is newer than this
// build, its download link (empty when this build is the newest). toOffer
// says the user should be told: asked for, or not offered before.
struct UpdateOffer {
    QString version;
    QString downloadURL;
    bool toOffer = false;
};

// Asks the catalogue service's version address whether a newer build exists.
// The service answers {"version": "1.2.0", "downloadURL": "http://…"}. A check
// at launch marks for offering only a build not offered before; a check the
// user asked for marks any newer build. The checker shows nothing: the screen
// that asked shows the offer (and records it as known) or the failure.
class UpdateChecker : public QObject {
    Q_OBJECT

public:
    enum class Check { AtLaunch, Requested };
    using ResultHandler = std::function<void(const Result<UpdateOffer>&)>;

    UpdateChecker(QString catalogueUrl, QString preferencesFile, QObject* parent = nullptr);

    // The handler hears one result per check: the offer, or a failure (no
    // connection, or not a version answer). Nothing is heard once context
    // (when given) has gone.
    void checkUpdate(Check check, QObject* context, ResultHandler updateMethod);
    // A build recorded as known is not offered again at launch.
    void recordKnownVersion(const QString& version);
    QString knownVersion() const;

    // True when version a is later than version b ("1.10" is later than
    // "1.9"); never for text that is not a version (see VersionText).
    static bool isNewer(const QString& a, const QString& b);

private:
    QString m_catalogueUrl;
    QString m_preferencesFile;
};
