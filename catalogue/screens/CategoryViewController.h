#pragma once

#include "catalogue/CatalogueRecords.h"
#include "platform/TableView.h"
#include "platform/core/HttpRequest.h"
#include "session/Session.h"
#include "shell/BaseViewController.h"

#include <QPointer>
#include <QPushButton>

#include <memory>

// The profession list, first screen of subject selection: loads the
// catalogue (version request, then the document) each time it opens.
class CategoryViewController : public BaseViewController, private TableViewDataSource {
    Q_OBJECT

public:
    explicit CategoryViewController(std::shared_ptr<Session> session, QObject* parent = nullptr);

    const QList<DoctorPtr>& subjectList() const { return m_subjectList; }
    // Set when the selection was opened by the settings menu's "选择科目" row
    // rather than by a function the user wanted to use without a subject.
    bool isFromSelectDownload() const { return m_isFromSelectDownload; }
    void setIsFromSelectDownload(bool fromMenu) { m_isFromSelectDownload = fromMenu; }

    // Set while the list is the catalogue kept from an earlier opening,
    // shown because the service could not be reached; the line above the
    // list says so and its "重试" button asks the service again.
    bool showsSavedCatalogue() const { return m_showsSaved; }
    QPushButton* retryBtn() const { return m_retryBtn; }

    // Opens the selection as a stack over the window, without a back button.
    static CategoryViewController* present(ViewController* from,
                                           const std::shared_ptr<Session>& session,
                                           bool fromSelectDownload = false);

protected:
    void viewDidLoad() override;

private:
    std::shared_ptr<Session> m_session;
    int numberOfRows(TableView*, int) override { return int(m_subjectList.size()); }
    TableViewCell* cellForRow(TableView* table, int section, int row) override;
    int heightForRow(TableView*, int, int) override { return 60; }
    qreal heightForHeader(TableView*, int) override { return m_showsSaved ? 44 : 0.1; }
    QWidget* viewForHeader(TableView* table, int) override;
    void didSelectRow(TableView* table, int section, int row) override;

    void requestFinished(HttpRequest* request);
    void requestFailed(HttpRequest* request);
    std::unique_ptr<HttpRequest> makeRequest(const QString& path);
    void load();
    static QList<DoctorPtr> professionsIn(const QString& catalogueDocument);
    void showProfessions(QList<DoctorPtr> professions);
    bool showSavedCatalogue();

    QList<DoctorPtr> m_subjectList;
    bool m_isFromSelectDownload = false;
    bool m_showsSaved = false;
    QPointer<QPushButton> m_retryBtn;
    std::unique_ptr<HttpRequest> m_versionRequest;
    std::unique_ptr<HttpRequest> m_categoryRequest;
};
