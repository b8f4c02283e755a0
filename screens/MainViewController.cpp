#include "screens/MainViewController.h"

#include "bank/CategoryModel.h"
#include "bank/DAO.h"
#include "catalogue/DownLoadModel.h"
#include "catalogue/SubjectChooser.h"
#include "catalogue/screens/CategoryViewController.h"
#include "catalogue/screens/DownLoadManagerViewController.h"
#include "platform/AlertView.h"
#include "platform/Background.h"
#include "platform/ImageButton.h"
#include "platform/NavigationController.h"
#include "platform/TextStyle.h"
#include "platform/core/MainThread.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UpdateChecker.h"
#include "prep/ExamCountdown.h"
#include "prep/PrepClock.h"
#include "prep/screens/MockExamStartViewController.h"
#include "prep/screens/PaperReportViewController.h"
#include "prep/screens/PrepPage.h"
#include "prep/screens/ReviewRun.h"
#include "prep/screens/StudyReportViewController.h"
#include "presentation/PracticeLauncher.h"
#include "screens/ApplicationSettingViewController.h"
#include "screens/ExamGuideViewController.h"
#include "screens/ExamHelperViewController.h"
#include "screens/QCategoryViewController.h"
#include "screens/SearchMenuViewController.h"
#include "screens/SettingView.h"
#include "screens/SettingViewController.h"
#include "screens/SyncRow.h"
#include "shell/AppDelegate.h"
#include "shell/Theme.h"
#include "shell/UpdateOfferAlert.h"
#include "workspace/DataNotices.h"

#include <QFontMetrics>
#include <QLabel>
#include <QTimer>

namespace {

constexpr int kTabHeight = 37;
constexpr int kIndicatorTop = 34;
constexpr int kPages = 3;
constexpr qreal kTabWidth = 320.0 / kPages;
const char* const kGridPictures[] = {"12.png", "3.png", "1.png",  "6.png", "10.png",
                                     "9.png",  "7.png", "11.png", "8.png"};

// What each function's picture says, for a screen reader.
QString functionName(HomeFunction function)
{
    switch (function) {
    case HomeFunction::ChapterPractice: return QStringLiteral("习题集");
    case HomeFunction::MockExam: return QStringLiteral("模拟考试");
    case HomeFunction::ExamGuide: return QStringLiteral("考试指南");
    case HomeFunction::RandomPractice: return QStringLiteral("随机练习");
    case HomeFunction::Favourites: return QStringLiteral("收藏");
    case HomeFunction::Notes: return QStringLiteral("我的笔记");
    case HomeFunction::WrongQuestions: return QStringLiteral("错题");
    case HomeFunction::LearningRecord: return QStringLiteral("学习记录");
    case HomeFunction::Statistics: return QStringLiteral("统计分析");
    }
    return {};
}

} // namespace

MainViewController::MainViewController(std::shared_ptr<Session> session, AppDelegate& app,
                                       QObject* parent)
    : BaseViewController(parent), m_session(std::move(session)), m_app(app)
{
    setTitle(QStringLiteral("Orvane"));
    setShowBackBtn(false);
    setExtendsUnderBars(false);
    setAutomaticallyAdjustsScrollViewInsets(false);
}

ImageButton* MainViewController::gridButton(HomeFunction function) const
{
    return m_grid.value(gridPlace(function));
}

QWidget* MainViewController::titleLabels() const
{
    return titleView();
}

