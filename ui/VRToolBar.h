#pragma once
// A bar of square image buttons over a blurred background, laid out once, at creation,
// from two packaged JSON files: the design measurements (rescaled to the bar's real size,
// with a pad set under "_iPad" keys) and the list of tools. A tap selects the tool, pops
// it and scrolls it toward the middle, and tells the delegate.

#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"
#include "platform/ui/VisualEffectView.h"
#include "ui/VRToolBarDelegate.h"
#include "ui/VRToolBarSettingInfo.h"
#include "ui/VRToolInfo.h"
#include "ui/VRToolItem.h"
#include "ui/VRToolItemDelegate.h"

#include <memory>
#include <string>
#include <vector>

namespace tintora {

class VRToolBar : public platform::ui::View, public VRToolItemDelegate {
public:
    explicit VRToolBar(const platform::ui::Rect& frame) : View(frame) {}
    template <class T = VRToolBar> static std::shared_ptr<T> initWithFrame(const platform::ui::Rect& frame) {
        return platform::ui::make<T>(frame);
    }
    std::string className() const override { return "VRToolBar"; }
    void didCreate() override;

    std::vector<std::shared_ptr<VRToolInfo>> arrAllToolInfo;
    std::weak_ptr<VRToolBarDelegate> customDelegate;
    std::shared_ptr<platform::ui::VisualEffectView> viewBlurBackground;
    std::shared_ptr<platform::ui::ScrollView> scViewToolContainer;
    // The settings as rescaled for this bar (null when the file could not be read).
    std::shared_ptr<VRToolBarSettingInfo> settingInfo;

    void adjustToolsForMaxVisibleTool(double maxVisible, double leftInset);
    // Selects exactly the items with this title (case-sensitive); no scroll, no delegate.
    void selectToolOfTitle(const std::string& title);
    void deselectAllTools();
    platform::ui::Rect getToolRectOfTitle(const std::string& title) const;
    std::shared_ptr<platform::ui::Button> getToolViewOfIndex(long index) const;
    void fitToolBarItems();
    void animateToolBarForTool(const std::shared_ptr<VRToolItem>& item);
    // The items in tag order.
    std::vector<std::shared_ptr<VRToolItem>> toolItems() const;

    void toolItemPressed(VRToolItem& item) override;

    // Sorts ascending by order with the exchange sort the bar has always used (equal
    // orders may swap places).
    static void sortToolsByOrder(std::vector<std::shared_ptr<VRToolInfo>>& tools);

    // ---- hooks
    virtual std::string getSettingInfoJsonFilename() const { return "VRToolBarSettingInfo"; }
    virtual std::string getAllToolsInfoJsonFilename() const { return "VRToolBarAllToolInfo"; }
    virtual bool shouldSortToolsByOrder() const { return false; }
    virtual platform::ui::Color getUpperBorderlineColor() const { return platform::ui::Color::black(); }
    virtual platform::ui::BlurEffectStyle getBlurEffectStyle() const {
        return platform::ui::BlurEffectStyle::ExtraLight;
    }
    virtual double getTransformMaxValue() const { return 1.2; }
    virtual void modifyItem(VRToolItem& item, const VRToolInfo& info) { (void)item, (void)info; }
    virtual void setAditionalThings() {}

protected:
    void addTools();

private:
    std::shared_ptr<platform::ui::Label> m_upperBorder;
};

} // namespace tintora
