#pragma once

#include "platform/SegmentBar.h"
#include "prep/screens/PrepPage.h"
#include "records/PracticeMode.h"
#include "screens/ExamHelperViewController.h"
#include "screens/HomeFunction.h"
#include "screens/SettingView.h"
#include "session/Session.h"
#include "shell/AppDelegate.h"
#include "shell/BaseViewController.h"

#include <QList>
#include <QPointer>

#include <functional>

class ImageButton;
struct UpdateOffer;

// The home screen: the current subject (and the days to its exam) in the
// title, the nine study functions on the first page, the settings menu on the
// second, the 备考 page on the third; tabs and swipes move between the pages.
class MainViewController : public BaseViewController {
    Q_OBJECT

public:
    static constexpr int kIndicatorMs = SegmentBar::kIndicatorMs;

    // The home screen of session, on the application app.
    MainViewController(std::shared_ptr<Session> session, AppDelegate& app,
                       QObject* parent = nullptr);
    const std::shared_ptr<Session>& session() const { return m_session; }

    ImageButton* zhinanBtn() const { return m_tabs->segment(0); }
    ImageButton* settingBtn() const { return m_tabs->segment(1); }
    ImageButton* prepBtn() const { return m_tabs->segment(2); }
    PrepPage* prepPage() const { return m_prepPage; }
    int selectType() const { return m_tabs->selectedIndex(); }
    QWidget* btnClickedImg() const { return m_tabs->indicator(); }
    ImageButton* gridButton(HomeFunction function) const;
    SettingView* settingView() const { return m_settingView; }
    QWidget* titleLabels() const;

    void mainBtnAction(HomeFunction function);
    void gotoSearch();
    void btnChangeTabAction(int tab);
    void checkUpdate();
    void updateMethod(const UpdateOffer& offer);

    void viewWillAppear() override;

protected:
    void viewDidLoad() override;
    void themeChanged() override;

private:
    void viewChangeWithType(int type);
    void refreshTitle();
    void takeWaitingSubject();
    void scrollViewDidScroll(QPoint offset);
    // The settings menu: each row's title beside what it opens.
    QList<SettingView::Entry> menuEntries();
    void push(BaseViewController* screen, const QString& title);
    void openHelp(HelpPage page, const QString& title);
    void askSignOut();
    // The 同步 row: a sync now, whose failure is told.
    void syncNow();
    void openChapterList(PracticeMode mode, const QString& title);
    void openFunction(HomeFunction function);
    // Runs then once the current subject's bank is open and readable and
    // this screen is still on top; otherwise opens subject selection, starts
    // the bank's download or says the bank cannot be opened. A bank not yet
    // open is opened and checked on a worker, under the busy overlay.
    void whenBankReady(std::function<void()> then);
    // Tells the user when the bank cannot be read.
    bool readableOrSaid(bool readable);
    void openReview();
    // Tells what happened to the user's files that they must know of (a
    // damaged store or settings file kept aside), once.
    void showDataNotices();
    void openMockExam();
    void openPaperReport(qint64 paperId);

    bool m_bankChecking = false; // a check under the overlay; later presses wait for it
    QPointer<SegmentBar> m_tabs;
    QList<ImageButton*> m_grid;
    QPointer<QWidget> m_rightView;
    QPointer<SettingView> m_settingView;
    QPointer<PrepPage> m_prepPage;
    std::shared_ptr<Session> m_session;
    AppDelegate& m_app;
    bool m_checkedPaperUnderWay = false;
    bool m_reviewLoading = false;
    bool m_syncAsked = false; // the running sync is the one the user asked for
};