void MainViewController::viewDidLoad()
{
    auto* search = new ImageButton(view());
    search->setObjectName(QStringLiteral("searchButton"));
    search->setAccessibleName(QStringLiteral("搜索"));
    search->setGeometry(15, 5, 38, 38);
    search->setImageNamed(QStringLiteral("search_normal.png"));
    search->setImageNamed(QStringLiteral("search_pressed.png"), ImageButton::State::Pressed);
    connect(search, &ImageButton::clicked, this, &MainViewController::gotoSearch);
    setRightBarItem(search);
    Background::fill(view(), Theme::current().background);

    const QStringList titles{QStringLiteral("主要功能"), QStringLiteral("更多功能"),
                             QStringLiteral("备考")};
    m_tabs =
        new SegmentBar(titles, kTabWidth, kTabHeight, kIndicatorTop, Theme::tabBarLook(), view());
    connect(m_tabs, &SegmentBar::pressed, this, &MainViewController::btnChangeTabAction);

    ScrollView* pager = scrollView();
    for (const HomeFunction function : kHomeFunctions) {
        const int i = gridPlace(function);
        auto* button = new ImageButton(pager->contentView());
        button->setGeometry(15 + 100 * (i % 3), 20 + 100 * (i / 3), 90, 90);
        button->setBackgroundImage(Theme::image(QString::fromLatin1(kGridPictures[i])));
        button->setAccessibleName(functionName(function));
        connect(button, &ImageButton::clicked, this, [this, function] { mainBtnAction(function); });
        m_grid.append(button);
    }
    m_rightView = new QWidget(pager->contentView());
    m_settingView = new SettingView(menuEntries(), m_rightView);
    m_prepPage = new PrepPage(m_session, pager->contentView());
    connect(m_prepPage, &PrepPage::examDateChanged, this, &MainViewController::refreshTitle);
    connect(m_prepPage, &PrepPage::mockExamRequested, this, &MainViewController::openMockExam);
    connect(m_prepPage, &PrepPage::reviewRequested, this, &MainViewController::openReview);
    connect(m_prepPage, &PrepPage::paperChosen, this, &MainViewController::openPaperReport);
    connect(m_prepPage, &PrepPage::masteredRequested, this, [this] {
        whenBankReady([this] { ReviewRun::openMastered(navigationController(), m_session); });
    });
    connect(m_prepPage, &PrepPage::reportRequested, this, [this] {
        whenBankReady([this] {
            navigationController()->pushViewController(new StudyReportViewController(m_session),
                                                       true);
        });
    });
    connect(pager, &ScrollView::didScroll, this, &MainViewController::scrollViewDidScroll);
    SyncController& sync = m_session->syncController();
    connect(&sync, &SyncController::statusChanged, this, [this] {
        if (m_settingView)
            m_settingView->refreshDetails();
    });
    // A sync the user asked for that did not go through says why; the
    // automatic ones only change the row.
    connect(&sync, &SyncController::finished, this, [this](const SyncOutcome& outcome) {
        if (std::exchange(m_syncAsked, false) && !outcome.synced())
            AlertView::showNotice(outcome.message, view()->window());
    });
    NotificationCenter::defaultCenter().addObserver(
        this, QString::fromLatin1(DownLoadModel::kDownLoadComplete), [this](const Notification&) {
            if (navigationController() && navigationController()->topViewController() == this)
                takeWaitingSubject();
        });
}

// One review loads at a time: a second request while it loads is dropped.
void MainViewController::openReview()
{
    if (m_reviewLoading)
        return;
    whenBankReady([this] {
        m_reviewLoading = ReviewRun::open(this, m_session, [this](QuestionViewController* screen) {
            m_reviewLoading = false;
            // None due any more (answered elsewhere since): the row says so again.
            if (!screen)
                m_prepPage->reload();
        });
    });
}

// A subject chosen while another was in use becomes current once its bank is
// installed, while no screen above this one works on the bank in use.
void MainViewController::takeWaitingSubject()
{
    const std::optional<QString> name = SubjectChooser::takeWaitingSubject(
        m_session->dbModel(), m_session->cachesFolder(), m_session->databaseManager());
    if (!name)
        return;
    refreshTitle();
    m_prepPage->reload();
    AlertView::showNotice(QStringLiteral("“%1”的题库已安装，已切换到该科目").arg(*name),
                          view()->window());
}

void MainViewController::themeChanged()
{
    BaseViewController::themeChanged();
    Background::fill(view(), Theme::current().background);
    m_tabs->setLook(Theme::tabBarLook());
    for (const HomeFunction function : kHomeFunctions)
        gridButton(function)->setBackgroundImage(
            Theme::image(QString::fromLatin1(kGridPictures[gridPlace(function)])));
}

