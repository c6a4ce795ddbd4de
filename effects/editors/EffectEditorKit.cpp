/*
 * Builds the parts the effect editors share: icon buttons, the top bar, the compare button, the
 * Back and Save steps, a photo shrinker and the opening of the mask editor. The functions are
 * static and keep no state here, so a screen passes in its actions as closures and owns the
 * buttons it gets back. A top bar is made, added to the root view and then laid out whenever the
 * width or safe area changes. Back and Save both end a running comparison before anything else.
 */
#include "effects/editors/EffectEditorKit.h"

#include "effects/core/RenderingResources.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/ImageUtils.h"
#include "platform/ui/Storyboard.h"
#include "projects/screens/SharePresenter.h"
#include "ui/ImageEffects.h"
#include "ui/StandardAlerts.h"

#include <algorithm>
#include <cmath>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tintora {

namespace ui = platform::ui;
namespace gfx = platform::graphics;

gfx::ImagePtr EffectEditorKit::icon(const std::string& name) {
    return ImageEffects::vrn_imageWithName(name, platform::foundation::Bundle::main());
}

// The closure moves into the button's target and lives as long as that target. It is called
// without a check, so `action` must not be empty: calling an empty std::function throws.
std::shared_ptr<ui::Button> EffectEditorKit::iconButton(const std::string& identifier,
                                                        const std::string& iconName,
                                                        std::function<void()> action) {
    auto button = ui::Button::create();
    button->accessibilityIdentifier = identifier;
    button->setImage(icon(iconName));
    button->setImageContentMode(ui::ContentMode::ScaleAspectFit);
    button->addTarget([action = std::move(action)](ui::Control&) { action(); },
                      ui::ControlEventTouchUpInside);
    return button;
}

EffectEditorKit::TopBar EffectEditorKit::topBar(std::function<void()> back, std::function<void()> save,
                                                std::function<void()> share) {
    TopBar bar;
    bar.back = iconButton("btnBackPressed", "ee_back", std::move(back));
    bar.save = iconButton("btnSavePressed", "ee_save", std::move(save));
    bar.share = iconButton("btnSharePressed", "ee_share", std::move(share));
    return bar;
}

void EffectEditorKit::TopBar::addTo(ui::View& root) const {
    // Skips null buttons, so an editor may leave one out of the bar; `layout` makes the same
    // check.
    for (const auto& b : {back, save, share})
        if (b) root.addSubview(b);
}

// The 2 points centre a 44-point icon in the 48-point bar. With width 390 and top 47, the icons
// sit at y 49, share starts at x 338 and save at x 286, ending at 330 and so leaving 8 points
// between them. The result is 95.
double EffectEditorKit::TopBar::layout(double width, double top) const {
    const double y = top + 2, icon = kIconSide;
    if (back) back->setFrame({{8, y}, {icon, icon}});
    if (share) share->setFrame({{width - 8 - icon, y}, {icon, icon}});
    if (save) save->setFrame({{width - 16 - 2 * icon, y}, {icon, icon}});
    return top + kHeight;
}

std::shared_ptr<ui::Button> EffectEditorKit::compareButton(const std::string& identifier,
                                                           std::function<void()> pressed,
                                                           std::function<void()> released) {
    auto button = ui::Button::create();
    button->accessibilityIdentifier = identifier;
    button->setImage(icon("ee_compare"));
    button->setImageContentMode(ui::ContentMode::ScaleAspectFit);
    button->addTarget([pressed = std::move(pressed)](ui::Control&) { pressed(); }, ui::ControlEventTouchDown);
    // A touch can end in three ways, and each must call `released`; with TouchUpInside alone, a
    // finger sliding off the button would leave the comparison on.
    button->addTarget([released = std::move(released)](ui::Control&) { released(); },
                      ui::ControlEventTouchUpInside | ui::ControlEventTouchUpOutside |
                          ui::ControlEventTouchCancel);
    return button;
}

