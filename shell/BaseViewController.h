#pragma once

#include "platform/ScrollView.h"
#include "platform/TableView.h"
#include "platform/ViewController.h"

#include <QPointer>
#include <QPushButton>

class IndicatorView;

// The frame every screen shares: background F2F2F2 (by day), the blue navigation bar
// with a white title, an image back button, one content view (a grouped
// table or a scroll view) filling the screen, its content starting below the
// bars, and a busy overlay with a spinner.
class BaseViewController : public ViewController {
    Q_OBJECT

public:
    explicit BaseViewController(QObject* parent = nullptr);

    // Set before the view loads: table content instead of the scroll view,
    // and whether to place the back button.
    void setUserTable(bool table) { m_userTable = table; }
    bool userTable() const { return m_userTable; }
    void setShowBackBtn(bool show) { m_showBackBtn = show; }
    bool showBackBtn() const { return m_showBackBtn; }

    ScrollView* scrollView();
    TableView* tableView();
    QWidget* backView();
    IndicatorView* indicatorView();

    // A 38 × 38 bar button showing an image resource, at (15, 5) in the bar.
    static QPushButton* makeBarButton(const QString& imageName, const QString& objectName,
                                      QWidget* parent);

    void showProgress();
    void hideProgress();
    void backAction();

    void viewWillAppear() override;
    // A screen that appears without the keys takes them (takeKeys).
    void viewDidAppear() override;

protected:
    QWidget* loadView() override;
    QWidget* contentView();
    // Night mode was turned on or off: the base repaints the page and rebuilds
    // the table's rows; a screen with colours of its own repaints them too.
    virtual void themeChanged();
    // Where the keys go when the screen appears without them or its busy
    // overlay goes: a list screen hands them to its list, a form to its
    // first field; any other screen leaves them with its stack, from where
    // Escape and Tab work.
    virtual void takeKeys();

private:
    // Calls takeKeys, or focuses preferred when it can take the keys, when
    // this screen is on top and no alert or overlay holds the keys.
    void handKeys(QWidget* preferred = nullptr);

    bool m_userTable = false;
    bool m_showBackBtn = true;
    QPointer<ScrollView> m_scrollView;
    QPointer<TableView> m_tableView;
    QPointer<QWidget> m_backView;
    QPointer<IndicatorView> m_indicatorView;
    // The control that had the keys when the overlay took them: they go back to it.
    QPointer<QWidget> m_keysBeforeProgress;
};
