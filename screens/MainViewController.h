#pragma once

#include "shell/BaseViewController.h"

// The home screen after sign-in, titled with the application's name.
class MainViewController : public BaseViewController {
    Q_OBJECT

public:
    explicit MainViewController(QObject* parent = nullptr);
};
