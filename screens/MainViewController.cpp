#include "screens/MainViewController.h"

MainViewController::MainViewController(QObject* parent) : BaseViewController(parent)
{
    setTitle(QStringLiteral("Orvane"));
    setShowBackBtn(false);
}
