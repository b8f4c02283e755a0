// The preview's setup in process: the source's bank built and installed in
// a throwaway home, the preview account signed in on the home screen, and
// the home gone afterwards.
#include "app/Preview.h"
#include "bank/DAO.h"
#include "platform/AlertView.h"
#include "platform/Animations.h"
#include "platform/ImageButton.h"
#include "platform/NavigationController.h"
#include "platform/TableView.h"
#include "platform/Window.h"
#include "screens/MainViewController.h"
#include "tests/app/PreviewSources.h"
#include "tests/support/WindowPoints.h"
#include "workspace/AppFolders.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A complete row: chapter path 基础>阴阳, an empty 病例 column, five options, answer A, an explanation
// and no picture.
const QString kOneRow = QStringLiteral("A1型题,基础>阴阳,,“阴平阳秘”出自,素问,灵枢,难经,伤寒论,"
                                       "金匮要略,A,出自《素问》,");
// The same row with the stem column left empty, which the import refuses as a row.
const QString kNoStem =
    QStringLiteral("A1型题,基础>阴阳,,,素问,灵枢,难经,伤寒论,金匮要略,A,题干空着,");

// Animations are made instant for each test so UI steps finish without waiting, and are switched
// back afterwards; m_sources is a temporary folder for the sources that is removed with the
// fixture.
class PreviewTest : public ::testing::Test {
protected:
    void SetUp() override { Animations::setInstant(true); }
    void TearDown() override { Animations::setInstant(false); }

    QString path(const QString& name) const { return m_sources.filePath(name); }

    QTemporaryDir m_sources;
};

TEST_F(PreviewTest, OpensTheSourcesBankOnTheHomeScreenAndLeavesNothing)
{
    // The user's home variable is read first, so the test can later show that the preview put it
    // back.
    const QString userHome = qEnvironmentVariable(AppFolders::kHomeVariable);
    const QString source = path(QStringLiteral("中药学"));
    PreviewSources::writeFolder(source);
    QString previewHome;
    {
        // The preview lives only in this block, so its destructor has run before the checks after
        // the block.
        Preview preview(source);
        previewHome = preview.homeFolder();
        ASSERT_FALSE(previewHome.isEmpty());
        // While the preview exists, the data, caches and preferences locations all lie inside its
        // own home.
        EXPECT_EQ(AppFolders::data(), previewHome) << "every folder of the run is the preview's";
        EXPECT_TRUE(AppFolders::caches().startsWith(previewHome));
        EXPECT_TRUE(AppFolders::preferencesFile().startsWith(previewHome));

        const PreviewBank::Built built = preview.build();
        ASSERT_TRUE(built.installed) << built.report.join(u'\n').toStdString();
        EXPECT_TRUE(built.report.isEmpty()) << built.report.join(u'\n').toStdString();
        EXPECT_EQ(built.questions, PreviewSources::kFolderQuestions);
        // Three chapters means the parent chapter and its two sub-chapters.
        EXPECT_EQ(built.chapters, PreviewSources::kFolderChapters);

        AppDelegate app;
        preview.open(app);
        // The title carries the source folder's name.
        EXPECT_EQ(app.window()->windowTitle(), QStringLiteral("Orvane — 预览：中药学"));
        EXPECT_FALSE(app.updateChecker()) << "a preview asks for no update";
        const auto* home = qobject_cast<MainViewController*>(
            app.window()->rootViewController()->topViewController());
        ASSERT_TRUE(home);
        // With no presented view controller, no sign-in screen was shown, so the preview account
        // went straight to the home screen.
        EXPECT_FALSE(app.window()->presentedViewController()) << "no login screen";
        EXPECT_EQ(home->titleLabels()->findChildren<QLabel*>().last()->text(),
                  QStringLiteral("当前科目：中药学"));

        // The account's bank is the source's, its picture among the installed ones.
        const std::shared_ptr<Session> session = preview.session();
        ASSERT_TRUE(session->hasDB());
        EXPECT_TRUE(
            QFileInfo::exists(QDir(session->imgPath()).filePath(QStringLiteral("leaf.png"))));
        DAO dao(session->databaseManager());
        ASSERT_TRUE(dao.bankReadable());
        QStringList chapters; // those holding questions, with their counts
        for (const CategoryDTOPtr& chapter : dao.getAllCategory())
            chapters.append(QStringLiteral("%1 %2")
                                .arg(chapter->categoryName)
                                .arg(chapter->qAmount.value_or(-1)));
        // The parent chapter 中医基础理论 is absent because it holds no questions of its own: 阴阳 holds
        // two and 五行 one.
        EXPECT_EQ(chapters, (QStringList{QStringLiteral("阴阳 2"), QStringLiteral("五行 1")}));
        EXPECT_EQ(dao.getGuideArr().size(), 1);

        // The window is closed before the preview, and the session reads as ended once the preview
        // is closed.
        app.closeWindow();
        preview.close();
        EXPECT_TRUE(session->isEnded());
    }
    // After Preview is destroyed, its home folder is gone and the home variable holds the user's
    // value again.
    EXPECT_FALSE(QFileInfo::exists(previewHome)) << "nothing of the preview survives it";
    EXPECT_EQ(qEnvironmentVariable(AppFolders::kHomeVariable), userHome);
    EXPECT_TRUE(QDir(source).exists(QStringLiteral("bank.json"))) << "the source stays";
}

