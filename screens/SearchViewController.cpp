#include "screens/SearchViewController.h"

#include "bank/DAO.h"
#include "bank/QuestionSearch.h"
#include "bank/SearchIndex.h"
#include "platform/NavigationController.h"
#include "platform/TextStyle.h"
#include "platform/core/MainThread.h"
#include "presentation/PracticeLauncher.h"
#include "records/AnswerFormat.h"
#include "records/DisplayGroups.h"
#include "screens/PlainRows.h"
#include "screens/QCategoryViewController.h"
#include "shell/Theme.h"

#include <QAction>
#include <QStyle>

SearchViewController::SearchViewController(std::shared_ptr<Session> session, SearchScope scope,
                                           QObject* parent)
    : BaseViewController(parent), m_session(std::move(session)), m_scope(scope)
{
    setUserTable(true);
}

int SearchViewController::resultCount() const
{
    return int(m_scope == SearchScope::Questions ? m_questions.size() : m_chapters.size());
}

void SearchViewController::viewDidLoad()
{
    tableView()->setDataSource(this);
    m_searchView = new QWidget(view());
    m_searchView->setObjectName(QStringLiteral("searchView"));
    m_searchView->setGeometry(0, 64, 320, 40);
    m_searchTextFld = new QLineEdit(m_searchView);
    m_searchTextFld->setGeometry(15, 10, 240, 25);
    m_searchTextFld->setPlaceholderText(QStringLiteral("请输入搜索关键词"));
    m_searchTextFld->setAccessibleName(QStringLiteral("搜索关键词"));
    // The field's own clear button, in an icon of ours: the style's is dark on the night bar.
    m_clearAction = m_searchTextFld->addAction(QIcon(), QLineEdit::TrailingPosition);
    m_clearAction->setToolTip(QStringLiteral("清除"));
    m_clearAction->setVisible(false);
    connect(m_clearAction, &QAction::triggered, m_searchTextFld, &QLineEdit::clear);
    connect(m_searchTextFld, &QLineEdit::textChanged, m_clearAction,
            [action = m_clearAction](const QString& text) { action->setVisible(!text.isEmpty()); });
    m_searchTextFld->setFrame(false);
    TextStyles::apply(m_searchTextFld, TextStyle::Row);
    m_searchTextFld->setStyleSheet(QStringLiteral("background: transparent;"));
    connect(m_searchTextFld, &QLineEdit::returnPressed, this, &SearchViewController::searchAction);
    m_searchBtn = new QPushButton(QStringLiteral("搜索"), m_searchView);
    m_searchBtn->setFocusPolicy(Qt::TabFocus);
    m_searchBtn->setGeometry(264, 0, 60, 44);
    m_searchBtn->setFlat(true);
    TextStyles::apply(m_searchBtn, TextStyle::Row);
    connect(m_searchBtn, &QPushButton::clicked, this, &SearchViewController::searchAction);
    // Without an installed bank there is nothing to search: the screen says so.
    m_noBank = new QLabel(QStringLiteral("请先选择科目并下载题库"), view());
    m_noBank->setObjectName(QStringLiteral("noBankLabel"));
    m_noBank->setAlignment(Qt::AlignCenter);
    m_noBank->setGeometry(0, 140, 320, 40);
    TextStyles::apply(m_noBank, TextStyle::Row);
    m_noResult =
        new QLabel(m_scope == SearchScope::Questions ? QStringLiteral("没有找到包含该关键词的题目")
                                                     : QStringLiteral("没有找到包含该关键词的章节"),
                   view());
    m_noResult->setObjectName(QStringLiteral("noResultLabel"));
    m_noResult->setAlignment(Qt::AlignCenter);
    m_noResult->setGeometry(0, 140, 320, 40);
    m_noResult->hide();
    TextStyles::apply(m_noResult, TextStyle::Row);
    paintSearchBar();
}

void SearchViewController::themeChanged()
{
    BaseViewController::themeChanged();
    paintSearchBar();
}

void SearchViewController::paintSearchBar()
{
    const Palette& colours = Theme::current();
    m_searchView->setAutoFillBackground(true);
    m_searchView->setPalette(QPalette(colours.background));
    QPalette field = m_searchTextFld->palette();
    field.setColor(QPalette::Text, colours.primaryText);
    if (Theme::nightOn())
        field.setColor(QPalette::PlaceholderText, colours.secondaryText);
    m_searchTextFld->setPalette(field);
    m_clearAction->setIcon(Theme::nightOn()
                               ? QIcon(Theme::image(QStringLiteral("search_clear.png")))
                               : m_searchTextFld->style()->standardIcon(
                                     QStyle::SP_LineEditClearButton, nullptr, m_searchTextFld));
    m_searchBtn->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;")
                                   .arg(Theme::css(colours.primaryText)));
    for (QLabel* label : {m_noBank.data(), m_noResult.data()})
        label->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                                 .arg(Theme::css(colours.secondaryText)));
}

