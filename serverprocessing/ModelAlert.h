#pragma once
// A full-screen error panel for a colourisation screen (title, two lines, "Try Again",
// "Dismiss", "Home"). No screen shows it today; it is kept ready for one that wants a panel
// instead of the system alert. "Try Again" only works with a connection; otherwise the
// no-connection banner shows and the panel stays.

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "serverprocessing/ErrorAlertDelegate.h"

#include <memory>
#include <string>

namespace tintora {

class ModelAlert : public platform::ui::View {
public:
    ModelAlert(const platform::ui::Rect& frame, std::string errorMessage, std::string firstText,
               std::string secondText);
    std::string className() const override { return "ModelAlert"; }
    void didCreate() override;
    void layoutSubviews() override;

    std::shared_ptr<platform::ui::Button> tryAgainBtn, dismissBtn, goHomeBtn;
    std::shared_ptr<platform::ui::Label> errorMessage, firstLabel, secondLabel;
    platform::ui::ViewPtr mainView;
    std::weak_ptr<ErrorAlertDelegate> errorAlertDelegate;

    void tryAgainBtnPressed();
    void dismissBtnPressed();
    void goHomeBtnPressed();

private:
    std::string m_title, m_first, m_second;
};

} // namespace tintora
