#pragma once

#include "prep/PrepPage.h"
#include "records/PracticeMode.h"
#include "screens/HomeFunction.h"
#include "screens/SettingView.h"
#include "shell/BaseViewController.h"

#include <QList>
#include <QPointer>

class ImageButton;
struct UpdateOffer;

// The home screen: the current subject (and the days to its exam) in the
// title, the nine study functions on the first page, the settings menu on the
// second, the 备考 page on the third; tabs and swipes move between the pages.
class MainViewController : public BaseViewController {
    Q_OBJECT

public:
    static constexpr int kIndicatorMs = 400;

    explicit MainViewController(QObject* parent = nullptr);

    ImageButton* zhinanBtn() const { return m_btnArray.value(0); }
    ImageButton* settingBtn() const { return m_btnArray.value(1); }
    ImageButton* prepBtn() const { return m_btnArray.value(2); }
    PrepPage* prepPage() const { return m_prepPage; }
    int selectType() const { return m_selectType; }
    QWidget* btnClickedImg() const { return m_btnClickedImg; }
    ImageButton* gridButton(HomeFunction function) const;
    SettingView* settingView() const { return m_settingView; }
    QWidget* titleLabels() const;

    void mainBtnAction(HomeFunction function);
    void gotoSearch();
    void btnChangeTabAction(ImageButton* tab);
    void actionForKey(int row);
    void checkUpdate();
    void updateMethod(const UpdateOffer& offer);

    void viewWillAppear() override;

protected:
    void viewDidLoad() override;

private:
    static QRect indicatorFrame(int tab);
    void setBtnsPropetry(ImageButton* tab, const QString& title);
    void viewChangeWithType(int type);
    void refreshTitle();
    void scrollViewDidScroll(QPoint offset);
    void openChapterList(PracticeMode mode, const QString& title);
    // True when the current subject's bank is installed; otherwise opens
    // subject selection or starts the bank's download.
    bool bankReady();
    void openMockExam();
    void openPaperReport(qint64 paperId);

    QList<ImageButton*> m_btnArray;
    int m_selectType = 0;
    QPointer<QWidget> m_btnClickedImg;
    QList<ImageButton*> m_grid;
    QPointer<QWidget> m_rightView;
    QPointer<SettingView> m_settingView;
    QPointer<PrepPage> m_prepPage;
    bool m_checkedPaperUnderWay = false;
};