void SearchViewController::viewWillAppear()
{
    BaseViewController::viewWillAppear();
    tableView()->setGeometry(view()->rect().translated(0, 5));
    tableView()->setContentInset(QMargins(0, 64 + 40 - 5, 0, 0)); // rows start below the search bar
    const bool bank = m_session->hasDB();
    m_noBank->setVisible(!bank);
    m_searchTextFld->setEnabled(bank);
    m_searchBtn->setEnabled(bank);
    m_searchView->raise();
    m_noBank->raise();
    m_noResult->raise();
    if (bank && m_scope == SearchScope::Questions)
        prepareIndex();
}

// The index is made at the first search screen after a bank is installed or
// replaced; searches meanwhile read the bank.
void SearchViewController::prepareIndex()
{
    const QString installed = m_session->installedDBPath();
    if (installed.isEmpty())
        return;
    QThreadPool::globalInstance()->start([installed, passphrase = m_session->bankPassphrase()] {
        SearchIndex::ensure(installed, passphrase, SearchIndex::pathFor(installed));
    });
}

void SearchViewController::searchAction()
{
    const QString keyword = m_searchTextFld->text();
    if (keyword.isEmpty())
        return;
    m_searchTextFld->clearFocus();
    if (m_scope == SearchScope::Chapters)
        searchCategory(keyword);
    else if (m_scope == SearchScope::Questions)
        searchQuestion(keyword);
}

void SearchViewController::showResults()
{
    m_noResult->setVisible(resultCount() == 0);
    tableView()->reloadData();
}

void SearchViewController::searchCategory(const QString& keyword)
{
    m_chapters = DAO(m_session->databaseManager()).getTotalCategory(u'%' + keyword + u'%');
    showResults();
}

// Without a current index the search reads every question of the bank: on a
// worker, under the busy overlay, which also holds taps on the old results.
void SearchViewController::searchQuestion(const QString& keyword)
{
    const quint64 search = ++m_search;
    m_searching = true;
    showProgress();
    // A bank is opened on the manager's own thread; the worker's reading waits for it.
    DatabaseManager& manager = m_session->databaseManager();
    if (!manager.isDatabaseOpened())
        manager.openDataBase();
    runThenOnMainThread(
        this,
        [keyword, installed = m_session->installedDBPath(),
         manager = &m_session->databaseManager()] {
            QList<QuestionPtr> found = DAO(*manager).getQuestionBySearchResult(
                QuestionSearch::firstMatches(*manager, installed, keyword));
            numberDisplayGroups(found);
            return found;
        },
        // The session goes back to the main thread with the results.
        [this, search, session = m_session](const QList<QuestionPtr>& found) {
            if (search != m_search)
                return;
            m_searching = false;
            m_questions = found;
            hideProgress();
            showResults();
        });
}

TableViewCell* SearchViewController::cellForRow(TableView* table, int, int row)
{
    const QString title = m_scope == SearchScope::Questions
                              ? deCode(m_questions.at(row)->subQuestionText)
                              : m_chapters.at(row)->categoryName;
    return PlainRows::titleRow(table, QStringLiteral("cellIdentifier"), title, 50, TextStyle::Row);
}

void SearchViewController::didSelectRow(TableView* table, int section, int row)
{
    table->deselectRow(section, row, true);
    NavigationController* navigation = navigationController();
    if (!PracticeLauncher::canOpen(navigation))
        return;
    if (m_scope == SearchScope::Questions) {
        PracticeLauncher::openList(navigation, m_session, m_questions, row, QStringLiteral("搜索"));
        return;
    }
    const CategoryDTOPtr chapter = m_chapters.at(row);
    if (QCategoryViewController::pushChildren(navigation, m_session, *chapter,
                                              PracticeMode::ChapterPractice))
        return;
    PracticeLauncher::openRun(navigation, m_session, PracticeMode::ChapterPractice,
                              chapter->categoryName, chapter->currentAmount.value_or(0),
                              {chapter->categoryId, chapter->categoryName});
}
