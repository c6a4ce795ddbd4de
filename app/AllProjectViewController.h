#pragma once
// The home screen. For now it shows the app's name; the project gallery, tools and
// panels come with the home screen itself.

#include "platform/ui/ViewController.h"

namespace tintora {

class AllProjectViewController : public platform::ui::ViewController {
public:
    static constexpr const char* kStoryboardName = "AllProjectsVC";
    static constexpr const char* kSceneIdentifier = "NewAllProjectViewController";

    std::string className() const override { return "AllProjectViewController"; }
    void viewDidLoad() override;
};

} // namespace tintora
