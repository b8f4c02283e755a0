#pragma once

#include "workspace/CredentialStore.h"

#include <QString>

#include <memory>

// What a successful sign-in or registration does: the practice model learns
// the user (opening their settings file), the credentials are kept for the
// next launch, and the home screen replaces the window's content.
namespace SignIn {

void complete(const QString& account, const QString& password, CredentialStore& credentials);

// The store the application keeps the last account in.
std::shared_ptr<CredentialStore> defaultCredentialStore();

} // namespace SignIn
