#pragma once

#include "shell/BaseViewController.h"

#include <QPointer>
#include <QPushButton>

// The home screen after sign-in, titled with the application's name.
class MainViewController : public BaseViewController {
    Q_OBJECT

public:
    explicit MainViewController(QObject* parent = nullptr);

    QPushButton* subjectEntry() const { return m_subjectEntry; }
    QPushButton* downloadsEntry() const { return m_downloadsEntry; }

protected:
    void viewDidLoad() override;

private:
    QPointer<QPushButton> m_subjectEntry;
    QPointer<QPushButton> m_downloadsEntry;
};
