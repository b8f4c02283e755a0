// The offline sign-in file as a damaged or planted one may hold it: whatever
// it says, find() hands back only a verifier of the sizes and iteration count
// derive() makes, and never one for an account the file does not name.
#include "workspace/OfflineVerifier.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir folder;
    if (!folder.isValid())
        return 0;
    const QString path = folder.filePath(QStringLiteral("offline.json"));
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return 0;
    }
    const OfflineVerifiers verifiers(path);
    QStringList accounts = {QString(), QStringLiteral("candidate"), QStringLiteral("accounts")};
    const QJsonObject named =
        QJsonDocument::fromJson(bytes).object().value(QStringLiteral("accounts")).toObject();
    accounts += named.keys();
    for (const QString& account : std::as_const(accounts)) {
        const std::optional<PasswordVerifier> found = verifiers.find(account);
        if (found && (!found->isWellFormed() || !named.contains(account)))
            std::abort();
    }
    return 0;
}
