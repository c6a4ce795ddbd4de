#pragma once
// A plain screen that shows a grid canvas centred in its view (kept in `viewGrid`). The
// collage editor does not go through it.

#include "collage/ResizeableGrideView.h"

#include "platform/ui/ViewController.h"

namespace tintora {

class COLResizeableViewController : public platform::ui::ViewController {
public:
    static constexpr const char* kStoryboardName = "COLMain";
    static constexpr const char* kSceneIdentifier = "COLResizeableViewController";
    std::string className() const override { return "COLResizeableViewController"; }
    // The canvas's size as the screen's layout file gives it.
    static constexpr double kGridSide = 300;

    std::shared_ptr<ResizeableGrideView> viewGrid;

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
};

} // namespace tintora
