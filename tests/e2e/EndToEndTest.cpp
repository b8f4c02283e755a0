// The whole path as a candidate takes it, by clicks and typing only, against
// a real service with the demo bank published.
#include "accounts/screens/LoginViewController.h"
#include "accounts/screens/RegisterViewController.h"
#include "bank/DAO.h"
#include "catalogue/DownLoadModel.h"
#include "catalogue/screens/CategoryViewController.h"
#include "catalogue/screens/ThirdCategoryViewController.h"
#include "platform/AlertView.h"
#include "platform/Animations.h"
#include "platform/ImageButton.h"
#include "platform/NavigationController.h"
#include "platform/Switch.h"
#include "presentation/NormalSelectView.h"
#include "presentation/NoteBookViewController.h"
#include "presentation/QuestionCardViewController.h"
#include "presentation/QuestionViewController.h"
#include "screens/ApplicationSettingViewController.h"
#include "screens/CategorySetViewController.h"
#include "screens/CategoryTipCell.h"
#include "screens/LearningRecordCell.h"
#include "screens/MainViewController.h"
#include "screens/QCategoryViewController.h"
#include "screens/SearchMenuViewController.h"
#include "screens/SearchViewController.h"
#include "screens/SettingViewController.h"
#include "screens/TypeSetCell.h"
#include "screens/TypeSettingViewController.h"
#include "server/PublishedCatalogue.h"
#include "shell/AppDelegate.h"
#include "tests/support/MemorySecretStore.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestSession.h"
#include "tools/BankArchive.h"
#include "tools/BankSource.h"
#include "workspace/AppFolders.h"
#include "workspace/Configuration.h"

#include <QDir>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Fixture for every end-to-end case: each test gets its own temporary folder, a running service,
// the demo bank built and published as an archive, and a launched application, and the helpers
// below drive the app only through its widgets. Members are destroyed in reverse order, so
// m_signIn goes before m_app, which it holds a reference to, and stopped servers outlive the
// current one.
class EndToEndTest : public ::testing::Test {
protected:
    // The order matters: the service is started and the archive published before launch, so the
    // application starts with the service address already in the environment and a catalogue to
    // fetch from.
    void SetUp() override
    {
        // Makes transitions finish at once so a click's screen is there on the next line; TearDown
        // turns this back off.
        Animations::setInstant(true);
        // Every test starts as on a fresh device: no bank of the subject installed.
        QDir(QDir(AppFolders::caches()).filePath(QStringLiteral("demo_zyys"))).removeRecursively();
        // serverArguments is virtual and SetUp runs after construction, so a subclass override
        // such as DownloadFaultTest's throttle is the one used here.
        startService(serverArguments());
        // A fatal assertion in SetUp makes gtest skip the test body, so no case runs without a
        // bank to publish.
        const BankSource::ReadResult source = BankSource::read(QStringLiteral(ORVANE_DEMO_BANK));
        ASSERT_TRUE(source.content);
        m_bank = *source.content;
        m_archive = m_dir.filePath(QStringLiteral("demo.zip"));
        // build reports success with an empty string; any other text fails the assertion and is
        // printed as the reason.
        ASSERT_EQ(BankArchive::build(m_bank, m_archive, Configuration::bankPassphrase()),
                  QString());
        // Version "1" is the baseline; BadArchiveDownloadTest later publishes "2" and "3" over it.
        publish(m_archive, QStringLiteral("1"));
        // The preferences file lives in the per-test temporary folder, and the same shared store
        // is handed to every launch, so a relaunch within a test still sees accounts saved
        // earlier.
        m_credentials = std::make_shared<CredentialStore>(
            m_dir.filePath(QStringLiteral("prefs.ini")), m_secrets);
        launch();
    }
    // Base service runs with no extra arguments.
    virtual QStringList serverArguments() const { return {}; }

