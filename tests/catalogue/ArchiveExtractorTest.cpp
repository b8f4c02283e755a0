/*
 * Tests extractArchive, which unpacks a zip archive into a subject's MedicalDB folder and reports
 * an ExtractionResult. That result says whether the archive opened, which entries were written (by
 * name, with slashes), which were refused, and any overLimit reason; complete() tells whether
 * everything went through. Entries with unsafe names are refused one by one while the rest are
 * unpacked. An overlong name or entries that share stored data refuse the whole archive, leaving
 * nothing written. Test archives are built with ZipWriter, with names in UTF-8 or in GB18030. One
 * archive is assembled byte by byte so that its directory entries overlap, and isSafeEntryName is
 * checked on its own against a table.
 */
#include "catalogue/ArchiveExtractor.h"
#include "tools/ZipWriter.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <zlib.h>

namespace {

class ArchiveExtractorTest : public ::testing::Test {
protected:
    QString archive(const QList<std::pair<QString, QByteArray>>& entries,
                    ZipWriter::NameEncoding names = ZipWriter::NameEncoding::Utf8)
    {
        // Each call writes a new numbered archive, so earlier archives in the same test are never
        // overwritten.
        const QString path = m_dir.filePath(QStringLiteral("a%1.zip").arg(++m_count));
        ZipWriter zip(path, names);
        for (const auto& [name, data] : entries)
            EXPECT_TRUE(zip.addData(name, data));
        EXPECT_TRUE(zip.close());
        return path;
    }
    // The target folder does not exist until something is extracted, which the not-an-archive test
    // relies on.
    QString target() const { return m_dir.filePath(QStringLiteral("subject/MedicalDB")); }
    QByteArray read(const QString& relative) const
    {
        QFile file(QDir(target()).filePath(relative));
        // A missing file reads as a marker that differs from any expected content, empty content
        // included.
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
        // The target is emptied between encodings so the second pass cannot pass on the first
        // pass's file.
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
    // A name written with backslashes is reported and placed exactly like the same name with
    // slashes.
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
    // Parent steps, an absolute path and a drive letter are each refused, and only ok.txt lands in
    // the target.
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
    // An error page saved as a zip and a missing file both fail to open, and neither creates the
    // target folder.
    EXPECT_FALSE(extractArchive(junk.fileName(), target()).opened);
    EXPECT_FALSE(extractArchive(m_dir.filePath(QStringLiteral("none.zip")), target()).opened);
    EXPECT_FALSE(QFileInfo::exists(target()));
}

// A name of `bytes` bytes made of folders of at most 200 bytes each, so that
// the file system takes it when it is let through.
QString longName(int bytes)
{
    QString name;
    // Every position whose index modulo 201 is 200 gets '/', so segments hold 200 bytes. For 1024
    // bytes, slashes fall at 200, 401, 602, 803 and 1004, leaving a last segment of 19 bytes.
    while (name.size() < bytes)
        name += name.size() % 201 == 200 ? u'/' : u'n';
    // Ending in 'x' keeps the name from ending in '/', which would make it a folder entry.
    name[name.size() - 1] = u'x';
    return name;
}

TEST_F(ArchiveExtractorTest, NamesOfAnyLengthAreReadWholeAndOverlongOnesRefuseTheArchive)
{
    const struct {
        const char* label;
        int bytes;
        bool accepted;
    } cases[] = {
        {"a_name_at_the_limit", 1024, true},       {"just_over_the_limit", 1025, false},
        {"filling_a_4_KiB_buffer", 4096, false},   {"longer_than_a_4_KiB_buffer", 5000, false},
        {"the_longest_a_zip_holds", 65535, false},
    };
    for (const auto& c : cases) {
        QDir(target()).removeRecursively();
        const QString name = longName(c.bytes);
        const ExtractionResult result =
            extractArchive(archive({{name, "data"}, {QStringLiteral("ok.txt"), "ok"}}), target());
        EXPECT_TRUE(result.opened) << c.label;
        if (c.accepted) {
            EXPECT_TRUE(result.complete()) << c.label << ": " << result.overLimit.toStdString();
            EXPECT_EQ(result.written, QStringList({name, QStringLiteral("ok.txt")})) << c.label;
            EXPECT_EQ(read(name), "data") << c.label;
        } else {
            // One overlong name refuses the whole archive, so even ok.txt is not written.
            EXPECT_TRUE(result.overLimit.contains(QStringLiteral("name"))) << c.label;
            EXPECT_TRUE(result.written.isEmpty()) << c.label;
            EXPECT_EQ(everyFile(), QStringList()) << c.label;
        }
    }
}

void putU16(QByteArray& out, quint32 value)
{
    // Zip fields are little-endian: low byte first.
    out.append(char(value & 0xff)).append(char((value >> 8) & 0xff));
}

void putU32(QByteArray& out, quint32 value)
{
    putU16(out, value & 0xffff);
    putU16(out, value >> 16);
}

// A stored entry's local header and data, then a central directory whose
// entries all point at that one stretch of the file.
QByteArray sharedDataArchive(const QStringList& names, const QByteArray& data)
{
    const quint32 crc =
        quint32(crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
    const auto fixed = [&](QByteArray& out) {
        putU16(out, 20);   // version needed
        putU16(out, 0);    // flags
        putU16(out, 0);    // stored
        putU32(out, 0x21); // time and date
        putU32(out, crc);
        putU32(out, quint32(data.size())); // compressed
        putU32(out, quint32(data.size())); // uncompressed
        putU16(out, quint16(names.first().size()));
        putU16(out, 0); // extra
    };
    QByteArray file;
    putU32(file, 0x04034b50);
    fixed(file);
    file += names.first().toLatin1() + data;
    const quint32 directoryStart = quint32(file.size());
    for (const QString& name : names) {
        putU32(file, 0x02014b50);
        putU16(file, 20); // made by
        fixed(file);
        putU16(file, 0); // comment
        putU16(file, 0); // disk
        putU16(file, 0); // internal attributes
        putU32(file, 0); // external attributes
        // Every directory entry gives local header offset 0, so all names read the same 1000
        // bytes.
        putU32(file, 0); // every entry at the one local header
        file += name.toLatin1();
    }
    const quint32 directorySize = quint32(file.size()) - directoryStart;
    // End of central directory record: both disk numbers 0, the entry count twice, then the
    // directory's size and start offset, and no comment.
    putU32(file, 0x06054b50);
    putU16(file, 0);
    putU16(file, 0);
    putU16(file, quint16(names.size()));
    putU16(file, quint16(names.size()));
    putU32(file, directorySize);
    putU32(file, directoryStart);
    putU16(file, 0);
    return file;
}

TEST_F(ArchiveExtractorTest, EntriesSharingStoredDataRefuseTheArchive)
{
    const QString path = m_dir.filePath(QStringLiteral("overlap.zip"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(sharedDataArchive(
        {QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt")},
        QByteArray(1000, 'z')));
    file.close();
    const ExtractionResult result = extractArchive(path, target());
    EXPECT_TRUE(result.opened);
    // Three names sharing one stretch of data refuse the whole archive with an overlap reason
    // before anything is written.
    EXPECT_TRUE(result.overLimit.contains(QStringLiteral("overlap")))
        << result.overLimit.toStdString();
    EXPECT_TRUE(result.written.isEmpty());
    EXPECT_EQ(everyFile(), QStringList());

    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(sharedDataArchive({QStringLiteral("a.txt")}, QByteArray(1000, 'z')));
    file.close();
    // The same layout with a single entry has nothing to overlap and unpacks whole.
    EXPECT_TRUE(extractArchive(path, target()).complete()) << "one entry alone is fine";
    EXPECT_EQ(read(QStringLiteral("a.txt")), QByteArray(1000, 'z'));
}

TEST(EntryNameTest, Table)
{
    // Dots inside a name, as in a..b, are not a parent step, and a trailing slash marks a folder.
    // Empty names, parent steps, leading slashes or backslashes and drive letters, with or without
    // a separator, are unsafe.
    for (const char* safe : {"a.txt", "images/x.png", "images\\x.png", "a..b/c", "dir/"})
        EXPECT_TRUE(isSafeEntryName(QString::fromLatin1(safe))) << safe;
    for (const char* unsafe :
         {"", "../a", "a/../../b", "/etc/passwd", "\\share\\x", "C:x", "d:\\x", ".."})
        EXPECT_FALSE(isSafeEntryName(QString::fromLatin1(unsafe))) << unsafe;
}

} // namespace
