#include "catalogue/screens/ThirdCategoryViewController.h"

#include "catalogue/DownLoadModel.h"
#include "catalogue/SubjectChooser.h"
#include "catalogue/screens/SubjectRow.h"
#include "platform/AlertView.h"

#include <QPushButton>

ThirdCategoryViewController::ThirdCategoryViewController(std::shared_ptr<Session> session,
                                                         QList<KeMuDTOPtr> subjects,
                                                         QObject* parent)
    : BaseViewController(parent), m_session(std::move(session)),
      m_thirdSubjList(std::move(subjects))
{
    setUserTable(true);
}

void ThirdCategoryViewController::viewDidLoad()
{
    QPushButton* close = SubjectRow::makeCloseButton(view());
    connect(close, &QPushButton::clicked, this, &ViewController::dismissViewController);
    setRightBarItem(close);
    tableView()->setDataSource(this);
}

TableViewCell* ThirdCategoryViewController::cellForRow(TableView* table, int, int row)
{
    const KeMuDTO& subject = *m_thirdSubjList.at(row);
    return SubjectRow::fill(table, subject.imgType, subject.subname, TextStyle::Row, false);
}

void ThirdCategoryViewController::didSelectRow(TableView*, int, int row)
{
    const Result<> chosen = SubjectChooser(m_session->dbModel(), m_session->cachesFolder(),
                                           m_session->databaseManager(), *m_session->downloads())
                                .chooseSubject(*m_thirdSubjList.at(row));
    hideProgress();
    QWidget* window = view()->window();
    dismissViewController();
    if (!chosen.message().isEmpty())
        AlertView::showNotice(chosen.message(), window);
}
