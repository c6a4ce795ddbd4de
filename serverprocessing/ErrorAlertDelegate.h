#pragma once
// The screen that shows an error panel and acts on its buttons.

namespace tintora {

class ErrorAlertDelegate {
public:
    virtual ~ErrorAlertDelegate() = default;
    virtual void dismissAlert() = 0;
    virtual void tryAgain() = 0;
    virtual void goHome() = 0;
};

} // namespace tintora
