#pragma once
// The text-to-image screen's error panel, laid over the whole screen: a title, two lines of
// text, "Try Again" and "Dismiss" (and a go-home action the screen leaves unused).

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "serverprocessing/ErrorAlertDelegate.h"

#include <memory>
#include <string>

namespace tintora {

class EditingAlert : public platform::ui::View {
public:
    EditingAlert(const platform::ui::Rect& frame, std::string errorMessage, std::string firstText,
                 std::string secondText);
    static std::shared_ptr<EditingAlert> create(const platform::ui::Rect& frame,
                                                const std::string& errorMessage, const std::string& firstText,
                                                const std::string& secondText) {
        return platform::ui::make<EditingAlert>(frame, errorMessage, firstText, secondText);
    }
    std::string className() const override { return "EditingAlert"; }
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
