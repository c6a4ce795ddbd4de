#pragma once
// The store's product sheet as a screen over the current one: a top bar with "Done" and the
// product the store lookup knows for the sheet's item identifier (icon, name, rating and
// rating count); a product the lookup does not know shows its identifier. "Done" finishes
// the sheet, which tells its delegate (who dismisses the screen); a screen still up after
// that (no delegate, or one that did not dismiss it) dismisses itself.

#include "platform/services/StoreProductSheet.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

namespace platform::services {

class StoreProductSheetViewController : public ui::ViewController {
public:
    explicit StoreProductSheetViewController(std::shared_ptr<StoreProductSheet> sheet)
        : m_sheet(std::move(sheet)) {}
    static std::shared_ptr<StoreProductSheetViewController> create(std::shared_ptr<StoreProductSheet> sheet) {
        return ui::make<StoreProductSheetViewController>(std::move(sheet));
    }
    // Presents a screen for `sheet` over `host` (over its current context) and marks the
    // sheet presented. Nothing happens without a host.
    static std::shared_ptr<StoreProductSheetViewController>
    presentSheet(const std::shared_ptr<StoreProductSheet>& sheet, const ui::ViewControllerPtr& host,
                 bool animated);

    std::string className() const override { return "StoreProductSheetViewController"; }
    void viewDidLoad() override;
    const std::shared_ptr<StoreProductSheet>& sheet() const { return m_sheet; }

    void btnDonePressed();

    std::shared_ptr<ui::Label> lblProductName;
    std::shared_ptr<ui::Label> lblProductRating;
    std::shared_ptr<ui::ImageView> imgProductIcon;

private:
    void showProduct(const foundation::Value& result);
    std::shared_ptr<StoreProductSheet> m_sheet;
};

} // namespace platform::services
