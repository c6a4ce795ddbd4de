#pragma once
// A quick-tool cell: the tool's thumbnail with its name along the bottom. It shrinks while
// pressed; its corners are rounded by its width (8/65).

#include "app/QuickToolsModel.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "ui/UIHighlightableCVCell.h"

#include <memory>

namespace tintora {

class QuickToolsCVCell : public UIHighlightableCVCell {
public:
    static constexpr const char* kReuseIdentifier = "QuickToolsCVCell";
    static constexpr double kCornerRadiusPerWidth = 0.12307692307692308; // 8/65

    using UIHighlightableCVCell::UIHighlightableCVCell;
    std::string className() const override { return "QuickToolsCVCell"; }
    void didCreate() override;

    std::shared_ptr<platform::ui::ImageView> thumbImgView;
    std::shared_ptr<platform::ui::Label> label;
    QuickToolsModelPtr model;

    void configure(const QuickToolsModelPtr& tool);
    void layoutSubviews() override;
};

} // namespace tintora