// The target size comes from the size before redrawing. For a 4000 x 3000 photo at scale 1 and
// `maxSide` 2000, the factor is 0.5 and the result 2000 x 1500; a 1200 x 800 photo keeps factor 1.
gfx::ImagePtr EffectEditorKit::limitedPhoto(const gfx::ImagePtr& image, double maxSide) {
    if (!image) return nullptr;
    const auto size = image->size();
    const double longer = std::max(size.width, size.height);
    // Written as a negation so that a NaN length is turned away along with zero, before it is used
    // as a divisor.
    if (!(longer > 0)) return nullptr;
    const double factor = longer >= maxSide ? maxSide / longer : 1.0;
    // The floor of 1 keeps very thin photos valid: 5000 x 1 limited to 2000 would otherwise round
    // 0.4 down to a height of 0.
    const int w = std::max(1, int(std::lround(size.width * factor)));
    const int h = std::max(1, int(std::lround(size.height * factor)));
    auto upright = gfx::ImageUtils::drawUpright(image);
    if (!upright) return nullptr;
    // Resampling is skipped when the upright picture already has the wanted pixel size.
    auto out = (upright->pixelWidth() == w && upright->pixelHeight() == h)
                   ? upright
                   : gfx::ImageUtils::resize(upright, w, h);
    if (!out) return nullptr;
    return out->scale() == 1.0 ? out : out->withScale(1.0);
}

void EffectEditorKit::releaseMemoryOfClosedScreen() {
    // Queued rather than run at once, so the closing screen can first drop its own references. The
    // textures are released before the trim, so that memory freed by the release can be returned
    // too.
    platform::foundation::dispatch::main().async([] {
        RenderingResources::shared().releaseDriverHeldTextures();
#if defined(__GLIBC__)
        malloc_trim(0);
#endif
    });
}

std::shared_ptr<MaskEditingVC>
EffectEditorKit::presentMaskEditor(const ui::ViewControllerPtr& screen, const gfx::ImagePtr& photo,
                                   const gfx::ImagePtr& mask,
                                   const std::shared_ptr<MaskEditingVCDelegate>& delegate) {
    if (!screen || !photo || !mask) return nullptr;
    auto board = ui::Storyboard::storyboardWithName(MaskEditingVC::kStoryboardName);
    // The cast also gives null when the scene holds another controller type, so both failures end
    // in the one check below.
    auto editor = board ? std::dynamic_pointer_cast<MaskEditingVC>(
                              board->instantiateViewControllerWithIdentifier(MaskEditingVC::kSceneIdentifier))
                        : nullptr;
    if (!editor) {
        platform::foundation::log::error("EffectEditorKit: no mask editor scene");
        return nullptr;
    }
    // The editor gets its pictures and delegate before it is presented, so they are in place when
    // its view loads. The same photo serves as the image and as the preview.
    editor->modalPresentationStyle = ui::ModalPresentationStyle::OverFullScreen;
    editor->image = photo;
    editor->mask = mask;
    editor->previewImage = photo;
    editor->delegate = delegate;
    screen->presentViewController(editor, true);
    return editor;
}

void EffectEditorKit::back(platform::ui::ViewController& screen, const std::function<void()>& endComparison) {
    if (endComparison) endComparison();
    StandardAlerts::showDiscardEditsAlert(screen);
}

// The comparison ends even when the call then returns false. `render` runs after that, and only if
// there is a presenter to take the picture.
bool EffectEditorKit::save(const std::function<void()>& endComparison,
                           const std::shared_ptr<SharePresenter>& presenter, TNShareType type,
                           const std::function<platform::graphics::ImagePtr()>& render) {
    if (endComparison) endComparison();
    if (!presenter || !render) return false;
    auto picture = render();
    if (!picture) return false;
    presenter->saveImage(picture, type);
    return true;
}

} // namespace tintora
