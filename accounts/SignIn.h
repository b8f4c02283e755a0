#pragma once

#include "workspace/CredentialStore.h"

#include <QString>

#include <memory>

// What a successful sign-in or registration does: the practice model learns
// the user (opening their settings file), the user's font size and night mode
// come back from that file, the credentials are kept for the next launch, and the home screen
// replaces the window's content.
namespace SignIn {

// The service accepted the password: also keeps what lets the account sign
// in on this device while the service cannot be reached.
void complete(const QString& account, const QString& password, CredentialStore& credentials);
// The service could not be reached and this device's verifier accepted the
// password: signs in the same way, says so on the home screen, and keeps no
// new verifier (only the service's word makes one).
void completeOffline(const QString& account, const QString& password, CredentialStore& credentials);

// The store the application keeps the last account in.
std::shared_ptr<CredentialStore> defaultCredentialStore();

} // namespace SignIn
