#pragma once
// One album title of the slide bar: as wide as its title in the selected font (at most the
// frame's width), with colours that blend while a swipe moves the selection.

#include "mediapicker/DLSlideBarItemViewProtocol.h"
#include "mediapicker/DLTitleBarItemConfiguration.h"
#include "platform/ui/Label.h"

#include <string>

namespace mediapicker {

class DLTitleBarItemView : public platform::ui::View, public DLSlideBarItemViewProtocol {
public:
    using View::View;
    std::string className() const override { return "DLTitleBarItemView"; }
    static std::shared_ptr<DLTitleBarItemView> initWithFrame(const platform::graphics::Rect& frame,
                                                             const std::string& title,
                                                             DLTitleBarItemConfigurationPtr config);

    bool isSelectedFlag = false;
    std::string title;
    double width = 0;
    DLTitleBarItemConfigurationPtr config;
    std::shared_ptr<platform::ui::Label> titleLabel;

    void setSelectionPercent(double percent) override;
    bool selected() const override { return isSelectedFlag; }
    void setSelected(bool selected) override;
    platform::ui::ViewPtr trackOnView() const override { return titleLabel; }
    // Each of red, green and blue: normal × (1 − p) + selected × p; opaque.
    static platform::graphics::Color blend(const platform::graphics::Color& normal,
                                           const platform::graphics::Color& selected, double p);
};

} // namespace mediapicker
