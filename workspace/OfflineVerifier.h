#pragma once

#include "platform/core/Result.h"
#include "workspace/SecretStore.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// What lets a password be checked on this device without the account
// service: PBKDF2-HMAC-SHA256 of the password under a random salt. Neither
// the password nor its MD5 (which the service accepts as the password) can
// be read back from it.
struct PasswordVerifier {
    static constexpr int kIterations = 600000;
    static constexpr int kSaltBytes = 16;
    static constexpr int kKeyBytes = 32;

    QByteArray salt;
    int iterations = 0;
    QByteArray key;

    // A fresh random salt; slow on purpose (a fraction of a second).
    static std::optional<PasswordVerifier> derive(const QString& password,
                                                  int iterations = kIterations);
    // Compares in constant time; as slow as derive().
    bool matches(const QString& password) const;
    // Sizes and iteration count as derive() makes them (a file could hold anything).
    bool isWellFormed() const;
};

// The verifiers of the accounts that signed in on this device, one file in
// the application's own folder (owner-only, replaced whole on every write).
// Written only after the service accepted a password, so the offline check
// accepts no password the service never did. The slow derivations run on a
// worker thread; answers and file writes happen on the main thread, and an
// answer reaches its context only while the context exists.
//
// Where a secret store answers, the file is bound to this device: it carries
// an HMAC-SHA256 of its accounts under a random key kept in the store, and the
// offline check refuses a file without a matching one (copied from another
// device, or written by hand). Without a secret store, any well-formed file
// is taken.
class OfflineVerifiers {
public:
    explicit OfflineVerifiers(QString filePath, std::shared_ptr<SecretStore> secrets = nullptr);

    QString filePath() const { return m_filePath; }
    std::optional<PasswordVerifier> find(const QString& account) const;

    // After the service accepted the password: keeps a fresh verifier for the
    // account. done (optional) hears whether it was written.
    void remember(const QString& account, const QString& password, QObject* context = nullptr,
                  std::function<void(bool)> done = {});
    // The service refused the password: a verifier that still accepts it is
    // stale (changed elsewhere) and is dropped, so it no longer opens offline.
    void forgetIfMatches(const QString& account, const QString& password,
                         QObject* context = nullptr, std::function<void()> done = {});

    // Sign-in while the service cannot be reached: succeeds for an account
    // that signed in here before with the same password. Fails for another
    // password with words that say both halves: the service cannot be
    // reached and the password is not the one last used here
    // ("登录失败：无法连接服务器，输入的密码与这台电脑上次登录时使用的密码不一致"); for an account
    // without a verifier with "无法连接服务器，请检查网络".
    void check(const QString& account, const QString& password, QObject* context,
               std::function<void(Result<void>)> done) const;

private:
    // The key binding the file to this device, as the secret store keeps it;
    // read from the store once, then known.
    class DeviceKey;

    // Writes the file with the account's verifier (none: without the
    // account), signed with key when there is one.
    bool write(const QString& account, const std::optional<PasswordVerifier>& verifier,
               const std::optional<QByteArray>& key) const;

    QString m_filePath;
    std::shared_ptr<DeviceKey> m_deviceKey; // none without a secret store
};
