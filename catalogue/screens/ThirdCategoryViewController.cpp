/*
 * Lists one profession's subjects and hands the chosen one to a SubjectChooser built from the
 * session's settings, caches folder, database manager and downloads. A choice from the saved
 * catalogue whose bank needs downloading stops at a notice and leaves the screen open. Any other
 * choice closes the selection first, then shows the chooser's message, or the waiting notice when
 * the bank must download first.
 */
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
    // row comes from the table, which sizes itself by numberOfRows over the same list.
    const KeMuDTO& subject = *m_thirdSubjList.at(row);
    return SubjectRow::fill(table, subject.imgType, subject.subname, TextStyle::Row, false);
}

void ThirdCategoryViewController::didSelectRow(TableView*, int, int row)
{
    const KeMuDTO& subject = *m_thirdSubjList.at(row);
    SubjectChooser chooser(m_session->dbModel(), m_session->cachesFolder(),
                           m_session->databaseManager(), *m_session->downloads());
    // Empty when no subject is set; the sentence about the current subject is then left off the
    // offline notice, while the waiting notice fills %2 with the empty name.
    const QString current = m_session->dbModel().categoryName().value_or(QString());
    // Taken before dismissViewController, so the notices still have a window after the selection
    // closes.
    QWidget* window = view()->window();
    if (m_fromSavedCatalogue && chooser.needsDownload(subject)) {
        QString words =
            QStringLiteral("无法连接服务器：“%1”的题库还没有下载，下载需要连接网络，请连网后再选择")
                .arg(subject.subname);
        if (!current.isEmpty())
            words += QStringLiteral("。当前科目仍是“%1”").arg(current);
        AlertView::showNotice(words, window);
        return;
    }
    const Result<SubjectChoice> chosen = chooser.chooseSubject(subject);
    hideProgress();
    dismissViewController();
    // A chooser message takes precedence over the waiting notice; a success with any other choice
    // closes without a notice.
    if (!chosen.message().isEmpty())
        AlertView::showNotice(chosen.message(), window);
    else if (chosen && chosen.value() == SubjectChoice::Waiting)
        AlertView::showNotice(
            QStringLiteral("正在下载“%1”的题库，安装好后切换到该科目；在这之前仍使用“%2”")
                .arg(subject.subname, current),
            window);
}