    // A service on the given folder (a restart) or a new one; the application is pointed at it.
    void startService(const QStringList& arguments, const QString& dataFolder = {})
    {
        if (m_server)
            m_stopped.push_back(std::move(m_server)); // it owns the data folder a restart serves
        // An empty dataFolder starts a service on a fresh folder; a non-empty one restarts over
        // the archives already published there.
        m_server = std::make_unique<ServerProcess>(arguments, dataFolder);
        // Both addresses are set again after every start, so a restarted service on a new address
        // is the one the application reaches next.
        ASSERT_TRUE(m_server->isRunning());
        qputenv("ORVANE_ACCOUNT_URL", m_server->url().toUtf8());
        qputenv("ORVANE_CATALOGUE_URL", m_server->url().toUtf8());
    }
    // The last field is the version; an empty returned string means the archive was published.
    void publish(const QString& archive, const QString& version)
    {
        ASSERT_EQ(PublishedCatalogue(m_server->dataFolder())
                      .publish(archive, {QStringLiteral("中医"), QStringLiteral("全国"),
                                         QStringLiteral("zhongyi"), QStringLiteral("中医执业医师"),
                                         QStringLiteral("demo"), QStringLiteral("zyys"), version}),
                  QString());
    }
    // Chooses the demo subject through the settings menu and the selection screens.
    void chooseSubject()
    {
        // Row 0 of the settings menu opens the subject chooser; the first row at each following
        // level selects the demo subject.
        menuRow(0);
        tapRow(top<CategoryViewController>(), 0);
        tapRow(top<ThirdCategoryViewController>(), 0);
    }
    // Needs both checks: after a republish the old bank still makes hasDB true, so only an empty
    // download list as well shows that the new download has finished.
    bool installed() const
    {
        return m_signIn->downloads().downLoadList().isEmpty() && session().hasDB();
    }
    // Restores normal animation timing for whatever runs next in the process.
    void TearDown() override { Animations::setInstant(false); }

    // A start of the application: a new delegate, window and login screen.
    void launch()
    {
        // The sign-in object is reset before the delegate because it was built from a reference to
        // *m_app.
        m_signIn.reset();
        m_app.reset();
        m_app = std::make_unique<AppDelegate>();
        // The factory builds a home screen for each signed-in session; the shared m_credentials
        // keeps saved sign-ins across launches.
        m_signIn = std::make_unique<TestSignIn>(
            *m_app,
            [this](const std::shared_ptr<Session>& session) {
                return new MainViewController(session, *m_app);
            },
            m_credentials);
        // Shows the login screen; every flow below starts from it.
        m_app->didFinishLaunching();
    }

    Session& session() const { return m_signIn->session(); }
    // A presented stack, such as the login screen over home, takes precedence over the root stack.
    NavigationController* stack() const
    {
        NavigationController* presented = m_app->window()->presentedViewController();
        return presented ? presented : m_app->window()->rootViewController();
    }
    // qobject_cast yields null when the top screen is of another type, so ASSERT_TRUE(top<X>())
    // checks which screen is showing.
    template <typename Screen> Screen* top() const
    {
        return qobject_cast<Screen*>(stack()->topViewController());
    }
    // Null when the root stack's first screen is not the home screen, which the sign-in waits rely
    // on.
    MainViewController* home() const
    {
        return qobject_cast<MainViewController*>(
            m_app->window()->rootViewController()->viewControllers().first());
    }

    // Commits the whole text as one input-method event rather than key presses, so Chinese text
    // arrives intact; selectAll first makes the commit replace any earlier content.
    static void type(QLineEdit* field, const QString& text)
    {
        field->setFocus();
        field->selectAll();
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QCoreApplication::sendEvent(field, &commit);
    }
    // Clicks near the left edge at mid-height: a 200×40 widget is hit at (5, 20), a 6×10 one at
    // (3, 5).
    void click(QWidget* widget) const
    {
        ASSERT_TRUE(widget);
        QTest::mouseClick(widget, Qt::LeftButton, {},
                          QPoint(std::min(5, widget->width() / 2), widget->height() / 2));
    }
    // Tables may fill after the screen appears, so the cell is awaited before the click.
    void tapRow(BaseViewController* screen, int row, int section = 0) const
    {
        ASSERT_TRUE(screen);
        ASSERT_TRUE(
            waitUntil([&] { return screen->tableView()->cellAt(section, row) != nullptr; }));
        click(screen->tableView()->cellAt(section, row));
    }
    // Message of the most recent visible alert, or an empty string when none is showing.
    QString alert() const
    {
        const QList<AlertView*> alerts = AlertView::visibleAlerts(m_app->window());
        return alerts.isEmpty() ? QString() : alerts.last()->message();
    }
    // Waits for an alert first because many actions raise theirs only after background work;
    // button 0 is the default.
    void pressAlert(int button = 0) const
    {
        ASSERT_TRUE(
            waitUntil([this] { return !AlertView::visibleAlerts(m_app->window()).isEmpty(); }));
        click(AlertView::visibleAlerts(m_app->window()).last()->button(button));
    }
    // Goes back through the top screen's left bar item, as a user would.
    void back() const
    {
        auto* screen = qobject_cast<BaseViewController*>(stack()->topViewController());
        ASSERT_TRUE(screen);
        click(screen->leftBarItem());
    }
    // Rows used by the tests: 0 subject choice, 1 exam settings, 2 application settings, 5
    // downloads, 7 sign out.
    void menuRow(int row) const
    {
        click(home()->settingBtn());
        click(home()->settingView()->settingTableView()->cellAt(0, row));
    }
    void homeTab() const { click(home()->zhinanBtn()); }

