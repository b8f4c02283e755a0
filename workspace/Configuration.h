#pragma once

#include <QByteArray>
#include <QString>

// Values the application is configured with. Each comes from the environment
// when set there, else from the configuration file, else its default.
// The file is ORVANE_CONFIG when set, else "orvane.conf" in the application's
// configuration folder (INI format).
namespace Configuration {

// The passphrase every question bank is keyed with.
// Environment: ORVANE_BANK_PASSPHRASE; file: bank/passphrase.
QByteArray bankPassphrase();

} // namespace Configuration
