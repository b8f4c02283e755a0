/*
 * Builds each part of a download row lazily on first use and keeps the row's text, bar and retry
 * button in step with one HttpManage entry. showEntry first drops any earlier entry through
 * stopFollowing, then paints the entry's present state at once. It then connects to the entry's
 * install progress and, when the request has not failed, to the request's progress and finished
 * signals. showFailed swaps between the failed layout and the downloading layout. showInstalled
 * shows a finished title while following no entry.
 */
#include "catalogue/screens/DownLoadManagerCell.h"

#include "platform/TextStyle.h"
#include "shell/Theme.h"

// The identifier must match the one DownLoadManagerViewController::cellForRow dequeues with, or
// reused rows would never be handed back to it.
DownLoadManagerCell::DownLoadManagerCell(QWidget* parent)
    : TableViewCell(QStringLiteral("evalutionListIdentifier"), parent)
{
    setSelectionHighlight(false);
}

QLabel* DownLoadManagerCell::titleLabel()
{
    if (!m_titleLabel) {
        m_titleLabel = new QLabel(contentView());
        m_titleLabel->setGeometry(15, 10, 200, 20);
        TextStyles::apply(m_titleLabel, TextStyle::Row);
        m_titleLabel->setStyleSheet(QStringLiteral("background: transparent;"));
    }
    return m_titleLabel;
}

QLabel* DownLoadManagerCell::byetsLbl()
{
    if (!m_byetsLbl) {
        m_byetsLbl = new QLabel(contentView());
        m_byetsLbl->setGeometry(210, 25, 120, 30);
        TextStyles::apply(m_byetsLbl, TextStyle::Footnote);
        m_byetsLbl->setStyleSheet(QStringLiteral("background: transparent;"));
    }
    return m_byetsLbl;
}

QProgressBar* DownLoadManagerCell::progressView()
{
    if (!m_progressView) {
        m_progressView = new QProgressBar(contentView());
        m_progressView->setGeometry(15, 40, 185, 30);
        // A range of 1000 gives steps of a tenth of a percent; setProgress multiplies its fraction
        // by 1000 to match, so 0.5 fills to 500.
        m_progressView->setRange(0, 1000);
        m_progressView->setTextVisible(false);
        // The fixed height of 4 overrides the 30 given to setGeometry, leaving a thin bar at (15,
        // 40).
        m_progressView->setFixedHeight(4);
        m_progressView->move(15, 40);
    }
    return m_progressView;
}

QPushButton* DownLoadManagerCell::retryBtn()
{
    if (!m_retryBtn) {
        m_retryBtn = new QPushButton(QStringLiteral("重新下载"), contentView());
        m_retryBtn->setObjectName(QStringLiteral("retryButton"));
        m_retryBtn->setGeometry(215, 13, 90, 34);
        m_retryBtn->setFocusPolicy(Qt::TabFocus);
        TextStyles::apply(m_retryBtn, TextStyle::Body);
        // Reapplies the palette's button colours as a style sheet; it runs once now and is then
        // handed to Theme::follow with the button.
        const auto paint = [button = m_retryBtn.data()] {
            const Palette& colours = Theme::current();
            button->setStyleSheet(
                QStringLiteral("QPushButton { color: %1; background: %2; "
                               "border: none; border-radius: 4px; }")
                    .arg(Theme::css(colours.buttonTitle), Theme::css(colours.formButton)));
        };
        paint();
        Theme::follow(m_retryBtn, paint);
        // The press is passed on only while the row still follows an entry that has failed; a
        // deleted entry reads as null through the QPointer, and a row showing an installed title
        // follows none.
        connect(m_retryBtn, &QPushButton::clicked, this, [this] {
            if (m_httpManeger && m_httpManeger->failed)
                emit retryPressed(m_httpManeger);
        });
    }
    return m_retryBtn;
}

