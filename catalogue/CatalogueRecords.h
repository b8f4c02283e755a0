#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>

// The subject catalogue as the catalogue service publishes it: professions,
// their regions, and the subjects whose question banks can be downloaded.
// Every listed value is read as text; a missing key leaves its field without
// a value (null) and a missing list empty; elements that are not objects are
// skipped.

struct KeMuDTO {
    QString subname; // "Subname"
    QString imgType; // copied from the profession by the subject list
    QString ver;
    QString dir1;
    QString dir2;
    QString downlink;
    QString kejian;
    // The archive's SHA-256 (64 lower-case hex digits) when the catalogue
    // gives one; the download is installed only when it matches.
    QString sha256;

    void encodeWith(const QJsonObject& node);
    // The bank folder name, "dir1_dir2".
    QString folderName() const;
};
using KeMuDTOPtr = std::shared_ptr<KeMuDTO>;

struct AddressKeMu {
    QString DQname;
    QList<KeMuDTOPtr> keMuArray; // "subject"

    void encodeWith(const QJsonObject& node);
};
using AddressKeMuPtr = std::shared_ptr<AddressKeMu>;

struct Doctor {
    QString doctoeName; // "name"
    QString imgType;
    QList<AddressKeMuPtr> addressArray; // "address"

    void encodeWith(const QJsonObject& node);
};
using DoctorPtr = std::shared_ptr<Doctor>;

struct AllDto {
    QList<DoctorPtr> subject; // one per element of the root array

    void encodeWith(const QJsonArray& root);
};

// A reply body as text, decoded by the character set its content type
// declares; UTF-8 when it declares none (or one this build does not know).
QString replyText(const QByteArray& body, const QString& contentType);
