#pragma once
// An editor's save: stores the image in the active project and presents the post-save sheet
// (VRNPromotionalVC) over the editor. In back mode (from the sheet's home button) it closes
// the sheet without animation and pops the editor back to the home screen, with the gallery's
// zoom transition switched off for that return.

#include "projects/screens/SaveRouter.h"

#include <functional>
#include <memory>

namespace tintora {

class VRNPromotionSaveRouter : public SaveRouter {
public:
    static constexpr const char* kNibName = "VRNPromotionalVC";
    static constexpr const char* kNibNamePad = "VRNPromotionalVC-iPad";

    VRNPromotionSaveRouter();
    std::string className() const override { return "VRNPromotionSaveRouter"; }

    std::shared_ptr<platform::ui::ViewController> vcParent() const { return m_vcParent.lock(); }
    void setVcParent(const std::shared_ptr<platform::ui::ViewController>& vc) { m_vcParent = vc; }

    // The animated form with an empty completion.
    void routingViewController(const platform::ui::ViewControllerPtr& from,
                               const vrnkit::VRObjectPtr& info) override;
    void routingViewControllerAnimated(const platform::ui::ViewControllerPtr& from,
                                       const vrnkit::VRObjectPtr& info, bool animated,
                                       std::function<void()> onCompletion) override;

private:
    void routeBack(const platform::ui::ViewControllerPtr& from, std::function<void()> onCompletion);
    void routeSave(const platform::ui::ViewControllerPtr& from, const vrnkit::VRObjectPtr& info,
                   std::function<void()> onCompletion);
    void presentSheet(const platform::ui::ViewControllerPtr& from, std::function<void()> onCompletion);

    std::weak_ptr<platform::ui::ViewController> m_vcParent;
};

} // namespace tintora
