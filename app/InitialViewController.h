#pragma once
// The first scene of the main storyboard: it puts the home screen on the navigation stack
// without animation and stays underneath it as the stack's root.

#include "platform/ui/ImageView.h"
#include "platform/ui/ViewController.h"

namespace tintora {

class InitialViewController : public platform::ui::ViewController {
public:
    static constexpr const char* kSceneIdentifier = "InitialViewController";

    std::string className() const override { return "InitialViewController"; }
    void viewDidLoad() override;
    // Shows the shared screenshot holder's image behind the home screen.
    void viewWillAppear(bool animated) override;

    std::weak_ptr<platform::ui::ImageView> backGround;

private:
    bool m_pushedHome = false;
};

} // namespace tintora
