#pragma once

#include "platform/TableView.h"
#include "shell/BaseViewController.h"

#include <QPointer>
#include <QPushButton>

class DBPathModel;

// The base of the two exam-settings lists: a list over a "保存" bar; saving
// shows "保存成功" and returns to the menu once it is dismissed.
class ExamSettingsListController : public BaseViewController, protected TableViewDataSource {
    Q_OBJECT

public:
    explicit ExamSettingsListController(QObject* parent = nullptr);

    QPushButton* nextBtn() const { return m_nextBtn; }
    void nextBtnAction();
    void viewWillAppear() override;

protected:
    void viewDidLoad() override;
    void themeChanged() override;
    virtual void save() = 0;
    // The current user's settings file, where the lists are saved.
    static DBPathModel& settings();

private:
    void paintSaveBar();
    QPointer<QWidget> m_btnView;
    QPointer<QPushButton> m_nextBtn;
};