// The title lies between the menu and the search buttons; a long subject line
// steps its font down to 10 px and then loses the end of the subject's name,
// never the days left that follow it.
void MainViewController::refreshTitle()
{
    constexpr int kTitleWidth = 220;
    constexpr int kSmallestFont = 10;
    auto* labels = new QWidget(view());
    labels->resize(kTitleWidth, 38);
    // Each line starts in its style and shrinks until it fits; kept is never elided.
    const auto line = [labels](const QString& text, const QString& kept, const QRect& frame,
                               TextStyle style, TextWeight weight) {
        auto* label = new QLabel(labels);
        label->setGeometry(frame);
        label->setAlignment(Qt::AlignCenter);
        int size = TextStyles::pixels(style);
        QFont font = label->font();
        font.setBold(weight == TextWeight::Bold);
        font.setPixelSize(size);
        while (size > kSmallestFont &&
               QFontMetrics(font).horizontalAdvance(text + kept) > frame.width())
            font.setPixelSize(--size);
        label->setFont(font);
        const QFontMetrics metrics(font);
        label->setText(metrics.elidedText(text, Qt::ElideRight,
                                          frame.width() - metrics.horizontalAdvance(kept)) +
                       kept);
        label->setAccessibleName(text + kept);
        label->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                                 .arg(Theme::css(Theme::current().barTitle)));
    };
    const std::optional<QString> subject = m_session->dbModel().categoryName();
    const QString subjectLine = subject && !subject->isEmpty()
                                    ? QStringLiteral("当前科目：%1").arg(*subject)
                                    : QStringLiteral("暂未选择科目");
    const std::shared_ptr<UserStore> store = m_session->store();
    const QString subjectFolder = m_session->subject();
    const QString daysLeft =
        store && !subjectFolder.isEmpty()
            ? ExamCountdown::daysLeft(store->examDate(subjectFolder), PrepClock::today())
            : QString();
    line(QStringLiteral("Orvane"), QString(), QRect(0, 0, kTitleWidth, 15), TextStyle::Title,
         TextWeight::Bold);
    line(subjectLine, daysLeft.isEmpty() ? QString() : QStringLiteral("　") + daysLeft,
         QRect(0, 15, kTitleWidth, 20),
         daysLeft.isEmpty() ? TextStyle::Subhead : TextStyle::Footnote, TextWeight::Regular);
    setTitleView(labels);
}

void MainViewController::viewWillAppear()
{
    BaseViewController::viewWillAppear();
    takeWaitingSubject();
    // The bank's first open derives its key and may bring the account's copy
    // up to date: it starts now, on a thread of its own, so a first press
    // seldom waits for it.
    if (m_session->hasDB())
        DAO(m_session->databaseManager()).startOpening();
    refreshTitle();
    m_session->syncController().refreshStatus();
    const QRect area = view()->rect();
    ScrollView* pager = scrollView();
    pager->setGeometry(0, 35, area.width(), area.height() - 35 + 44);
    pager->setContentSize(QSize(area.width() * kPages, 480));
    pager->setPagingEnabled(true);
    m_rightView->setGeometry(320, 0, 320, pager->height());
    // The menu ends at the window's bottom, so its last rows can be scrolled into view.
    m_settingView->setGeometry(0, 2, area.width(), area.height() - pager->y() - 2);
    m_prepPage->setGeometry(640, 0, 320, pager->height());
    m_prepPage->reload();
    // After the store and settings above were opened, over the screen once it is in place.
    QTimer::singleShot(0, this, &MainViewController::showDataNotices);
    // A 全真模考 left under way when the application closed comes back at
    // the first appearance, once the screen is in place.
    if (!m_checkedPaperUnderWay) {
        m_checkedPaperUnderWay = true;
        if (m_session->hasDB() && MockExamStartViewController::paperUnderWay(*m_session))
            QTimer::singleShot(0, this, &MainViewController::openMockExam);
    }
    m_tabs->raise();
}

void MainViewController::btnChangeTabAction(int tab)
{
    if (tab == m_tabs->selectedIndex())
        return;
    m_tabs->select(tab);
    viewChangeWithType(tab);
}

void MainViewController::viewChangeWithType(int type)
{
    if (type >= 0 && type < kPages)
        scrollView()->setContentOffset(QPoint(320 * type, 0), true);
}

// Only a pager at rest on a page selects its tab.
void MainViewController::scrollViewDidScroll(QPoint offset)
{
    if (offset.x() >= 0 && offset.x() % 320 == 0 && offset.x() / 320 < kPages)
        btnChangeTabAction(offset.x() / 320);
}

