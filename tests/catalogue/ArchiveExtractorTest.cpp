#include "catalogue/ArchiveExtractor.h"
#include "tools/ZipWriter.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ArchiveExtractorTest : public ::testing::Test {
protected:
    QString archive(const QList<std::pair<QString, QByteArray>>& entries,
                    ZipWriter::NameEncoding names = ZipWriter::NameEncoding::Utf8)
    {
        const QString path = m_dir.filePath(QStringLiteral("a%1.zip").arg(++m_count));
        ZipWriter zip(path, names);
        for (const auto& [name, data] : entries)
            EXPECT_TRUE(zip.addData(name, data));
        EXPECT_TRUE(zip.close());
        return path;
    }
    QString target() const { return m_dir.filePath(QStringLiteral("subject/MedicalDB")); }
    QByteArray read(const QString& relative) const
    {
        QFile file(QDir(target()).filePath(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    QStringList everyFile() const
    {
        QStringList files;
        // Everything written anywhere except the archives themselves.
        QDirIterator it(m_dir.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = QDir(m_dir.path()).relativeFilePath(it.next());
            if (!file.endsWith(QStringLiteral(".zip")))
                files.append(file);
        }
        files.sort();
        return files;
    }

    QTemporaryDir m_dir;
    int m_count = 0;
};

TEST_F(ArchiveExtractorTest, ChineseNamesReadInTheEncodingTheArchiveUses)
{
    const QString picture = QStringLiteral("images/舌苔图片.png");
    for (const ZipWriter::NameEncoding names :
         {ZipWriter::NameEncoding::Utf8, ZipWriter::NameEncoding::Gb18030}) {
        const char* label = names == ZipWriter::NameEncoding::Utf8 ? "UTF-8 with its flag"
                                                                   : "GB18030 without a flag";
        QDir(target()).removeRecursively();
        const ExtractionResult result =
            extractArchive(archive({{picture, "png"}}, names), target());
        EXPECT_EQ(result.written, QStringList{picture}) << label;
        EXPECT_EQ(read(picture), "png") << label;
    }
}

TEST_F(ArchiveExtractorTest, BackslashesUnpackLikeSlashes)
{
    const ExtractionResult slashes = extractArchive(
        archive({{QStringLiteral("images/a/x.png"), "x"}, {QStringLiteral("MedicalDB.db"), "db"}}),
        target());
    const QStringList first = everyFile();
    QDir(target()).removeRecursively();
    const ExtractionResult backslashes =
        extractArchive(archive({{QStringLiteral("images\\a\\x.png"), "x"},
                                {QStringLiteral("MedicalDB.db"), "db"}}),
                       target());
    EXPECT_TRUE(slashes.opened && backslashes.opened);
    EXPECT_EQ(backslashes.written, slashes.written);
    EXPECT_EQ(everyFile(), first);
    EXPECT_EQ(read(QStringLiteral("images/a/x.png")), "x");
}

TEST_F(ArchiveExtractorTest, UnsafeEntriesAreRefusedAndTheRestUnpacked)
{
    const ExtractionResult result =
        extractArchive(archive({{QStringLiteral("../escaped.txt"), "bad"},
                                {QStringLiteral("images/../../../escaped2.txt"), "bad"},
                                {QStringLiteral("/tmp/orvane-absolute.txt"), "bad"},
                                {QStringLiteral("C:\\windows.txt"), "bad"},
                                {QStringLiteral("ok.txt"), "good"}}),
                       target());
    EXPECT_EQ(result.refused.size(), 4);
    EXPECT_EQ(result.written, QStringList{QStringLiteral("ok.txt")});
    EXPECT_EQ(everyFile(), QStringList{QStringLiteral("subject/MedicalDB/ok.txt")});
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/orvane-absolute.txt")));
}

TEST_F(ArchiveExtractorTest, FoldersExistingFilesAndTimes)
{
    QDir().mkpath(target());
    QFile old(QDir(target()).filePath(QStringLiteral("MedicalDB.db")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old content that is longer");
    old.close();
    const ExtractionResult result = extractArchive(
        archive({{QStringLiteral("empty/"), {}}, {QStringLiteral("MedicalDB.db"), "new"}}),
        target());
    EXPECT_TRUE(QFileInfo(QDir(target()).filePath(QStringLiteral("empty"))).isDir());
    EXPECT_EQ(read(QStringLiteral("MedicalDB.db")), "new");
    const QDateTime written =
        QFileInfo(QDir(target()).filePath(QStringLiteral("MedicalDB.db"))).lastModified();
    EXPECT_LE(qAbs(written.secsTo(QDateTime::currentDateTime())), 120) << "the entry's stored time";
    EXPECT_EQ(result.written, QStringList{QStringLiteral("MedicalDB.db")});
}

TEST_F(ArchiveExtractorTest, NotAnArchive)
{
    QFile junk(m_dir.filePath(QStringLiteral("junk.zip")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("<html>502 Bad Gateway</html>");
    junk.close();
    EXPECT_FALSE(extractArchive(junk.fileName(), target()).opened);
    EXPECT_FALSE(extractArchive(m_dir.filePath(QStringLiteral("none.zip")), target()).opened);
    EXPECT_FALSE(QFileInfo::exists(target()));
}

TEST(EntryNameTest, Table)
{
    for (const char* safe : {"a.txt", "images/x.png", "images\\x.png", "a..b/c", "dir/"})
        EXPECT_TRUE(isSafeEntryName(QString::fromLatin1(safe))) << safe;
    for (const char* unsafe :
         {"", "../a", "a/../../b", "/etc/passwd", "\\share\\x", "C:x", "d:\\x", ".."})
        EXPECT_FALSE(isSafeEntryName(QString::fromLatin1(unsafe))) << unsafe;
}

} // namespace
