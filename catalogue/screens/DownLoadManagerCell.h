#pragma once

#include "catalogue/HttpManage.h"
#include "platform/TableView.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

// One download on the downloads screen: its name, a progress bar and the
// megabytes received, "完成" once complete, "下载失败" after a failure with a
// "重新下载" button beside it, and "下载完成，已安装" for a download installed
// a moment ago (no longer in the list). The row follows its entry's request
// while it shows that entry, and never outlives its knowledge of the entry:
// a deleted entry reads as none.
class DownLoadManagerCell : public TableViewCell {
    Q_OBJECT

public:
    explicit DownLoadManagerCell(QWidget* parent = nullptr);

    // Shows the entry's state at once and follows it from now on.
    void showEntry(HttpManage* entry);
    // Shows a download installed a moment ago.
    void showInstalled(const QString& title);
    HttpManage* httpManeger() const { return m_httpManeger; }
    // Stops following any entry.
    void stopFollowing();
    // A row laid aside follows no download while it waits for another.
    void prepareForReuse() override { stopFollowing(); }

    QLabel* titleLabel();
    QLabel* byetsLbl();
    QProgressBar* progressView();
    QPushButton* retryBtn();
    float progress() const { return m_progress; }

signals:
    // "重新下载" was pressed on the failed download this row shows.
    void retryPressed(HttpManage* failed);

private:
    void setProgress(float fraction);
    void didReceiveBytes(qint64 received, qint64 expected);
    void requestComplete();
    void showInstalling(double fraction);
    // A failed download's row: the words where the progress was, the button beside.
    void showFailed(bool failed);

    QPointer<HttpManage> m_httpManeger;
    QPointer<QLabel> m_titleLabel;
    QPointer<QLabel> m_byetsLbl;
    QPointer<QProgressBar> m_progressView;
    QPointer<QPushButton> m_retryBtn;
    float m_progress = 0;
};