void MainViewController::gotoSearch()
{
    auto* search = new SearchMenuViewController(m_session);
    search->setTitle(QStringLiteral("搜索"));
    navigationController()->pushViewController(search, true);
}

void MainViewController::openChapterList(PracticeMode mode, const QString& title)
{
    auto* list = new QCategoryViewController(m_session, mode);
    list->setTitle(title);
    list->setDataSource(CategoryModel(m_session->databaseManager()).firstCategory());
    navigationController()->pushViewController(list, true);
}

void MainViewController::whenBankReady(std::function<void()> then)
{
    if (m_bankChecking)
        return;
    DBPathModel& settings = m_session->dbModel();
    const std::optional<QString> folder = settings.currentPath();
    if (!folder || folder->isEmpty()) {
        CategoryViewController::present(this, m_session, true);
        return;
    }
    if (!m_session->hasDB()) {
        const QString name = settings.categoryName().value_or(QString());
        const Result<> started = m_session->downloads()->beginDownLoad(
            settings.downPath().value_or(QString()), *folder, name,
            settings.currentDBVersion().value_or(QString()),
            settings.downSha256().value_or(QString()));
        if (started)
            AlertView::showNotice(
                QStringLiteral("“%1”的题库还没有下载，现在开始下载（需要连接网络），"
                               "进度见“正在下载”")
                    .arg(name),
                view()->window());
        else if (!started.message().isEmpty())
            AlertView::showNotice(started.message(), view()->window());
        return;
    }
    // An open bank answers the check at once. The first open derives the
    // bank's key and may bring the account's copy up to date with a new
    // installation: seconds on a large bank.
    DatabaseManager& manager = m_session->databaseManager();
    DAO(manager).startOpening();
    if (manager.isOpenSettled()) {
        if (readableOrSaid(DAO(manager).bankReadable()))
            then();
        return;
    }
    // The overlay holds every press meanwhile, so no sign-out ends the session
    // under the worker; the result holds nothing that must end on this thread.
    m_bankChecking = true;
    showProgress();
    runThenOnMainThread(
        this, [manager = &manager] { return DAO(*manager).bankReadable(); },
        [this, then = std::move(then)](bool readable) {
            m_bankChecking = false;
            hideProgress();
            NavigationController* navigation = navigationController();
            if (readableOrSaid(readable) && navigation && navigation->topViewController() == this)
                then();
        });
}

// A bank file that is there but cannot be read would give empty lists everywhere.
bool MainViewController::readableOrSaid(bool readable)
{
    if (!readable)
        AlertView::showNotice(DatabaseManager::cannotOpenMessage(), view()->window());
    return readable;
}

void MainViewController::showDataNotices()
{
    const QStringList notices = DataNotices::take();
    if (!notices.isEmpty())
        AlertView::showNotice(notices.join(QStringLiteral("\n\n")), view()->window());
}

void MainViewController::openMockExam()
{
    whenBankReady([this] {
        if (PracticeLauncher::canOpen(navigationController()))
            MockExamStartViewController::open(navigationController(), m_session);
    });
}

void MainViewController::openPaperReport(qint64 paperId)
{
    const std::shared_ptr<UserStore> store = m_session->store();
    const std::optional<PaperRecord> paper = store ? store->paper(paperId) : std::nullopt;
    if (paper && PracticeLauncher::canOpen(navigationController()))
        navigationController()->pushViewController(new PaperReportViewController(m_session, *paper),
                                                   true);
}

void MainViewController::mainBtnAction(HomeFunction function)
{
    whenBankReady([this, function] { openFunction(function); });
}

