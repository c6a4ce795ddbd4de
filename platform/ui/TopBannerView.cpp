/*
 * Builds, lays out and animates a message banner over a container view. show places it just above
 * the top edge, then chains three steps on the main run loop: slide in, hold, slide out. Each step
 * starts from the end of the one before and holds the banner weakly, so the container's subview
 * list is what keeps it alive on screen.
 */
#include "platform/ui/TopBannerView.h"

#include "platform/ui/Tween.h"

namespace platform::ui {

void TopBannerView::didCreate() {
    setClipsToBounds(true);
    setBackgroundColor(Color(0.85, 0.2, 0.2));
    // Rounds just the two lower corners, as the upper edge meets the top of the container.
    maskedCorners = MinXMaxYCorner | MaxXMaxYCorner;
    setCornerRadius(16);
    m_icon = make<ImageView>(Rect());
    m_icon->contentMode = ContentMode::ScaleAspectFit;
    m_label = Label::create();
    m_label->setTextColor(Color::white());
    m_label->setFont(Font::boldSystemFont(15));
    m_label->setTextAlignment(TextAlignment::Center);
    addSubview(m_icon);
    addSubview(m_label);
}

void TopBannerView::configure(ImagePtr icon, const std::string& message) {
    m_icon->setImage(std::move(icon));
    m_label->setText(message);
    setNeedsLayout();
}

void TopBannerView::layoutSubviews() {
    Rect b = bounds();
    // The text sits in the lower part, under the status bar area.
    double textH = 30;
    Rect row(16, b.height() - textH - 8, b.width() - 32, textH);
    if (m_icon->image()) {
        m_icon->setFrame(Rect(row.x(), row.y() + 3, 24, 24));
        // The label gives up 32 on both sides, not just the icon's, so its text stays centred. In
        // a banner 320 wide it runs from 48 to 272.
        m_label->setFrame(Rect(row.x() + 32, row.y(), row.width() - 64, textH));
    } else {
        m_icon->setFrame(Rect());
        m_label->setFrame(row);
    }
}

std::shared_ptr<TopBannerView> TopBannerView::bannerInView(View* container) {
    if (!container) return nullptr;
    for (auto& v : container->subviews())
        if (auto b = std::dynamic_pointer_cast<TopBannerView>(v)) return b;
    return nullptr;
}

std::shared_ptr<TopBannerView> TopBannerView::show(View* container, const std::string& message, double height,
                                                   Timing timing, std::function<void()> completion) {
    if (!container || bannerInView(container)) return nullptr;
    double w = container->bounds().width();
    auto banner = make<TopBannerView>(Rect(0, -height, w, height));
    banner->configure(nullptr, message);
    container->addSubview(banner);
    std::weak_ptr<View> weak = banner;
    // Builds a step that moves y linearly with the progress: sliding in at height 64, t = 0.5
    // gives -32. x and width are read from the current frame, so changes made to them meanwhile
    // survive.
    auto moveTo = [weak, height](double fromY, double toY) {
        return [weak, fromY, toY, height](double t) {
            if (auto v = weak.lock()) {
                Rect f = v->frame();
                v->setFrame(Rect(f.x(), fromY + (toY - fromY) * t, f.width(), height));
            }
        };
    };
    Tween::run(timing.slideIn, moveTo(-height, 0), [weak, timing, moveTo, height, completion](bool) {
        // If the banner is destroyed before the slide out begins, the chain stops here or after
        // the hold, and `completion` doesn't run.
        if (!weak.lock()) return;
        foundation::RunLoop::main().schedule(timing.hold, [weak, timing, moveTo, height, completion] {
            if (!weak.lock()) return;
            Tween::run(timing.slideOut, moveTo(0, -height), [weak, completion](bool) {
                if (auto v = weak.lock()) v->removeFromSuperview();
                if (completion) completion();
            });
        });
    });
    return banner;
}

} // namespace platform::ui
