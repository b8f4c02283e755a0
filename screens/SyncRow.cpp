#include "screens/SyncRow.h"

namespace SyncRow {

QString detail(const SyncController::Status& status, bool hasAccess, const QDateTime& now)
{
    using Kind = SyncOutcome::Kind;
    if (!hasAccess)
        return QStringLiteral("未开启");
    if (status.running)
        return QStringLiteral("正在同步…");
    if (status.lastOutcome && !status.lastOutcome->synced()) {
        switch (status.lastOutcome->kind) {
        case Kind::Offline:
            return status.waiting > 0 ? QStringLiteral("离线，%1条待同步").arg(status.waiting)
                                      : QStringLiteral("离线");
        case Kind::SignInNeeded: return QStringLiteral("请重新登录后同步");
        default: return QStringLiteral("同步失败");
        }
    }
    if (status.waiting > 0)
        return QStringLiteral("%1条待同步").arg(status.waiting);
    if (!status.lastSync.isValid())
        return QStringLiteral("尚未同步");
    const QDateTime last = status.lastSync.toLocalTime();
    if (last.date() == now.date())
        return QStringLiteral("已同步 %1").arg(last.toString(QStringLiteral("HH:mm")));
    return QStringLiteral("已同步 %1月%2日").arg(last.date().month()).arg(last.date().day());
}

QString unavailable()
{
    return QStringLiteral("预览模式不同步学习进度");
}

} // namespace SyncRow