void MainViewController::openFunction(HomeFunction function)
{
    const auto practise = [this](PracticeMode mode, const QString& title) {
        PracticeLauncher::openRun(navigationController(), m_session, mode, title);
    };
    switch (function) {
    case HomeFunction::ChapterPractice:
        openChapterList(PracticeMode::ChapterPractice, QStringLiteral("习题集"));
        break;
    case HomeFunction::MockExam:
        practise(PracticeMode::MockExam, QStringLiteral("模拟考试"));
        break;
    case HomeFunction::ExamGuide: {
        auto* guide = new ExamGuideViewController;
        guide->setTitle(QStringLiteral("考试指南"));
        guide->setGuide(DAO(m_session->databaseManager()).getGuideArr());
        navigationController()->pushViewController(guide, true);
        break;
    }
    case HomeFunction::RandomPractice:
        practise(PracticeMode::RandomPractice, QStringLiteral("随机练习"));
        break;
    case HomeFunction::Favourites:
        openChapterList(PracticeMode::Favourites, QStringLiteral("收藏"));
        break;
    case HomeFunction::Notes:
        openChapterList(PracticeMode::Notes, QStringLiteral("我的笔记"));
        break;
    case HomeFunction::WrongQuestions:
        openChapterList(PracticeMode::WrongQuestions, QStringLiteral("错题"));
        break;
    case HomeFunction::LearningRecord:
        openChapterList(PracticeMode::LearningRecord, QStringLiteral("学习记录"));
        break;
    case HomeFunction::Statistics:
        openChapterList(PracticeMode::Statistics, QStringLiteral("统计分析"));
        break;
    }
}

QList<SettingView::Entry> MainViewController::menuEntries()
{
    return {
        {QStringLiteral("选择科目"),
         [this] { CategoryViewController::present(this, m_session, true); }},
        {QStringLiteral("考试设置"),
         [this] { push(new SettingViewController(m_session), QString()); }},
        {QStringLiteral("软件设置"),
         [this] {
             push(new ApplicationSettingViewController(m_session, m_app),
                  QStringLiteral("软件设置"));
         }},
        {QStringLiteral("关于软件"),
         [this] { openHelp(HelpPage::About, QStringLiteral("关于软件")); }},
        {QStringLiteral("使用帮助"), [this] { push(ExamHelperViewController::usageHelp(), {}); }},
        {QStringLiteral("正在下载"),
         [this] {
             push(new DownLoadManagerViewController(*m_session->downloads()),
                  QStringLiteral("正在下载"));
         }},
        {QStringLiteral("同步"), [this] { syncNow(); },
         [this] { return SyncRow::detail(m_session->syncController()); }},
        {QStringLiteral("注销登录"), [this] { askSignOut(); }},
        {QStringLiteral("题型解释"),
         [this] { openHelp(HelpPage::QuestionTypes, QStringLiteral("题型解释")); }},
        {QStringLiteral("检查更新"), [this] { checkUpdate(); }},
    };
}

void MainViewController::syncNow()
{
    SyncController& sync = m_session->syncController();
    if (!sync.hasAccess()) {
        AlertView::showNotice(SyncRow::unavailable(), view()->window());
        return;
    }
    m_syncAsked = true;
    sync.syncNow();
}

void MainViewController::push(BaseViewController* screen, const QString& title)
{
    if (!title.isEmpty())
        screen->setTitle(title);
    navigationController()->pushViewController(screen, true);
}

void MainViewController::openHelp(HelpPage page, const QString& title)
{
    auto* help = new ExamHelperViewController;
    help->setSelectType(page);
    push(help, title);
}

void MainViewController::askSignOut()
{
    auto* alert = new AlertView(QStringLiteral("提示"), QStringLiteral("是否要注销登录"),
                                {QStringLiteral("取消"), QStringLiteral("确认")});
    alert->onClicked([this](int index) {
        if (index == 0)
            return;
        // What changed goes up before the token is given back; the wait is
        // bounded, and what does not go waits in this account's store.
        showProgress();
        m_session->syncController().syncThenStop(this, [this] {
            hideProgress();
            // Nothing of this user's bank or store stays open for the next one.
            m_session->signOut();
            m_app.showLoginScreen();
        });
    });
    alert->show(view()->window());
}

void MainViewController::checkUpdate()
{
    if (!m_app.updateChecker())
        return;
    m_app.updateChecker()->checkUpdate(
        UpdateChecker::Check::Requested, this, [this](const Result<UpdateOffer>& result) {
            if (result.ok())
                updateMethod(result.value());
            else
                AlertView::showNotice(result.message(), view()->window());
        });
}

void MainViewController::updateMethod(const UpdateOffer& offer)
{
    if (offer.toOffer) {
        UpdateOfferAlert::show(offer, view()->window());
        m_app.updateChecker()->recordKnownVersion(offer.version);
        return;
    }
    auto* alert =
        new AlertView(QStringLiteral("已是最新版本"), QString(), {QStringLiteral("好的")});
    alert->show(view()->window());
}
