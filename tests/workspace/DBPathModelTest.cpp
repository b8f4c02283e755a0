/*
 * Tests DBPathModel, which keeps one user's settings as a property-list dictionary in a file named
 * after the user in a documents folder. The current bank path sits at the top, and per-bank
 * entries sit under db. Each save writes the file at once, merging into the file as it is on disk
 * at that moment, so two models of one user keep each other's changes. Missing or wrongly shaped
 * values read as std::nullopt or as defaults. The tests also cover unreadable files being moved
 * aside and reported once through DataNotices, the escaping of user names into file names, the
 * removal of stale temporaries and the range checks on display and review settings. The last test
 * checks the paths BankLocation builds for a bank.
 */
#include "workspace/DBPathModel.h"
#include "workspace/BankLocation.h"
#include "workspace/DataNotices.h"
#include "workspace/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Every test gets a new temporary folder. The Documents folder inside it is not made beforehand.
class DBPathModelTest : public ::testing::Test {
protected:
    QString documents() const { return m_dir.filePath(QStringLiteral("Documents")); }

    // Reads the file at the path DBPathModel gives for the user, so tests check the bytes on disk
    // rather than the model's copy.
    QByteArray fileContent(const QString& user) const
    {
        QFile file(DBPathModel::settingsFilePath(documents(), user));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Makes the documents folder first, because some tests write a file before any model has
    // created the folder.
    void writeFile(const QString& user, const QByteArray& content) const
    {
        QDir().mkpath(documents());
        QFile file(DBPathModel::settingsFilePath(documents(), user));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QTemporaryDir m_dir;
};

TEST_F(DBPathModelTest, FirstSignInMakesAnEmptyFileNamedAfterTheUser)
{
    // Building the model alone creates the file, holding an empty dictionary.
    DBPathModel model(QStringLiteral("li_ming"), documents());
    EXPECT_EQ(model.filePath(), QDir(documents()).filePath(QStringLiteral("li_ming.plist")));
    EXPECT_TRUE(QFile::exists(model.filePath()));
    EXPECT_EQ(PropertyList::parseDictionary(fileContent(QStringLiteral("li_ming"))), QVariantMap());
    EXPECT_FALSE(model.currentPath().has_value());
    EXPECT_FALSE(model.categoryName().has_value());
    EXPECT_FALSE(model.typeSetDic().has_value());
    // A chapter with no stored record reads as position "1".
    EXPECT_EQ(model.categoryRecordId(QStringLiteral("3")), u"1");
}

TEST_F(DBPathModelTest, EveryChangeIsInTheFileAtOnce)
{
    DBPathModel model(QStringLiteral("u1"), documents());
    // The current bank is set first, because the per-bank saves below go under its entry.
    model.saveCurrentDBPath(QStringLiteral("zy_zyys"));
    model.saveDownPath(QStringLiteral("http://h/install_1.zip"), QString(64, u'c'));
    model.saveDBName(QStringLiteral("中医执业医师"));
    model.saveDBVersion(QStringLiteral("zy_zyys"), QStringLiteral("3"));
    model.savejson(QStringLiteral("[{\"a\":1}]"));
    model.saveTypeSet(
        {{QStringLiteral("1"), QStringLiteral("30")}, {QStringLiteral("3"), QStringLiteral("2")}});
    model.saveCategorySet(
        {{QStringLiteral("12"), QStringLiteral("1")}, {QStringLiteral("13"), QStringLiteral("0")}});

    // A second model over the same file must report every value, showing that nothing was held
    // back in memory.
    DBPathModel reloaded(QStringLiteral("u1"), documents());
    EXPECT_EQ(reloaded.ksDic(), model.ksDic());
    EXPECT_EQ(reloaded.currentPath(), QStringLiteral("zy_zyys"));
    EXPECT_EQ(reloaded.downPath(), QStringLiteral("http://h/install_1.zip"));
    EXPECT_EQ(reloaded.downSha256(), QString(64, u'c'));
    EXPECT_EQ(reloaded.categoryName(), QStringLiteral("中医执业医师"));
    EXPECT_EQ(reloaded.currentDBVersion(), QStringLiteral("3"));
    EXPECT_EQ(reloaded.typeSetDic()->value(QStringLiteral("1")), u"30");
    EXPECT_EQ(reloaded.categoryDic()->value(QStringLiteral("13")), u"0");
    // savejson keeps its string at the top level under jsonString.
    EXPECT_EQ(reloaded.ksDic().value(QStringLiteral("jsonString")), QStringLiteral("[{\"a\":1}]"));
}

// Type and chapter settings live under the current bank's entry. Switching to B_b shows none of
// A_a's settings, and switching back finds A_a's untouched by what was saved for B_b.
TEST_F(DBPathModelTest, ReturningToASubjectFindsItsSettingsAgain)
{
    DBPathModel model(QStringLiteral("u1"), documents());
    model.saveCurrentDBPath(QStringLiteral("A_a"));
    model.saveTypeSet({{QStringLiteral("1"), QStringLiteral("10")}});
    model.saveCategorySet({{QStringLiteral("5"), QStringLiteral("1")}});
    model.saveCategory(QStringLiteral("5"), QStringLiteral("7"), QStringLiteral("第五章"));

    model.saveCurrentDBPath(QStringLiteral("B_b"));
    EXPECT_FALSE(model.typeSetDic().has_value());
    EXPECT_EQ(model.categoryRecordId(QStringLiteral("5")), u"1");
    model.saveTypeSet({{QStringLiteral("1"), QStringLiteral("99")}});

    model.saveCurrentDBPath(QStringLiteral("A_a"));
    EXPECT_EQ(model.typeSetDic()->value(QStringLiteral("1")), u"10");
    EXPECT_EQ(model.categoryDic()->value(QStringLiteral("5")), u"1");
    EXPECT_EQ(model.categoryRecordId(QStringLiteral("5")), u"7");
}

// Chapter 1 is saved twice, and the later position 6 replaces 4 while chapter 2 keeps 9. Chapter 3
// was never saved and reads "1".
TEST_F(DBPathModelTest, StudyRecordsKeepOtherChaptersAndTakeTheNewestPosition)
{
    DBPathModel model(QStringLiteral("u1"), documents());
    model.saveCurrentDBPath(QStringLiteral("A_a"));
    model.saveCategory(QStringLiteral("1"), QStringLiteral("4"), QStringLiteral("一"));
    model.saveCategory(QStringLiteral("2"), QStringLiteral("9"), QStringLiteral("二"));
    model.saveCategory(QStringLiteral("1"), QStringLiteral("6"), QStringLiteral("一"));

    DBPathModel reloaded(QStringLiteral("u1"), documents());
    EXPECT_EQ(reloaded.categoryRecordId(QStringLiteral("1")), u"6");
    EXPECT_EQ(reloaded.categoryRecordId(QStringLiteral("2")), u"9");
    EXPECT_EQ(reloaded.categoryRecordId(QStringLiteral("3")), u"1");
    // Chapter entries sit at db, then the bank, then catrgory, then the chapter id, each one a
    // dictionary.
    const QVariantMap entry = reloaded.ksDic()[QStringLiteral("db")]
                                  .toMap()[QStringLiteral("A_a")]
                                  .toMap()[QStringLiteral("catrgory")]
                                  .toMap()[QStringLiteral("2")]
                                  .toMap();
    EXPECT_EQ(entry.value(QStringLiteral("name")), QStringLiteral("二"));
}

// An empty stored position reads the same as no record: "1".
TEST_F(DBPathModelTest, EmptyStoredPositionReadsAsOne)
{
    DBPathModel model(QStringLiteral("u1"), documents());
    model.saveCurrentDBPath(QStringLiteral("A_a"));
    model.saveCategory(QStringLiteral("1"), QStringLiteral(""), QStringLiteral("一"));
    EXPECT_EQ(model.categoryRecordId(QStringLiteral("1")), u"1");
}

// saveDBVersion takes its bank as an argument. It creates only B_b's entry, holding just
// dbversion, and leaves the current A_a with no entry and no version.
TEST_F(DBPathModelTest, VersionOfAnotherFolderCreatesOnlyThatEntry)
{
    DBPathModel model(QStringLiteral("u1"), documents());
    model.saveCurrentDBPath(QStringLiteral("A_a"));
    model.saveDBVersion(QStringLiteral("B_b"), QStringLiteral("5"));
    const QVariantMap banks = model.ksDic().value(QStringLiteral("db")).toMap();
    EXPECT_EQ(banks.value(QStringLiteral("B_b")).toMap(),
              (QVariantMap{{QStringLiteral("dbversion"), QStringLiteral("5")}}));
    EXPECT_FALSE(banks.contains(QStringLiteral("A_a")));
    EXPECT_EQ(model.dbVersion(QStringLiteral("B_b")), QStringLiteral("5"));
    EXPECT_FALSE(model.currentDBVersion().has_value());
}

// With no current bank, the name, type and chapter saves have nowhere to go, and the dictionary
// stays empty.
TEST_F(DBPathModelTest, PerBankWritesWithoutACurrentBankChangeNothing)
{
    DBPathModel model(QStringLiteral("u1"), documents());
    model.saveDBName(QStringLiteral("x"));
    model.saveTypeSet({{QStringLiteral("1"), QStringLiteral("1")}});
    model.saveCategory(QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("n"));
    EXPECT_TRUE(model.ksDic().isEmpty());
}

// The file stops partway through a dictionary. The model starts empty. Its first save writes a new
// file holding only the new value, while the original bytes are kept unchanged in a file beside
// it.
TEST_F(DBPathModelTest, AnUnreadableFileIsKeptAsideNeverOverwritten)
{
    const QByteArray unreadable = "{ currentdbpath = zy_zyys; db = { zy_zyys = { catrgory = ";
    writeFile(QStringLiteral("u2"), unreadable);
    DBPathModel model(QStringLiteral("u2"), documents());
    EXPECT_TRUE(model.ksDic().isEmpty());
    EXPECT_FALSE(model.currentPath().has_value());
    EXPECT_EQ(model.categoryRecordId(QStringLiteral("1")), u"1");

    model.saveCurrentDBPath(QStringLiteral("C_c"));
    EXPECT_EQ(PropertyList::parseDictionary(fileContent(QStringLiteral("u2"))),
              (QVariantMap{{QStringLiteral("currentdbpath"), QStringLiteral("C_c")}}));
    // Only the fixed start and end of the kept file's name are matched, so exactly one such file
    // must exist.
    const QStringList aside =
        QDir(documents()).entryList({QStringLiteral("u2.unreadable-*.plist")});
    ASSERT_EQ(aside.size(), 1);
    QFile kept(QDir(documents()).filePath(aside.first()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), unreadable) << "the user's settings are all there to be mended";
}

TEST_F(DBPathModelTest, TheUserIsToldWhereAnUnreadableFileWasKept)
{
    // take() empties the notice list first, so notices from earlier tests do not count.
    DataNotices::take();
    writeFile(QStringLiteral("u5"), "{ junk");
    DBPathModel model(QStringLiteral("u5"), documents());
    const QStringList aside =
        QDir(documents()).entryList({QStringLiteral("u5.unreadable-*.plist")});
    ASSERT_EQ(aside.size(), 1);
    const QStringList notices = DataNotices::take();
    ASSERT_EQ(notices.size(), 1);
    // The notice names where the file was kept, using the platform's native separators.
    EXPECT_TRUE(notices.first().contains(
        QDir::toNativeSeparators(QDir(documents()).filePath(aside.first()))))
        << notices.first().toStdString();
    EXPECT_TRUE(DataNotices::take().isEmpty()) << "told once";
    // The constructor above left a readable file, so this second model must add no notice.
    DBPathModel again(QStringLiteral("u5"), documents());
    EXPECT_TRUE(DataNotices::take().isEmpty()) << "a readable file says nothing";
}

// Two windows of one user, each with the copy it read: a change in one is
// made on the file as it is now, so neither writes over what the other saved.
TEST_F(DBPathModelTest, TwoWindowsOfOneUserKeepEachOthersChanges)
{
    // Two models of one user, each with the copy it read, save alternately. The reread must show
    // every change from both.
    DBPathModel(QStringLiteral("u6"), documents()).saveCurrentDBPath(QStringLiteral("zy_zyys"));
    DBPathModel first(QStringLiteral("u6"), documents());
    DBPathModel second(QStringLiteral("u6"), documents());
    ASSERT_EQ(second.currentPath(), QStringLiteral("zy_zyys"));
    second.saveCategory(QStringLiteral("7"), QStringLiteral("12"), QStringLiteral("阴阳"));
    first.saveFontSize(18);
    second.saveCategory(QStringLiteral("8"), QStringLiteral("3"), QStringLiteral("五行"));
    first.saveNightOn(true);
    first.saveDBVersion(QStringLiteral("zy_zyys"), QStringLiteral("2"));

    DBPathModel reread(QStringLiteral("u6"), documents());
    EXPECT_EQ(reread.displaySettings().fontSize, 18);
    EXPECT_TRUE(reread.displaySettings().nightOn);
    EXPECT_EQ(reread.categoryRecordId(QStringLiteral("7")), u"12");
    EXPECT_EQ(reread.categoryRecordId(QStringLiteral("8")), u"3");
    EXPECT_EQ(reread.currentDBVersion(), QStringLiteral("2"));
    // first saved last, merging the file as it then was, so it also reports the chapter that
    // second saved.
    EXPECT_EQ(first.categoryRecordId(QStringLiteral("8")), u"3") << "the writer sees it too";
}

TEST_F(DBPathModelTest, WhatGnustepToolsWriteIsReadNotLost)
{
    // Hand-written content with a comment line and a data value. The model reads it, and a later
    // save keeps the data value as bytes and moves nothing aside.
    writeFile(QStringLiteral("u4"),
              "// written by hand\n{ currentdbpath = zy_zyys; token = <0fbd 77>; "
              "db = { zy_zyys = { DBname = \"中医\" } } }");
    DBPathModel model(QStringLiteral("u4"), documents());
    EXPECT_EQ(model.currentPath(), QStringLiteral("zy_zyys"));
    EXPECT_EQ(model.categoryName(), QStringLiteral("中医"));
    model.saveDownPath(QStringLiteral("http://h/a.zip"));
    const QVariantMap saved =
        PropertyList::parseDictionary(fileContent(QStringLiteral("u4"))).value();
    EXPECT_EQ(saved.value(QStringLiteral("token")).toByteArray(), QByteArray::fromHex("0fbd77"));
    EXPECT_TRUE(QDir(documents()).entryList({QStringLiteral("*unreadable*")}).isEmpty());
}

// A row of the file-name table: a label, a user name and the expected escaped file name.
struct NameCase {
    const char* name;
    QString userName;
    QString fileName;
};

// gtest prints a parameter through PrintTo. Printing only the label keeps failure output short.
void PrintTo(const NameCase& c, std::ostream* out)
{
    *out << c.name;
}

class SettingsFileNameTest : public DBPathModelTest,
                             public ::testing::WithParamInterface<NameCase> {};

// The escaped name must match the row. The file must sit directly in the documents folder, and a
// new model must find what was saved.
TEST_P(SettingsFileNameTest, StaysInsideTheDocumentsFolderAndSaves)
{
    const NameCase& c = GetParam();
    EXPECT_EQ(DBPathModel::safeFileName(c.userName), c.fileName);
    DBPathModel model(c.userName, documents());
    model.saveCurrentDBPath(QStringLiteral("A_a"));
    EXPECT_EQ(QFileInfo(model.filePath()).absolutePath(), QDir(documents()).absolutePath());
    EXPECT_EQ(DBPathModel(c.userName, documents()).currentPath(), QStringLiteral("A_a"))
        << "saved and found again";
}

INSTANTIATE_TEST_SUITE_P(
    Table, SettingsFileNameTest,
    ::testing::Values(
        NameCase{"plain", QStringLiteral("wang_fang"), QStringLiteral("wang_fang")},
        NameCase{"chinese", QStringLiteral("王芳"), QStringLiteral("王芳")},
        NameCase{"parent_folder", QStringLiteral("../escaped"), QStringLiteral("%2E.%2Fescaped")},
        NameCase{"separator", QStringLiteral("a/b"), QStringLiteral("a%2Fb")},
        NameCase{"backslash", QStringLiteral("a\\b"), QStringLiteral("a%5Cb")},
        NameCase{"trailing_newline", QStringLiteral("abc\n"), QStringLiteral("abc%0A")},
        NameCase{"percent", QStringLiteral("a%2Fb"), QStringLiteral("a%252Fb")}),
    [](const auto& info) { return std::string(info.param.name); });

// Names such as u5.plist.Ab12Cd are removed, while the settings file and unrelated files stay.
TEST_F(DBPathModelTest, StaleTemporariesAreRemovedAtStart)
{
    writeFile(QStringLiteral("u5"), "{ }");
    for (const char* name : {"u5.plist.Ab12Cd", "u5.plist.zzzzzz"})
        QFile(QDir(documents()).filePath(QString::fromLatin1(name))).open(QIODevice::WriteOnly);
    QFile(QDir(documents()).filePath(QStringLiteral("notes.txt"))).open(QIODevice::WriteOnly);
    DBPathModel::removeStaleTemporaries(documents());
    // entryList sorts by name, so the order of the expected list matters.
    EXPECT_EQ(QDir(documents()).entryList(QDir::Files),
              (QStringList{QStringLiteral("notes.txt"), QStringLiteral("u5.plist")}));
}

// currentdbpath holds a dictionary and db holds a plain string, so both read as missing. A save
// then replaces the bad db, and the new version reads back.
TEST_F(DBPathModelTest, ValuesOfTheWrongShapeReadAsMissing)
{
    writeFile(QStringLiteral("u3"), "{ currentdbpath = { x = y; }; db = oops; }");
    DBPathModel model(QStringLiteral("u3"), documents());
    EXPECT_FALSE(model.currentPath().has_value());
    EXPECT_FALSE(model.dbVersion(QStringLiteral("x")).has_value());
    model.saveDBVersion(QStringLiteral("A_a"), QStringLiteral("1"));
    EXPECT_EQ(model.dbVersion(QStringLiteral("A_a")), QStringLiteral("1"));
}

TEST_F(DBPathModelTest, TwoUsersKeepTheirOwnFiles)
{
    DBPathModel first(QStringLiteral("first"), documents());
    DBPathModel second(QStringLiteral("second"), documents());
    first.saveCurrentDBPath(QStringLiteral("A_a"));
    second.saveCurrentDBPath(QStringLiteral("B_b"));
    EXPECT_EQ(DBPathModel(QStringLiteral("first"), documents()).currentPath(),
              QStringLiteral("A_a"));
    EXPECT_EQ(DBPathModel(QStringLiteral("second"), documents()).currentPath(),
              QStringLiteral("B_b"));
}

// Nothing stored gives DisplaySettings(). Each model below reads the file afresh, so
// saveNightOn(false) changes only night mode and keeps font size 10.
TEST_F(DBPathModelTest, DisplaySettingsComeBackFromTheFile)
{
    EXPECT_EQ(DBPathModel(QStringLiteral("reader"), documents()).displaySettings(),
              DisplaySettings())
        << "nothing stored";
    {
        DBPathModel model(QStringLiteral("reader"), documents());
        model.saveFontSize(10);
        model.saveNightOn(true);
    }
    EXPECT_EQ(DBPathModel(QStringLiteral("reader"), documents()).displaySettings(),
              (DisplaySettings{10, true}));
    DBPathModel(QStringLiteral("reader"), documents()).saveNightOn(false);
    EXPECT_EQ(DBPathModel(QStringLiteral("reader"), documents()).displaySettings(),
              (DisplaySettings{10, false}));
}

// The font size must be a whole number from 10 to 20, and isNightOn must be 0 or 1. Anything else,
// including strings, fractions and nested values, gives the defaults of 14 and false.
TEST_F(DBPathModelTest, StoredDisplayValuesOutOfRangeOrUnreadableAreTheDefaults)
{
    struct Case {
        const char* stored;
        DisplaySettings expected;
    };
    const Case cases[] = {
        {"commonFontSize = 20; isNightOn = 1;", {20, true}},
        {"commonFontSize = 9; isNightOn = 0;", {14, false}},
        {"commonFontSize = 21;", {14, false}},
        {"commonFontSize = -16;", {14, false}},
        {"commonFontSize = 16.5;", {14, false}},
        {"commonFontSize = big; isNightOn = yes;", {14, false}},
        {"commonFontSize = \"\"; isNightOn = 2;", {14, false}},
        {"commonFontSize = { a = 16; }; isNightOn = (1);", {14, false}},
    };
    for (const Case& c : cases) {
        // The same file is rewritten for each row, and a fresh model reads only that row's values.
        writeFile(QStringLiteral("junk"), QByteArray("{ ") + c.stored + " }");
        EXPECT_EQ(DBPathModel(QStringLiteral("junk"), documents()).displaySettings(), c.expected)
            << c.stored;
    }
}

// When nothing is stored, the limit is ReviewLimit::kDefault. Stored values from 50 to 1000 are
// kept, and values outside that range or of the wrong kind read as 200.
TEST_F(DBPathModelTest, TheReviewLimitIsKeptWithinItsRange)
{
    EXPECT_EQ(DBPathModel(QStringLiteral("limit"), documents()).reviewLimit(),
              ReviewLimit::kDefault)
        << "none chosen";
    DBPathModel(QStringLiteral("limit"), documents()).saveReviewLimit(350);
    EXPECT_EQ(DBPathModel(QStringLiteral("limit"), documents()).reviewLimit(), 350);
    const struct {
        const char* stored;
        int expected;
    } cases[] = {
        {"reviewLimit = 50;", 50},          {"reviewLimit = 1000;", 1000},
        {"reviewLimit = 49;", 200},         {"reviewLimit = 1001;", 200},
        {"reviewLimit = -100;", 200},       {"reviewLimit = many;", 200},
        {"reviewLimit = { a = 1; };", 200},
    };
    for (const auto& c : cases) {
        writeFile(QStringLiteral("junk"), QByteArray("{ ") + c.stored + " }");
        EXPECT_EQ(DBPathModel(QStringLiteral("junk"), documents()).reviewLimit(), c.expected)
            << c.stored;
    }
}

// All paths hang off the caches folder plus the bank name. The zip sits there beside a MedicalDB
// folder that holds MedicalDB.db and images. hasDB is true only when a file is at DBPath: a folder
// of that name does not count.
TEST(BankLocationTest, PathsOfTheCurrentBank)
{
    QTemporaryDir caches;
    const BankLocation bank(caches.path(), QStringLiteral("zy_zyys"));
    const QString root = caches.path() + QStringLiteral("/zy_zyys");
    EXPECT_EQ(bank.downPath(), root);
    EXPECT_EQ(bank.zipPath(), root + QStringLiteral("/MedicalDB.zip"));
    EXPECT_EQ(bank.DBPath(), root + QStringLiteral("/MedicalDB/MedicalDB.db"));
    EXPECT_EQ(bank.imgPath(), root + QStringLiteral("/MedicalDB/images"));
    EXPECT_FALSE(bank.hasDB());
    QDir().mkpath(root + QStringLiteral("/MedicalDB/MedicalDB.db")); // a folder is no database
    EXPECT_FALSE(bank.hasDB());
    // The folder is removed so that a file can be created at the same path.
    QDir().rmdir(bank.DBPath());
    QFile file(bank.DBPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_TRUE(bank.hasDB());
}

} // namespace
