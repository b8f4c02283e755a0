#pragma once

#include "platform/TableView.h"
#include "records/CategoryDTO.h"
#include "records/CategoryType.h"
#include "shell/BaseViewController.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

// The exam settings menu: question counts by type, or the chapters drawn from.
class SettingViewController : public BaseViewController, private TableViewDataSource {
    Q_OBJECT

public:
    explicit SettingViewController(QObject* parent = nullptr);

protected:
    void viewDidLoad() override;

private:
    int numberOfRows(TableView*, int) override { return 2; }
    TableViewCell* cellForRow(TableView* table, int section, int row) override;
    void didSelectRow(TableView* table, int section, int row) override;
};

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
    virtual void save() = 0;

private:
    QPointer<QWidget> m_btnView;
    QPointer<QPushButton> m_nextBtn;
};

// One question type and the count of it a paper draws, edited in place.
class TypeSetCell : public TableViewCell {
    Q_OBJECT

public:
    explicit TypeSetCell(QWidget* parent);
    void setCellItem(const CategoryTypePtr& type);
    QLineEdit* numberTF() const { return m_numberTF; }
    QLabel* typeNameLab() const { return m_typeNameLab; }

private:
    QLabel* m_typeNameLab;
    QLineEdit* m_numberTF;
    CategoryTypePtr m_myDto;
};

class TypeSettingViewController : public ExamSettingsListController {
    Q_OBJECT

public:
    explicit TypeSettingViewController(QObject* parent = nullptr);
    const QList<CategoryTypePtr>& dataSource() const { return m_dataSource; }

protected:
    void viewDidLoad() override;
    void save() override;

private:
    int numberOfRows(TableView*, int) override { return int(m_dataSource.size()); }
    TableViewCell* cellForRow(TableView* table, int section, int row) override;

    QList<CategoryTypePtr> m_dataSource;
};

// One chapter with its tick.
class CategorySetCell : public TableViewCell {
    Q_OBJECT

public:
    explicit CategorySetCell(QWidget* parent);
    void setCellItem(const CategoryDTOPtr& chapter);
    // A tap flips the chapter's selection and its tick.
    void toggle();

private:
    void showTick();

    QLabel* m_selectV;
    QLabel* m_cLab;
    CategoryDTOPtr m_myDto;
};

class CategorySetViewController : public ExamSettingsListController {
    Q_OBJECT

public:
    explicit CategorySetViewController(QObject* parent = nullptr);
    const QList<CategoryDTOPtr>& dataSource() const { return m_dataSource; }

protected:
    void viewDidLoad() override;
    void save() override;

private:
    int numberOfRows(TableView*, int) override { return int(m_dataSource.size()); }
    TableViewCell* cellForRow(TableView* table, int section, int row) override;
    void didSelectRow(TableView* table, int section, int row) override;

    QList<CategoryDTOPtr> m_dataSource;
};
