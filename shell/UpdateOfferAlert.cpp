#include "shell/UpdateOfferAlert.h"

#include "platform/AlertView.h"

#include <QDesktopServices>
#include <QUrl>

namespace UpdateOfferAlert {

void show(const UpdateOffer& offer, QWidget* window)
{
    auto* alert =
        new AlertView(QStringLiteral("发现新版本"),
                      QStringLiteral("Orvane %1 已经发布，是否前往下载？").arg(offer.version),
                      {QStringLiteral("以后再说"), QStringLiteral("下载")});
    const QUrl link(offer.downloadURL);
    alert->onClicked([link](int index) {
        if (index == 1)
            QDesktopServices::openUrl(link);
    });
    alert->show(window);
}

} // namespace UpdateOfferAlert
