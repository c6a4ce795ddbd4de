#pragma once
// The landing panel that holds the saved-project strip, under a "My Projects" heading.

#include "platform/ui/View.h"
#include "projects/screens/ProjectCollectionView.h"
#include "routing/LandingPanels.h"

#include <memory>

namespace tintora {

class MyProjectsNib : public platform::ui::View, public LandingPanels {
public:
    static constexpr double kAspectRatio = 0.47706422018348627; // 156/327

    MyProjectsNib() : View(platform::ui::Rect(0, 0, 327, 156)) {}
    explicit MyProjectsNib(const platform::ui::Rect& frame) : View(frame) {}
    static std::shared_ptr<MyProjectsNib> create() { return platform::ui::make<MyProjectsNib>(); }
    std::string className() const override { return "MyProjectsNib"; }
    void didCreate() override;

    double aspectRatioOfThisView() const override { return kAspectRatio; }
    void updatePanelLayout() override {}

    std::shared_ptr<ProjectCollectionView> projectCV;
    // The heading's button; it has nothing to do.
    void moreBtnPressed() {}

private:
    void loadNib();
};

} // namespace tintora
