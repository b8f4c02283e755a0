#pragma once

#include "platform/TableView.h"
#include "session/Session.h"
#include "shell/BaseViewController.h"

#include <QPointer>
#include <QPushButton>

// The base of the two exam-settings lists: a list over a "保存" bar; saving
// shows "保存成功" and returns to the menu once it is dismissed.
class ExamSettingsListController : public BaseViewController, protected TableViewDataSource {
    Q_OBJECT

public:
    explicit ExamSettingsListController(std::shared_ptr<Session> session,
                                        QObject* parent = nullptr);

    QPushButton* nextBtn() const { return m_nextBtn; }
    void nextBtnAction();
    void viewWillAppear() override;

protected:
    void viewDidLoad() override;
    void themeChanged() override;
    virtual void save() = 0;
    // A list still loading has nothing to save yet; its busy overlay shows why.
    virtual bool readyToSave() const { return true; }
    // The signed-in user's settings file, where the lists are saved.
    DBPathModel& settings() { return m_session->dbModel(); }
    // The bank the lists are read from.
    DatabaseManager& bank() { return m_session->databaseManager(); }
    // Kept by work that comes back to the main thread, so the bank outlives it.
    std::shared_ptr<Session> sessionPointer() const { return m_session; }

private:
    void paintSaveBar();
    QPointer<QWidget> m_btnView;
    QPointer<QPushButton> m_nextBtn;
    std::shared_ptr<Session> m_session;
};
