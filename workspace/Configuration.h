#pragma once

#include <QByteArray>
#include <QString>

// Values the application is configured with. Each comes from the environment
// when set there, else from the user's configuration file, else from the
// system's, else its default; so a package can name its service addresses for
// every user and each user can still point elsewhere.
// The user's file is ORVANE_CONFIG when set, else "orvane.conf" in the
// application's configuration folder; the system's is ORVANE_SYSTEM_CONFIG
// when set, else /etc/orvane/orvane.conf. Both are INI files.
namespace Configuration {

// The passphrase every question bank is keyed with.
// Environment: ORVANE_BANK_PASSPHRASE; file: bank/passphrase.
QByteArray bankPassphrase();

// Base URL of the account service (sign-in, registration).
// Environment: ORVANE_ACCOUNT_URL; file: services/account.
QString accountServiceUrl();

// Base URL of the catalogue service (catalogue, version, bank archives).
// Environment: ORVANE_CATALOGUE_URL; file: services/catalogue.
QString catalogueServiceUrl();

// Time-out of sign-in and registration requests, in milliseconds (15 s).
// Environment: ORVANE_REQUEST_TIMEOUT_MS; file: network/requestTimeoutMs.
int requestTimeoutMs();

// A PEM file of certificate authorities trusted beside the system's, such as
// the private one a deployment signs its service's certificate with; empty
// (the default) for the system's alone.
// Environment: ORVANE_CA_FILE; file: network/caFile.
QString trustedCaFile();

// Page cache of each bank connection, in KiB (32 MiB; at least 2 MiB, at most
// 256 MiB), so that a bank is decrypted once rather than at every scan.
// Environment: ORVANE_BANK_CACHE_KIB; file: bank/pageCacheKiB.
int bankPageCacheKiB();

// What a downloaded bank archive may unpack to: total bytes (4 GiB), entries
// (50,000) and the expansion of one entry over its compressed size (200).
// Environment: ORVANE_ARCHIVE_MAX_BYTES, ORVANE_ARCHIVE_MAX_ENTRIES,
// ORVANE_ARCHIVE_MAX_RATIO; file: archive/maxBytes, archive/maxEntries, archive/maxRatio.
qint64 archiveMaxBytes();
int archiveMaxEntries();
int archiveMaxRatio();

} // namespace Configuration
