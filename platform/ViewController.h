#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class NavigationController;

// One screen: owns a view made on first use, shown by a NavigationController
// that tells it when it appears and disappears.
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

    NavigationController* navigationController() const { return m_navigationController; }

    // Shows a whole stack over the window's content, and closes the stack
    // this screen is part of when it was shown so.
    void presentViewController(NavigationController* stack);
    void dismissViewController();

    // Bar items shown while this screen is on top; the left one replaces the
    // back button and keeps its position within the 44-point bar.
    QWidget* leftBarItem() const { return m_leftBarItem; }
    QPoint leftBarItemPosition() const { return m_leftBarItemPosition; }
    void setLeftBarItem(QWidget* item);
    bool hidesBackButton() const { return m_hidesBackButton; }
    // Shown at the bar's right edge, keeping its position within the bar.
    QWidget* rightBarItem() const { return m_rightBarItem; }
    void setRightBarItem(QWidget* item) { m_rightBarItem = item; }
    void setHidesBackButton(bool hide) { m_hidesBackButton = hide; }

    virtual void viewWillAppear() {}
    virtual void viewDidAppear() {}
    virtual void viewWillDisappear() {}

signals:
    void titleChanged(const QString& title);

protected:
    // Makes the view; the default is a plain widget.
    virtual QWidget* loadView();
    virtual void viewDidLoad() {}

private:
    friend class NavigationController;

    QPointer<QWidget> m_view;
    QString m_title;
    QPointer<QWidget> m_leftBarItem;
    QPointer<QWidget> m_rightBarItem;
    QPoint m_leftBarItemPosition;
    bool m_hidesBackButton = false;
    NavigationController* m_navigationController = nullptr;
};
