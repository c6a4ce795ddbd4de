#pragma once
// A message banner that slides down from the top edge of a view, stays a moment and
// slides back up, on the run loop clock; it removes itself when gone. A view shows one
// banner at a time: a request while one shows is dropped.

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <functional>

namespace platform::ui {

class TopBannerView : public View {
public:
    using View::View;
    std::string className() const override { return "TopBannerView"; }
    void didCreate() override;

    std::shared_ptr<Label> messageLabel() const { return m_label; }
    std::shared_ptr<ImageView> iconView() const { return m_icon; }
    void configure(ImagePtr icon, const std::string& message);

    struct Timing {
        double slideIn = 0.7;
        double hold = 1.5;
        double slideOut = 0.5;
    };
    // Slides a banner of `height` into `container`; nullptr when one is showing there already.
    // `completion` runs after it slid away and was removed.
    static std::shared_ptr<TopBannerView> show(View* container, const std::string& message, double height,
                                               Timing timing, std::function<void()> completion = {});
    static std::shared_ptr<TopBannerView> show(View* container, const std::string& message, double height) {
        return show(container, message, height, Timing{});
    }
    static std::shared_ptr<TopBannerView> bannerInView(View* container);

    std::string displayedText() const override { return m_label ? m_label->text() : ""; }
    void layoutSubviews() override;

private:
    std::shared_ptr<Label> m_label;
    std::shared_ptr<ImageView> m_icon;
};

} // namespace platform::ui
