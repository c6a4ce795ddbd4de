#include "mediapicker/PickerLimitBanner.h"

#include "platform/ui/Application.h"
#include "platform/ui/DeviceProfile.h"
#include "platform/ui/Window.h"

namespace mediapicker {

namespace ui = platform::ui;
namespace gfx = platform::graphics;

namespace {
constexpr double kBannerSlideSeconds = 0.5;
constexpr double kBannerRestSeconds = 2.0;

// A notch is a top safe-area inset over a plain status bar's 20 points, read from the app's
// window (or the device when there is none yet). The banner rests under a notch's top edge
// and tucks its top 44 points away under a plain status bar.
bool hasNotch() {
    double top = ui::DeviceProfile::current().safeAreaInsets.top;
    if (auto delegate = ui::Application::shared().delegate(); delegate && delegate->window)
        top = delegate->window->safeAreaInsets().top;
    return top > 20;
}
} // namespace

PickerLimitBanner::PickerLimitBanner(std::weak_ptr<ui::View> host, std::weak_ptr<ui::View> banner,
                                     std::weak_ptr<ui::Label> label, Hooks hooks)
    : m_host(std::move(host)), m_banner(std::move(banner)), m_label(std::move(label)),
      m_hooks(std::move(hooks)) {}

void PickerLimitBanner::show() {
    auto banner = m_banner.lock();
    auto host = m_host.lock();
    if (!banner || !host) return;
    if (m_hooks.showing) m_hooks.showing(true);
    const std::uint64_t generation = ++m_generation;
    m_showing = true;
    const double restY = hasNotch() ? 0 : -44;
    banner->removeAllAnimations();
    banner->setHidden(false);
    gfx::Rect f = banner->frame();
    f.origin = {0, -f.height()};
    banner->setFrame(f);
    host->bringSubviewToFront(banner);
    std::weak_ptr<PickerLimitBanner> weak = weak_from_this();
    ui::View::animateWithDuration(
        kBannerSlideSeconds,
        [banner, restY] {
            gfx::Rect r = banner->frame();
            r.origin.y = restY;
            banner->setFrame(r);
        },
        [weak, generation](bool) {
            auto s = weak.lock();
            if (!s || generation != s->m_generation) return;
            if (s->timer) s->timer->invalidate();
            s->timer = platform::foundation::RunLoop::main().schedule(kBannerRestSeconds, [weak] {
                if (auto me = weak.lock()) me->hide();
            });
        });
}

void PickerLimitBanner::hide() {
    auto banner = m_banner.lock();
    if (!banner) return;
    const std::uint64_t generation = m_generation;
    std::weak_ptr<PickerLimitBanner> weak = weak_from_this();
    ui::View::animateWithDuration(
        kBannerSlideSeconds,
        [banner] {
            gfx::Rect r = banner->frame();
            r.origin.y = -r.height();
            banner->setFrame(r);
        },
        [weak, generation](bool) {
            auto s = weak.lock();
            // A banner shown again while it left is not hidden by this slide.
            if (!s || generation != s->m_generation || !s->m_showing) return;
            s->m_showing = false;
            if (auto label = s->m_label.lock(); label && s->m_hooks.restingText)
                label->setText(s->m_hooks.restingText());
            if (auto b = s->m_banner.lock()) b->setHidden(true);
            if (s->m_hooks.showing) s->m_hooks.showing(false);
        });
}

void PickerLimitBanner::stop() {
    ++m_generation;
    m_showing = false;
    if (timer) timer->invalidate();
    if (auto banner = m_banner.lock()) banner->setHidden(true);
}

} // namespace mediapicker
