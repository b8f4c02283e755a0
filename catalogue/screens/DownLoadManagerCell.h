#pragma once

#include "catalogue/HttpManage.h"
#include "platform/TableView.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>

// One download on the downloads screen: its name, a progress bar and the
// megabytes received, "完成" once complete, "下载失败" after a failure.
// The row follows its entry's request while it shows that entry, and never
// outlives its knowledge of the entry: a deleted entry reads as none.
class DownLoadManagerCell : public TableViewCell {
    Q_OBJECT

public:
    explicit DownLoadManagerCell(QWidget* parent = nullptr);

    // Shows the entry's state at once and follows it from now on.
    void showEntry(HttpManage* entry);
    HttpManage* httpManeger() const { return m_httpManeger; }
    // Stops following any entry.
    void stopFollowing();

    QLabel* titleLabel();
    QLabel* byetsLbl();
    QProgressBar* progressView();
    float progress() const { return m_progress; }

private:
    void setProgress(float fraction);
    void didReceiveBytes(qint64 received, qint64 expected);
    void requestComplete();
    void showInstalling(double fraction);

    QPointer<HttpManage> m_httpManeger;
    QPointer<QLabel> m_titleLabel;
    QPointer<QLabel> m_byetsLbl;
    QPointer<QProgressBar> m_progressView;
    float m_progress = 0;
};
