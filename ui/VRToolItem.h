#pragma once
// A square image button of a tool bar: the tool's normal and selected images fill it.

#include "platform/ui/Button.h"
#include "ui/VRToolInfo.h"
#include "ui/VRToolItemDelegate.h"

#include <memory>

namespace tintora {

class VRToolItem : public platform::ui::Button {
public:
    VRToolItem(const platform::ui::Rect& frame, std::shared_ptr<VRToolInfo> info);
    static std::shared_ptr<VRToolItem> initWithFrame(const platform::ui::Rect& frame,
                                                     std::shared_ptr<VRToolInfo> info) {
        return platform::ui::make<VRToolItem>(frame, std::move(info));
    }
    std::string className() const override { return "VRToolItem"; }
    void didCreate() override;

    std::weak_ptr<VRToolItemDelegate> customDelegate;
    std::shared_ptr<VRToolInfo> infoTool;

    void btnToolItemPressed();
};

} // namespace tintora
