#pragma once

#include "platform/core/UpdateChecker.h"

class QWidget;

namespace UpdateOfferAlert {

// "发现新版本": tells the user of a newer build; its "下载" opens the
// download link in the desktop's browser.
void show(const UpdateOffer& offer, QWidget* window = nullptr);

} // namespace UpdateOfferAlert
