#pragma once

class NavigationController;

// What shows one stack over the window's content: the window does. A screen
// reaches it through its view's top-level widget, so screens and stacks need
// not know the window.
class ModalPresenter {
public:
    // One stack shown over the root (a second replaces the first) and its closing.
    virtual void presentModal(NavigationController* stack) = 0;
    virtual void dismissModal() = 0;

protected:
    ~ModalPresenter() = default;
};