void DownLoadManagerCell::showFailed(bool failed)
{
    // When failed, the byte label moves left to (15, 30) and widens to 190, so "下载失败" sits where
    // the bar was and stays clear of the button at x 215. Otherwise the label goes back to (210,
    // 25), right of the bar.
    byetsLbl()->setGeometry(failed ? QRect(15, 30, 190, 24) : QRect(210, 25, 120, 30));
    progressView()->setVisible(!failed);
    retryBtn()->setVisible(failed);
}

void DownLoadManagerCell::stopFollowing()
{
    if (m_httpManeger) {
        // Drops every connection from the entry and from its request to this row, so a download
        // the row no longer shows cannot rewrite it.
        m_httpManeger->disconnect(this);
        if (m_httpManeger->request)
            m_httpManeger->request->disconnect(this);
    }
    m_httpManeger = nullptr;
}

void DownLoadManagerCell::showEntry(HttpManage* entry)
{
    // Called first so a reused row stops hearing the download it showed before.
    stopFollowing();
    m_httpManeger = entry;
    titleLabel()->setText(entry->titleStr);
    HttpRequest* request = entry->request.get();
    const qint64 received = request ? request->bytesReceived() : 0;
    // Any length that is not positive leaves the bar empty; for example, 3 MB received of an
    // unknown total shows 0.
    const qint64 expected = request ? request->bytesExpected() : -1;
    setProgress(expected > 0 ? float(double(received) / double(expected)) : 0.0f);
    for (QWidget* child : {static_cast<QWidget*>(titleLabel()), static_cast<QWidget*>(byetsLbl())})
        child->show();
    showFailed(entry->failed);
    // The failure text wins over installing, installing wins over a finished request, and only
    // otherwise are the byte counts shown.
    if (entry->failed)
        byetsLbl()->setText(QStringLiteral("下载失败"));
    else if (entry->installing)
        showInstalling(entry->installProgress);
    else if (request && request->isFinished())
        requestComplete();
    else
        didReceiveBytes(received, expected);
    connect(entry, &HttpManage::installProgressed, this, &DownLoadManagerCell::showInstalling);
    // A failed entry's request gets no connections, so a late signal from it cannot replace
    // "下载失败".
    if (request && !entry->failed) {
        connect(request, &HttpRequest::progressed, this, [this](qint64 bytes, qint64 length) {
            // With an unknown length the bar keeps its last value while the byte text still
            // updates.
            if (length > 0)
                setProgress(float(double(bytes) / double(length)));
            didReceiveBytes(bytes, length);
        });
        connect(request, &HttpRequest::finished, this, &DownLoadManagerCell::requestComplete);
    }
}

void DownLoadManagerCell::showInstalled(const QString& title)
{
    stopFollowing();
    titleLabel()->setText(title);
    titleLabel()->show();
    showFailed(false);
    setProgress(1.0f);
    byetsLbl()->setText(QStringLiteral("下载完成，已安装"));
    byetsLbl()->show();
}

void DownLoadManagerCell::setProgress(float fraction)
{
    m_progress = fraction;
    // The conversion truncates, so 0.9995 gives 999.
    progressView()->setValue(int(fraction * 1000));
}

void DownLoadManagerCell::didReceiveBytes(qint64 received, qint64 expected)
{
    constexpr double kMegabyte = 1048576.0;
    // A negative expected length shows as 0.00MB; 1572864 of 3145728 bytes reads 1.50MB/3.00MB.
    byetsLbl()->setText(QString::asprintf("%.2fMB/%.2fMB", double(received) / kMegabyte,
                                          double(qMax<qint64>(expected, 0)) / kMegabyte));
}

void DownLoadManagerCell::requestComplete()
{
    byetsLbl()->setText(QStringLiteral("完成"));
}

// The archive is in; the bank is being unpacked.
void DownLoadManagerCell::showInstalling(double fraction)
{
    // Truncates to a whole percent, so 0.456 shows 45; the bar keeps whatever value it had.
    byetsLbl()->setText(QStringLiteral("正在安装 %1%").arg(int(fraction * 100)));
}
