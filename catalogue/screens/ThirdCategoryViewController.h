#pragma once

#include "catalogue/CatalogueRecords.h"
#include "platform/TableView.h"
#include "session/Session.h"
#include "shell/BaseViewController.h"

// The subjects of one profession; choosing one installs or switches to its
// bank and closes the selection. A subject chosen while another is in use
// and never downloaded here waits for its bank, and the screen says so; from
// the catalogue kept from an earlier opening (the service out of reach), a
// subject without its bank here is not chosen at all: the screen says that
// its download needs the network, and the current subject stays.
class ThirdCategoryViewController : public BaseViewController, private TableViewDataSource {
    Q_OBJECT

public:
    ThirdCategoryViewController(std::shared_ptr<Session> session, QList<KeMuDTOPtr> subjects,
                                QObject* parent = nullptr);

    const QList<KeMuDTOPtr>& thirdSubjList() const { return m_thirdSubjList; }
    // Set when the list comes from the catalogue kept from an earlier opening.
    void setFromSavedCatalogue(bool saved) { m_fromSavedCatalogue = saved; }

protected:
    void viewDidLoad() override;

private:
    int numberOfRows(TableView*, int) override { return int(m_thirdSubjList.size()); }
    TableViewCell* cellForRow(TableView* table, int section, int row) override;
    int heightForRow(TableView*, int, int) override { return 60; }
    qreal heightForHeader(TableView*, int) override { return 0.1; }
    void didSelectRow(TableView* table, int section, int row) override;

    std::shared_ptr<Session> m_session;
    QList<KeMuDTOPtr> m_thirdSubjList;
    bool m_fromSavedCatalogue = false;
};