TEST_F(PreviewTest, SigningOutEndsThePreview)
{
    const QString source = path(QStringLiteral("bank"));
    PreviewSources::writeFolder(source);
    Preview preview(source);
    ASSERT_TRUE(preview.build().installed);
    AppDelegate app;
    preview.open(app);
    auto* home =
        qobject_cast<MainViewController*>(app.window()->rootViewController()->topViewController());
    ASSERT_TRUE(home);
    // The clicks are queued with a zero delay, so they run only once QApplication::exec below has
    // started the event loop that the alert and the sign-out need.
    QTimer::singleShot(0, home, [&] {
        ASSERT_TRUE(WindowPoints::click(home->settingBtn()));
        ASSERT_TRUE(WindowPoints::click(home->settingView()->settingTableView()->cellAt(0, 7)))
            << "注销登录";
        const QList<AlertView*> alerts = AlertView::visibleAlerts(app.window());
        ASSERT_EQ(alerts.size(), 1);
        ASSERT_TRUE(WindowPoints::click(alerts.first()->button(1))) << "确认";
    });
    // Only a hang guard: a sign-out that did not end the run fails here.
    QTimer::singleShot(60000, &app, [] { QCoreApplication::exit(1); });
    // exec returns 0 only if the sign-out quits the loop itself, since the hang guard exits with
    // 1.
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(preview.session()->isEnded());
    app.closeWindow();
}

// One refused or partly refused source: how to write it, whether a bank still gets installed, the
// expected report lines and the number of questions.
struct Refused {
    const char* name;
    std::function<QString(const QString& folder)> writeSource;
    bool opens;
    QStringList reportStarts; // how each line of the report begins, in order
    qsizetype questions;
};

// gtest uses this to print a case as its name instead of its raw bytes.
void PrintTo(const Refused& c, std::ostream* out)
{
    *out << c.name;
}

class RefusedSourceTest : public ::testing::TestWithParam<Refused> {};

TEST_P(RefusedSourceTest, SaysWhatOrvaneBankSays)
{
    QTemporaryDir sources;
    const QString source = GetParam().writeSource(sources.path());
    Preview preview(source);
    const PreviewBank::Built built = preview.build();
    EXPECT_EQ(built.installed, GetParam().opens);
    ASSERT_EQ(built.report.size(), GetParam().reportStarts.size())
        << built.report.join(u'\n').toStdString();
    for (qsizetype i = 0; i < built.report.size(); ++i)
        EXPECT_TRUE(built.report[i].startsWith(GetParam().reportStarts[i]))
            << built.report[i].toStdString();
    EXPECT_EQ(built.questions, GetParam().questions);
    // A source that does not open leaves no installed bank in the caches' preview location, and
    // one that opens does leave one.
    EXPECT_EQ(BankLocation(AppFolders::caches(), QStringLiteral("preview")).hasDB(),
              GetParam().opens);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedSourceTest,
    ::testing::Values(
        Refused{"missing",
                [](const QString& folder) { return folder + QStringLiteral("/nowhere"); },
                false,
                {QStringLiteral("orvane: ")},
                0},
        Refused{"check_error",
                [](const QString& folder) {
                    PreviewSources::writeFaultyFolder(folder);
                    return folder;
                },
                false,
                {QStringLiteral("错误 chapters[0].children[1].groups[0].questions[0].answer"),
                 QStringLiteral("orvane: 1 个错误，没有生成题库")},
                0},
        Refused{"spreadsheet_row_refused",
                [](const QString& folder) {
                    const QString csv = folder + QStringLiteral("/题库.csv");
                    PreviewSources::writeCsv(csv, {kOneRow, kNoStem});
                    return csv;
                },
                true,
                {QStringLiteral("第3行"), QStringLiteral("导入 1 道题（2 个章节）；1 行没有导入")},
                1},
        Refused{"spreadsheet_every_row_refused",
                [](const QString& folder) {
                    const QString csv = folder + QStringLiteral("/题库.csv");
                    // With its only data row refused, nothing is imported and no bank is
                    // installed.
                    PreviewSources::writeCsv(csv, {kNoStem});
                    return csv;
                },
                false,
                {QStringLiteral("第2行"), QStringLiteral("orvane: 没有导入任何题目，没有生成题库")},
                0}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