    // Starts from the login screen and succeeds only once home exists and nothing is presented any
    // more, that is, the login stack has been dismissed.
    void registerAccount(const QString& account, const QString& password)
    {
        click(top<LoginViewController>()->regiestBtn());
        auto* form = top<RegisterViewController>();
        ASSERT_TRUE(form);
        type(form->userTextFld(), account);
        type(form->passwdTextFld(), password);
        type(form->againpswdTextFld(), password);
        click(form->reginstBtn());
        ASSERT_TRUE(waitUntil(
            [this] { return home() != nullptr && !m_app->window()->presentedViewController(); }));
    }
    // Same wait as registerAccount, for an existing account.
    void signIn(const QString& account, const QString& password)
    {
        auto* login = top<LoginViewController>();
        ASSERT_TRUE(login);
        type(login->nameTF(), account);
        type(login->passwordTF(), password);
        click(login->loginBtn());
        ASSERT_TRUE(waitUntil(
            [this] { return home() != nullptr && !m_app->window()->presentedViewController(); }));
    }
    // Presses a function of the home screen's grid and waits for its screen:
    // the bank's first open may still run under the busy overlay.
    void pressGrid(HomeFunction function)
    {
        // Any screen other than home on top counts as arrival.
        click(home()->gridButton(function));
        ASSERT_TRUE(waitUntil([this] { return stack()->topViewController() != home(); }));
    }
    // The practice screen for the first chapter of the first part, through a grid function.
    QuestionViewController* openFirstChapter(HomeFunction gridTag)
    {
        // Returns null when the grid function opens statistics, whose second level is a list
        // rather than a practice screen. It checks with EXPECT because ASSERT cannot return a
        // value, and a failed tapRow only returns from tapRow, so callers check the result.
        homeTab();
        pressGrid(gridTag);
        tapRow(top<QCategoryViewController>(), 0); // 中医基础理论
        auto* chapters = top<QCategoryViewController>();
        if (!chapters || chapters->mode() == PracticeMode::Statistics)
            return nullptr;
        tapRow(chapters, 0); // 阴阳学说
        auto* practice = top<QuestionViewController>();
        EXPECT_TRUE(waitUntil([practice] { return practice && practice->currentQView(); }));
        return practice;
    }
    // Pops one screen per back() until only the root remains.
    void popToHome() const
    {
        while (stack()->viewControllers().size() > 1)
            back();
    }
    // Opens the bank before querying and returns the first column of the first row; it stays empty
    // when there is no queue, the query fails or no row matches.
    QString bankValue(const QString& sql) const
    {
        QString value;
        DAO(session().databaseManager()).openBank();
        if (auto queue = session().databaseManager().databaseQueue()) {
            queue->runWithConnection([&](SqlConnection& db) {
                std::optional<ResultSet> rows = db.executeQuery(sql);
                if (rows && rows->next())
                    value = rows->stringForColumnIndex(0);
            });
        }
        return value;
    }

    // Servers replaced by a restart are kept here until the fixture ends.
    std::vector<std::unique_ptr<ServerProcess>> m_stopped;
    std::unique_ptr<ServerProcess> m_server;
    QTemporaryDir m_dir;
    // Parsed demo bank, kept to compare the installed question count with.
    BankContent m_bank;
    // Path of the good archive, read again when a test builds a broken copy.
    QString m_archive;
    // Secrets stay in memory for the fixture's lifetime and back m_credentials.
    std::shared_ptr<MemorySecretStore> m_secrets = std::make_shared<MemorySecretStore>();
    std::shared_ptr<CredentialStore> m_credentials;
    std::unique_ptr<AppDelegate> m_app;
    std::unique_ptr<TestSignIn> m_signIn;
};

