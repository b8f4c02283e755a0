#pragma once

#include "shell/BaseViewController.h"

#include <QLabel>
#include <QPointer>
#include <QTextEdit>

// The help pages: about (icon and version), usage help, question types.
class ExamHelperViewController : public BaseViewController {
    Q_OBJECT

public:
    explicit ExamHelperViewController(QObject* parent = nullptr) : BaseViewController(parent) {}

    void setSelectType(int type) { m_selectType = type; }
    QLabel* iconImageView() const { return m_iconImageView; }
    QLabel* versionLbl() const { return m_versionLbl; }
    QTextEdit* useHelperTextView() const { return m_useHelperTextView; }
    QTextEdit* queTypeNameValueTextView() const { return m_queTypeNameValueTextView; }

protected:
    void viewDidLoad() override;

private:
    QTextEdit* readOnlyText(const QString& text);

    int m_selectType = 0;
    QPointer<QLabel> m_iconImageView;
    QPointer<QLabel> m_versionLbl;
    QPointer<QTextEdit> m_useHelperTextView;
    QPointer<QTextEdit> m_queTypeNameValueTextView;
};
