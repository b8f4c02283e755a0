#pragma once

#include "platform/TextMeasure.h"
#include "shell/BaseViewController.h"

#include <QPointer>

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