TEST_F(EndToEndTest, ACandidatesWholeWayAndItsWorkAfterARestart)
{
    // Registration leaves the home screen showing with no subject chosen.
    registerAccount(QStringLiteral("li_ming"), QStringLiteral("pass1234"));

    // Choose a subject; its bank downloads and installs.
    chooseSubject();
    // Download and install of the whole bank get 30 seconds.
    ASSERT_TRUE(waitUntil([this] { return installed(); }, 30000));

    // Practise a chapter: an answer, a favourite, a note, then on to question 2 and away.
    QuestionViewController* practice = openFirstChapter(HomeFunction::ChapterPractice);
    ASSERT_TRUE(practice);
    // Kept to look up this question's stored favourite, note and status after the relaunch.
    const QString first = practice->currentQView()->myQuestion()->medicalId;
    // Picks the first choice, then confirms it with the OK button.
    click(practice->qView()->choiceView()->selectCtrl()->selectArray.at(0));
    click(practice->qView()->okBtn());
    click(practice->collectBtn());
    click(practice->recordBtn());
    auto* editor = top<NoteBookViewController>();
    ASSERT_TRUE(editor);
    // The note goes in as one committed input-method event, like type() does for line edits.
    editor->noteTextView()->setFocus();
    QInputMethodEvent note;
    note.setCommitString(QStringLiteral("阴阳转化：重阴必阳"));
    QCoreApplication::sendEvent(editor->noteTextView(), &note);
    click(editor->submitBtn());
    // Acknowledges the save alert, after which the editor closes and the practice screen is on top
    // again.
    pressAlert();
    ASSERT_TRUE(waitUntil([&] { return top<QuestionViewController>() == practice; }));
    click(practice->nextBtn());
    // The question left on; the learning record must resume here, now and after the relaunch.
    const QString second = practice->currentQView()->myQuestion()->medicalId;
    popToHome();

    // The learning record resumes at the question left.
    practice = openFirstChapter(HomeFunction::LearningRecord);
    ASSERT_TRUE(practice);
    EXPECT_EQ(practice->currentQView()->myQuestion()->medicalId, second);
    popToHome();

    // Exam settings: two A1 questions from the first chapter; the mock paper follows them.
    menuRow(1);
    tapRow(top<SettingViewController>(), 0);
    auto* types = top<TypeSettingViewController>();
    ASSERT_TRUE(types);
    // The first row's count field; Return commits the typed "2" before the next button is pressed.
    auto* countField = static_cast<TypeSetCell*>(types->tableView()->cellAt(0, 0))->numberTF();
    type(countField, QStringLiteral("2"));
    QTest::keyClick(countField, Qt::Key_Return);
    click(types->nextBtn());
    pressAlert();
    // Row 1 opens the chapter selection, which loads its list before rows can be tapped.
    tapRow(top<SettingViewController>(), 1);
    auto* chapters = top<CategorySetViewController>();
    ASSERT_TRUE(chapters);
    ASSERT_TRUE(waitUntil([chapters] { return !chapters->loading(); }));
    tapRow(chapters, 0);
    click(chapters->nextBtn());
    pressAlert();
    popToHome();
    homeTab();
    pressGrid(HomeFunction::MockExam);
    practice = top<QuestionViewController>();
    ASSERT_TRUE(waitUntil([&] { return practice->currentQView() != nullptr; }));
    // The mock paper holds exactly the two questions the settings asked for.
    ASSERT_EQ(practice->model().questionArray().size(), 2);
    click(practice->nextBtn());
    // With two questions, the button on the second reads "交卷", and pressing it hands the paper in.
    EXPECT_EQ(practice->nextBtn()->text(), QStringLiteral("交卷"));
    click(practice->nextBtn());
    ASSERT_TRUE(waitUntil([&] { return !alert().isEmpty(); })) << "the paper is stored first";
    EXPECT_TRUE(alert().startsWith(QStringLiteral("考试结果如下：一共2道选择题")));
    pressAlert();
    popToHome();

    // Statistics and wrong questions count what was practised.
    homeTab();
    pressGrid(HomeFunction::Statistics);
    tapRow(top<QCategoryViewController>(), 0);
    auto* statistics = top<QCategoryViewController>();
    ASSERT_TRUE(statistics);
    auto* row = static_cast<LearningRecordCell*>(statistics->tableView()->cellAt(0, 0));
    ASSERT_TRUE(row);
    // At least the question answered in chapter practice is counted.
    EXPECT_GE(row->practiceStrLbl()->text().toInt(), 1);
    popToHome();
    homeTab();
    pressGrid(HomeFunction::Favourites);
    tapRow(top<QCategoryViewController>(), 0);
    auto* favourites = top<QCategoryViewController>();
    ASSERT_TRUE(favourites);
    // The single favourite from chapter practice shows as a count of 1 on its chapter.
    EXPECT_EQ(
        static_cast<CategoryTipCell*>(favourites->tableView()->cellAt(0, 0))->titleLab()->text(),
        QStringLiteral("阴阳学说(1题)"));
    popToHome();

    // Search.
    click(home()->rightBarItem()); // the search button
    tapRow(top<SearchMenuViewController>(), 0);
    auto* search = top<SearchViewController>();
    ASSERT_TRUE(search);
    type(search->searchTextFld(), QStringLiteral("阴阳"));
    click(search->searchBtn());
    ASSERT_TRUE(waitUntil([search] { return !search->searching(); }));
    EXPECT_GT(search->resultCount(), 0);
    popToHome();

    // Font size and night mode.
    menuRow(2);
    auto* settings = top<ApplicationSettingViewController>();
    ASSERT_TRUE(settings);
    // One press on addBtn takes the font size to 15; the relaunch below expects 14 before anyone
    // signs in.
    click(settings->addBtn());
    click(settings->modeSwitch());
    EXPECT_EQ(m_app->commonFontSize(), 15.0f);
    EXPECT_TRUE(m_app->isNightOn());
    popToHome();

    // Sign out; a second user shares the installed banks but not the settings.
    menuRow(7);
    // Button 1 of the confirmation alert signs out.
    pressAlert(1);
    // The login screen comes once the last sync has ended.
    ASSERT_TRUE(waitUntil([this] { return top<LoginViewController>() != nullptr; }, 30000));
    registerAccount(QStringLiteral("wang_fang"), QStringLiteral("pass5678"));
    // The second account sees no subject chosen, even though the bank is installed on the device.
    EXPECT_EQ(home()->titleLabels()->findChildren<QLabel*>().last()->text(),
              QStringLiteral("暂未选择科目"));

    // A new start: the first user's work is all there.
    launch();
    EXPECT_EQ(m_app->commonFontSize(), 14.0f);
    EXPECT_FALSE(m_app->isNightOn());
    signIn(QStringLiteral("li_ming"), QStringLiteral("pass1234"));
    EXPECT_EQ(home()->titleLabels()->findChildren<QLabel*>().last()->text(),
              QStringLiteral("当前科目：中医执业医师"));
    // The favourite flag and note typed in practice were written to the first question's row.
    EXPECT_EQ(
        bankValue(QStringLiteral("select userFav || '|' || userNote from tQue where queId = %1")
                      .arg(first)),
        QStringLiteral("1|阴阳转化：重阴必阳"));
    // Answering left a status other than "0" on that question.
    EXPECT_NE(bankValue(QStringLiteral("select userStatus from tQue where queId = %1").arg(first)),
              u"0");
    DBPathModel& saved = session().dbModel();
    // The exam settings survive: type "1" is set to 2 questions, and category "101" keeps position
    // "2".
    EXPECT_EQ(saved.typeSetDic().value_or(StringDictionary()).value(QStringLiteral("1")), u"2");
    EXPECT_EQ(saved.categoryRecordId(QStringLiteral("101")), u"2");
    practice = openFirstChapter(HomeFunction::LearningRecord);
    ASSERT_TRUE(practice);
    EXPECT_EQ(practice->currentQView()->myQuestion()->medicalId, second)
        << "resumes where it was left";
}

