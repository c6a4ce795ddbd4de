/*
 * Declares the panel that sits between the strip and the landing screen: it receives the strip's
 * taps as a type and passes them on through its own delegate.
 */
#pragma once
// The landing panel with the quick-tools strip under a "Quick Tools" heading; a selected
// tool becomes its tool call.

#include "app/QuickToolsCV.h"
#include "app/QuickToolsCVDelegate.h"
#include "app/QuickToolsNibDelegate.h"
#include "platform/ui/View.h"
#include "routing/LandingPanels.h"

#include <memory>

namespace tintora {

class QuickToolsNib : public platform::ui::View, public LandingPanels, public QuickToolsCVDelegate {
public:
    // Height divided by width, so a panel 327 wide is 221 high.
    static constexpr double kAspectRatio = 0.6758409785932722; // 221/327

    // The default frame has the same proportions as kAspectRatio; change them together.
    QuickToolsNib() : View(platform::ui::Rect(0, 0, 327, 221)) {}
    explicit QuickToolsNib(const platform::ui::Rect& frame) : View(frame) {}
    std::string className() const override { return "QuickToolsNib"; }
    void didCreate() override;

    double aspectRatioOfThisView() const override { return kAspectRatio; }

    std::shared_ptr<QuickToolsCV> quickToolsCV;
    std::shared_ptr<QuickToolsNibDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<QuickToolsNibDelegate>& d) { m_delegate = d; }

    void didSelectQuickTool(QuickToolsType type) override;

private:
    // Held weakly, so the panel does not keep its delegate alive.
    std::weak_ptr<QuickToolsNibDelegate> m_delegate;
};

} // namespace tintora
