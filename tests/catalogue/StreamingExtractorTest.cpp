/*
 * Checks a zip extractor that unpacks entries while the archive is still being written to a
 * growing file, as a download would deliver it. The fixture builds one zip in SetUp and keeps its
 * bytes, and transfer replays those bytes into the growing file in 64 KiB chunks, calling
 * dataArrived after each one. Each test runs start, transfer, finish and verify in that order,
 * then checks what verify reports and what reached the output folder. The first test also unpacks
 * the same archive in one go with extractArchive and requires both results to match file for file.
 */
#include "catalogue/StreamingExtractor.h"
#include "catalogue/ArchiveExtractor.h"
#include "tools/ZipWriter.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

namespace {

// Every file under a folder with its content, for comparing two unpackings.
QMap<QString, QByteArray> tree(const QString& folder)
{
    // Keys are paths relative to the folder, so two unpackings under different roots compare
    // equal, and QMap sorts them, so the order the iterator visits files in does not matter.
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        file.open(QIODevice::ReadOnly);
        files.insert(QDir(folder).relativeFilePath(file.fileName()), file.readAll());
    }
    return files;
}

class StreamingExtractorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_archive = m_dir.filePath(QStringLiteral("bank.zip"));
        ZipWriter zip(m_archive);
        // 3 << 20 is 3,145,728 bytes; it starts uninitialized because the next line overwrites all
        // of it.
        QByteArray noise(3 << 20, Qt::Uninitialized);
        // fillRange counts quint32 words, and 3,145,728 / 4 = 786,432 words cover the array
        // exactly.
        QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
        ASSERT_TRUE(
            zip.addData(QStringLiteral("MedicalDB.db"), noise)); // encrypted pages do not compress
        // A non-ASCII name inside a subfolder, holding data that shrinks well, unlike the random
        // entry before it.
        ASSERT_TRUE(zip.addData(QStringLiteral("images/舌苔.png"), QByteArray(200000, 'p')));
        // A zero-length entry, so the streamer also has to produce an empty file.
        ASSERT_TRUE(zip.addData(QStringLiteral("empty.txt"), QByteArray()));
        ASSERT_TRUE(zip.close());
        QFile archive(m_archive);
        ASSERT_TRUE(archive.open(QIODevice::ReadOnly));
        m_bytes = archive.readAll();
    }

    // Writes the archive into a growing file in chunks, as a download does,
    // up to `upTo` bytes.
    void transfer(StreamingExtractor& streamer, const QString& growing, qsizetype upTo)
    {
        QFile out(growing);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // Chunks start every 65,536 bytes, and the last one is cut at upTo; with upTo = 200,000
        // they start at 0, 65,536, 131,072 and 196,608, and the last holds 3,392 bytes.
        for (qsizetype at = 0; at < upTo; at += 65536) {
            out.write(m_bytes.mid(at, std::min<qsizetype>(65536, upTo - at)));
            // The bytes are flushed to the file before the streamer is told that more data has
            // arrived.
            out.flush();
            streamer.dataArrived();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }

    QTemporaryDir m_dir;
    QString m_archive;
    QByteArray m_bytes;
};

TEST_F(StreamingExtractorTest, UnpacksWhileTheFileGrowsAsTheWholeArchiveWould)
{
    const QString growing = m_dir.filePath(QStringLiteral("MedicalDB.zip.part"));
    QFile(growing).open(QIODevice::WriteOnly);
    QStringList written;
    StreamingExtractor streamer(growing, m_dir.filePath(QStringLiteral("streamed")), {},
                                [&](const QString& name, const QString&) { written.append(name); });
    streamer.start();
    transfer(streamer, growing, m_bytes.size());
    streamer.finish();
    EXPECT_TRUE(streamer.verify(growing));
    EXPECT_EQ(written,
              (QStringList{QStringLiteral("MedicalDB.db"), QStringLiteral("images/舌苔.png"),
                           QStringLiteral("empty.txt")}));
    // Reference unpacking of the complete archive; tree compares both the relative names and the
    // contents.
    ASSERT_TRUE(extractArchive(m_archive, m_dir.filePath(QStringLiteral("whole"))).complete());
    EXPECT_EQ(tree(m_dir.filePath(QStringLiteral("streamed"))),
              tree(m_dir.filePath(QStringLiteral("whole"))));
}

TEST_F(StreamingExtractorTest, ABrokenTransferIsNeverTakenForTheArchive)
{
    const QString growing = m_dir.filePath(QStringLiteral("MedicalDB.zip.part"));
    QFile(growing).open(QIODevice::WriteOnly);
    StreamingExtractor streamer(growing, m_dir.filePath(QStringLiteral("streamed")), {});
    streamer.start();
    // Only the first half of the bytes is written before finish.
    transfer(streamer, growing, m_bytes.size() / 2);
    streamer.finish(); // the transfer broke off
    EXPECT_FALSE(streamer.verify(m_archive)) << "half an archive";
}

TEST_F(StreamingExtractorTest, AnArchiveOverTheLimitsIsNotFollowed)
{
    const QString growing = m_dir.filePath(QStringLiteral("MedicalDB.zip.part"));
    QFile(growing).open(QIODevice::WriteOnly);
    ExtractionLimits small;
    // 1 << 20 is 1,048,576 bytes, which is less than the 3 MiB first entry alone.
    small.maxTotalBytes = 1 << 20;
    StreamingExtractor streamer(growing, m_dir.filePath(QStringLiteral("streamed")), small);
    streamer.start();
    transfer(streamer, growing, m_bytes.size());
    streamer.finish();
    EXPECT_FALSE(streamer.verify(growing));
}

TEST_F(StreamingExtractorTest, AnOverlongEntryNameIsNotFollowedNorListed)
{
    // 5,000 bytes, in folders the file system takes.
    QString name;
    while (name.size() < 5000)
        name += name.size() % 201 == 200 ? u'/' : u'n';
    const QString archive = m_dir.filePath(QStringLiteral("long.zip"));
    ZipWriter zip(archive);
    ASSERT_TRUE(zip.addData(name + u'x', "data"));
    ASSERT_TRUE(zip.close());
    QFile file(archive);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Replaces the fixture's bytes, so transfer replays this archive instead.
    m_bytes = file.readAll();

    const QString growing = m_dir.filePath(QStringLiteral("MedicalDB.zip.part"));
    QFile(growing).open(QIODevice::WriteOnly);
    StreamingExtractor streamer(growing, m_dir.filePath(QStringLiteral("streamed")), {});
    streamer.start();
    transfer(streamer, growing, m_bytes.size());
    streamer.finish();
    EXPECT_FALSE(streamer.verify(growing));
    // Not even the folders of the overlong name may be created.
    EXPECT_TRUE(tree(m_dir.filePath(QStringLiteral("streamed"))).isEmpty());
}

} // namespace
