#pragma once

#include "catalogue/HttpManage.h"
#include "platform/HttpRequest.h"
#include "platform/TableView.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>

// One download on the downloads screen: its name, a progress bar and the
// megabytes received, "完成" once complete, "下载失败" after a failure.
class DownLoadManagerCell : public TableViewCell, public HttpProgressListener {
    Q_OBJECT

public:
    explicit DownLoadManagerCell(QWidget* parent = nullptr);

    void showEntry(HttpManage* entry);
    HttpManage* httpManeger() const { return m_httpManeger; }

    QLabel* titleLabel();
    QLabel* byetsLbl();
    QProgressBar* progressView();
    float progress() const { return m_progress; }

    void setProgress(float fraction) override;
    void didReceiveBytes(qint64 received, qint64 expected) override;
    void requestComplete() override;

private:
    HttpManage* m_httpManeger = nullptr;
    QPointer<QLabel> m_titleLabel;
    QPointer<QLabel> m_byetsLbl;
    QPointer<QProgressBar> m_progressView;
    float m_progress = 0;
};
