#pragma once

#include "platform/ImageButton.h"
#include "platform/Switch.h"
#include "platform/TableView.h"
#include "screens/InterfaceScaleRow.h"
#include "screens/ReviewLimitRow.h"
#include "session/Session.h"
#include "shell/AppDelegate.h"
#include "shell/BaseViewController.h"

#include <QLabel>
#include <QPointer>

// Font size of question texts (10 to 20), night mode, whether only answered
// questions are marked and how many due questions one review takes: each
// change goes to the application context (the first two) and into the
// signed-in user's settings file. And 界面缩放, kept for the whole
// application and applied at the next start.
class ApplicationSettingViewController : public BaseViewController, private TableViewDataSource {
    Q_OBJECT

public:
    ApplicationSettingViewController(std::shared_ptr<Session> session, AppDelegate& app,
                                     QObject* parent = nullptr);

    QLabel* countFontLbl() const { return m_countFontLbl; }
    ImageButton* delBtn() const { return m_delBtn; }
    ImageButton* addBtn() const { return m_addBtn; }
    Switch* modeSwitch() const { return m_modeSwitch; }
    Switch* answeredOnlySwitch() const { return m_answeredOnlySwitch; }
    InterfaceScaleRow* scaleRow() const { return m_scaleRow; }
    ReviewLimitRow* reviewLimitRow() const { return m_reviewLimitRow; }

    void addAction();
    void deleteAction();
    void switchAction(bool on);
    void answeredOnlyAction(bool on);

protected:
    void viewDidLoad() override;
    void themeChanged() override;

private:
    int numberOfRows(TableView*, int) override { return 5; }
    TableViewCell* cellForRow(TableView* table, int section, int row) override;
    int heightForRow(TableView*, int, int row) override;
    qreal heightForHeader(TableView*, int) override { return 20; }
    void step(int by);

    float m_fontInt = 14.0f;
    QPointer<QLabel> m_countFontLbl;
    QPointer<ImageButton> m_delBtn;
    QPointer<ImageButton> m_addBtn;
    QPointer<Switch> m_modeSwitch;
    QPointer<Switch> m_answeredOnlySwitch;
    QPointer<InterfaceScaleRow> m_scaleRow;
    QPointer<ReviewLimitRow> m_reviewLimitRow;
    std::shared_ptr<Session> m_session;
    AppDelegate& m_app;
};
