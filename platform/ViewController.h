#pragma once

#include <QAbstractButton>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class NavigationController;

// One screen: owns a view made on first use, shown by a NavigationController
// that tells it when it appears and disappears. The screen also owns its bar
// items and title view; the navigation bar only shows them while the screen
// is on top.
class ViewController : public QObject {
    Q_OBJECT

public:
    explicit ViewController(QObject* parent = nullptr);
    ~ViewController() override;

    // The screen's view; made by loadView() and set up by viewDidLoad() on first access.
    QWidget* view();
    bool isViewLoaded() const { return m_view != nullptr; }

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    // Shown centred in the bar instead of the title; the screen owns it.
    QWidget* titleView() const { return m_titleView; }
    void setTitleView(QWidget* view);

    NavigationController* navigationController() const { return m_navigationController; }

    // Shows a whole stack over the window's content, and closes the stack
    // this screen is part of when it was shown so.
    void presentViewController(NavigationController* stack);
    void dismissViewController();

    // Bar items shown while this screen is on top; the left one replaces the
    // back button and keeps its position within the 44-point bar. The screen
    // owns them (a replaced item is deleted).
    QWidget* leftBarItem() const { return m_leftBarItem; }
    QPoint leftBarItemPosition() const { return m_leftBarItemPosition; }
    void setLeftBarItem(QWidget* item);
    bool hidesBackButton() const { return m_hidesBackButton; }
    // Shown at the bar's right edge, keeping its position within the bar.
    QWidget* rightBarItem() const { return m_rightBarItem; }
    void setRightBarItem(QWidget* item);
    void setHidesBackButton(bool hide) { m_hidesBackButton = hide; }
    // What the back keys (Escape, Backspace, Alt+←) press on this screen: the
    // left bar item when it is a button, or a control the screen names (the
    // one that closes a presented stack at its root). None: the stack's own
    // back button, where it shows one.
    QAbstractButton* backControl() const;
    void setBackControl(QAbstractButton* control) { m_backControl = control; }

    // Whether the view extends under the status and navigation bars (the
    // default) or starts below them.
    bool extendsUnderBars() const { return m_extendsUnderBars; }
    void setExtendsUnderBars(bool extends) { m_extendsUnderBars = extends; }
    // Whether the stack gives the view's first scroll view a top inset that
    // keeps its content clear of the bars (the default; only while extending).
    bool automaticallyAdjustsScrollViewInsets() const { return m_adjustsInsets; }
    void setAutomaticallyAdjustsScrollViewInsets(bool adjusts) { m_adjustsInsets = adjusts; }

    virtual void viewWillAppear() {}
    virtual void viewDidAppear() {}
    virtual void viewWillDisappear() {}

signals:
    void titleChanged(const QString& title);
    void barItemsChanged();

protected:
    // Makes the view; the default is a plain widget.
    virtual QWidget* loadView();
    virtual void viewDidLoad() {}

private:
    friend class NavigationController;
    void replaceBarWidget(QPointer<QWidget>& slot, QWidget* item);

    QPointer<QWidget> m_view;
    QString m_title;
    QPointer<QWidget> m_titleView;
    QPointer<QWidget> m_leftBarItem;
    QPointer<QWidget> m_rightBarItem;
    QPointer<QAbstractButton> m_backControl;
    QPoint m_leftBarItemPosition;
    bool m_hidesBackButton = false;
    bool m_extendsUnderBars = true;
    bool m_adjustsInsets = true;
    NavigationController* m_navigationController = nullptr;
};
