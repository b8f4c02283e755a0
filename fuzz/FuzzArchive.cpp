// Whole bank archives as a download delivers them: followed while they
// arrive, checked against their own directory, then unpacked and checked by
// the installer. Whatever the bytes, nothing is written outside the subject
// folder, and a streamed result that passes its check holds what the full
// unpacking holds.
#include "catalogue/BankInstaller.h"
#include "catalogue/StreamingExtractor.h"
#include "workspace/Configuration.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

// Small, so that an archive that expands cannot fill the disk while fuzzing.
ExtractionLimits fuzzLimits()
{
    ExtractionLimits limits;
    limits.maxTotalBytes = 8 << 20;
    limits.maxEntries = 200;
    limits.maxRatio = 50;
    return limits;
}

QMap<QString, QByteArray> tree(const QString& folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly))
            std::abort();
        files.insert(QDir(folder).relativeFilePath(file.fileName()), file.readAll());
    }
    return files;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QTemporaryDir root;
    if (!root.isValid())
        return 0;
    const QDir top(root.path());
    top.mkpath(QStringLiteral("subject"));
    const QString subject = top.filePath(QStringLiteral("subject"));
    const QString archive = QDir(subject).filePath(QStringLiteral("MedicalDB.zip"));
    {
        QFile file(archive);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
            return 0;
    }

    const QString streamed = QDir(subject).filePath(QStringLiteral("MedicalDB.streaming"));
    StreamingExtractor streamer(archive, streamed, fuzzLimits());
    streamer.start();
    streamer.finish();
    if (streamer.verify(archive)) {
        const QString whole = top.filePath(QStringLiteral("whole"));
        const ExtractionResult result = extractArchive(archive, whole, fuzzLimits());
        if (result.complete() && result.refused.isEmpty() && tree(streamed) != tree(whole))
            std::abort();
        QDir(whole).removeRecursively();
    }
    QDir(streamed).removeRecursively();

    BankInstaller::prepare(subject, Configuration::bankPassphrase(), fuzzLimits());
    if (top.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot) !=
        QStringList{QStringLiteral("subject")})
        std::abort(); // something was written beside the subject folder
    return 0;
}