// The same path with a service that sends archives slowly.
class DownloadFaultTest : public EndToEndTest {
protected:
    // 8000 bytes per second slows the archive enough that the service can be killed while it is
    // still sending.
    QStringList serverArguments() const override
    {
        return {QStringLiteral("--bytes-per-second"), QStringLiteral("8000")};
    }
    // Row count of tQue in the installed bank.
    QString question7() const { return bankValue(QStringLiteral("select count(*) from tQue")); }
};

TEST_F(DownloadFaultTest, AServiceKilledMidDownloadIsResumedAfterItsRestart)
{
    registerAccount(QStringLiteral("zhao_lei"), QStringLiteral("pass1234"));
    chooseSubject();
    // The partial download is written beside the bank folder under this name, and a resume
    // continues from it.
    const QString part = QDir(session().downPath()).filePath(QStringLiteral("MedicalDB.zip.part"));
    // More than 8000 bytes means over a second of transfer has passed, so the kill lands
    // mid-download.
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(part).size() > 8000; }, 20000));
    // Read before the kill so the restarted service serves the same published archives.
    const QString data = m_server->dataFolder();
    m_server->kill();
    // The first download entry must be flagged failed rather than silently dropped.
    ASSERT_TRUE(waitUntil(
        [this] {
            return !m_signIn->downloads().downLoadList().isEmpty() &&
                   m_signIn->downloads().downLoadList().first()->failed;
        },
        20000));
    const qint64 kept = QFileInfo(part).size();
    EXPECT_GT(kept, 8000) << "the part is kept for a resume";

    startService({}, data); // the same archives, on a new address
    // Choosing the subject again is what restarts the download.
    chooseSubject();
    ASSERT_TRUE(waitUntil([this] { return installed(); }, 30000));
    // A count equal to the source's questions shows the resumed file assembled into a complete
    // bank.
    EXPECT_EQ(question7(), QString::number(m_bank.questions.size())) << "the bank installed whole";
}

