#pragma once

#include "bank/DAO.h"
#include "platform/TableView.h"
#include "platform/TextMeasure.h"
#include "shell/BaseViewController.h"

#include <QLabel>
#include <QPointer>

// The titles of the current bank's exam guide; a title opens its text.
class ExamGuideViewController : public BaseViewController, private TableViewDataSource {
    Q_OBJECT

public:
    explicit ExamGuideViewController(QObject* parent = nullptr);

    void setGuide(const QList<GuideSection>& guide) { m_guide = guide; }
    void viewDidAppear() override;

protected:
    void viewDidLoad() override;

private:
    int numberOfRows(TableView*, int) override { return int(m_guide.size()); }
    TableViewCell* cellForRow(TableView* table, int section, int row) override;
    int heightForRow(TableView*, int, int) override { return 40; }
    qreal heightForHeader(TableView*, int) override { return 20; }
    void didSelectRow(TableView* table, int section, int row) override;

    QList<GuideSection> m_guide;
    bool m_noticeShown = false;
};

// One guide text, whole: the page scrolls when it is long.
class ExamGuideContentViewController : public BaseViewController {
    Q_OBJECT

public:
    explicit ExamGuideContentViewController(QString content, QObject* parent = nullptr);
    TextLabel* contentLabel() const { return m_contentLabel; }

protected:
    void viewDidLoad() override;

private:
    QString m_contentStr;
    QPointer<TextLabel> m_contentLabel;
};
