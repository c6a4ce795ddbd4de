#pragma once
// What the effect editors' screens share: their packaged icons, icon buttons, the compare
// button (held = the plain photo), their Back and Save steps, the photo-size limit of the pop
// editor, and the way the mask-based editors open the shared mask editor.

#include "effects/editors/MaskEditingVC.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ViewController.h"
#include "projects/services/TintoraShareManager.h"

#include <functional>
#include <memory>
#include <string>

namespace tintora {

class SharePresenter;

class EffectEditorKit {
public:
    EffectEditorKit() = delete;

    // The editors' top bar: back on the left, save and share on the right, icon buttons
    // under the safe area's top.
    struct TopBar {
        static constexpr double kHeight = 48;
        static constexpr double kIconSide = 44;
        std::shared_ptr<platform::ui::Button> back, save, share;

        // Adds the three buttons to `root` (back, save, share, in that order).
        void addTo(platform::ui::View& root) const;
        // Places the buttons in a screen `width` points wide whose safe area starts at `top`;
        // returns where the bar ends (what lies below it starts there).
        double layout(double width, double top) const;
    };
    // "btnBackPressed", "btnSavePressed" and "btnSharePressed" with their icons and actions.
    static TopBar topBar(std::function<void()> back, std::function<void()> save, std::function<void()> share);

    // The screens' background: what the canvases are shown over.
    static platform::graphics::Color backgroundColor() {
        return platform::graphics::Color(0.07, 0.07, 0.08, 1);
    }
    // A packaged icon ("<name>@3x.png", drawn by scripts/effectart), nullptr when missing.
    static platform::graphics::ImagePtr icon(const std::string& name);
    // A button showing `iconName`, tagged `identifier`, calling `action` on a tap.
    static std::shared_ptr<platform::ui::Button>
    iconButton(const std::string& identifier, const std::string& iconName, std::function<void()> action);
    // The compare button: `pressed` while a finger is down on it, `released` when it lifts,
    // leaves or is cancelled.
    static std::shared_ptr<platform::ui::Button> compareButton(const std::string& identifier,
                                                               std::function<void()> pressed,
                                                               std::function<void()> released);
    // Back: the comparison ends (the edit shows again), then the discard-edits alert asks.
    static void back(platform::ui::ViewController& screen, const std::function<void()>& endComparison);
    // Save: the comparison ends, then the picture `render` makes (the current edit, never the
    // compare image) goes to `presenter` for `type`. False when there was nothing to hand on
    // (no presenter or no picture).
    static bool save(const std::function<void()>& endComparison,
                     const std::shared_ptr<SharePresenter>& presenter, TNShareType type,
                     const std::function<platform::graphics::ImagePtr()>& render);
    // The photo scaled so that its longer side is at most `maxSide` pixels, upright, at scale 1
    // (smaller photos keep their size); nullptr for no photo.
    static platform::graphics::ImagePtr limitedPhoto(const platform::graphics::ImagePtr& image,
                                                     double maxSide);
    // Called as an editor screen goes away: once the main queue has run (the screen's views
    // and textures are gone by then), the GPU driver lets go of the last pictures its passes
    // and kernels used (RenderingResources::releaseDriverHeldTextures) and the allocator hands
    // the freed pages of the screen's full-size pictures back to the system. Without this,
    // every open/close left the process larger.
    static void releaseMemoryOfClosedScreen();

    // Presents the shared mask editor over `screen` for the photo and its mask; Done reaches
    // `delegate`, the cross nothing. Nothing (nullptr) without a photo, a mask or the scene.
    static std::shared_ptr<MaskEditingVC>
    presentMaskEditor(const std::shared_ptr<platform::ui::ViewController>& screen,
                      const platform::graphics::ImagePtr& photo, const platform::graphics::ImagePtr& mask,
                      const std::shared_ptr<MaskEditingVCDelegate>& delegate);
};

} // namespace tintora