// One broken-archive variant: name labels the test and its failure messages, and truncate picks
// halving over byte flipping.
struct BadArchiveCase {
    const char* name;
    bool truncate;
};

// Lets gtest print a parameter by its name instead of its raw bytes.
void PrintTo(const BadArchiveCase& c, std::ostream* out)
{
    *out << c.name;
}

class BadArchiveDownloadTest : public EndToEndTest,
                               public ::testing::WithParamInterface<BadArchiveCase> {};

// The good bank is installed first so there is an old bank that must survive the bad one.
TEST_P(BadArchiveDownloadTest, TheOldBankStaysTheFailureShowsAndChoosingAgainDownloadsAgain)
{
    registerAccount(QStringLiteral("sun_li"), QStringLiteral("pass1234"));
    chooseSubject();
    ASSERT_TRUE(waitUntil([this] { return installed(); }, 30000));
    const QString before = bankValue(QStringLiteral("select count(*) from tQue"));

    QFile good(m_archive);
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    QByteArray bytes = good.readAll();
    // For a 3000-byte archive, truncation keeps bytes 0 to 1499; corruption XORs bytes 1000 to
    // 1063 with 0x5A and keeps the length.
    if (GetParam().truncate) {
        bytes.truncate(bytes.size() / 2);
    } else {
        for (qsizetype i = bytes.size() / 3; i < bytes.size() / 3 + 64; ++i)
            bytes[i] = char(bytes[i] ^ 0x5A);
    }
    const QString bad = m_dir.filePath(QStringLiteral("bad.zip"));
    QFile out(bad);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    // Version "2" is newer than the installed "1", so choosing the subject fetches the bad
    // archive.
    publish(bad, QStringLiteral("2"));
    chooseSubject();
    ASSERT_TRUE(waitUntil(
        [this] {
            return !m_signIn->downloads().downLoadList().isEmpty() &&
                   m_signIn->downloads().downLoadList().first()->failed;
        },
        20000))
        << GetParam().name;
    // The failed install left the old bank's rows as they were.
    EXPECT_EQ(bankValue(QStringLiteral("select count(*) from tQue")), before) << GetParam().name;
    // Row 5 opens the downloads list; its first cell's last label must contain "下载失败".
    menuRow(5);
    auto* downloads = qobject_cast<BaseViewController*>(stack()->topViewController());
    ASSERT_TRUE(downloads);
    ASSERT_TRUE(downloads->tableView()->cellAt(0, 0));
    EXPECT_TRUE(
        downloads->tableView()->cellAt(0, 0)->findChildren<QLabel*>().last()->text().contains(
            QStringLiteral("下载失败")));
    popToHome();

    // The good archive goes out as "3", above the failed "2", so choosing again downloads again.
    publish(m_archive, QStringLiteral("3"));
    chooseSubject();
    ASSERT_TRUE(waitUntil([this] { return installed(); }, 30000)) << GetParam().name;
}

// The name lambda makes the generated test names end in "truncated" and "corrupt".
INSTANTIATE_TEST_SUITE_P(Table, BadArchiveDownloadTest,
                         ::testing::Values(BadArchiveCase{"truncated", true},
                                           BadArchiveCase{"corrupt", false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
