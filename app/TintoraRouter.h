#pragma once
// The last step into the selective-colour editor. With a photo under "media" it asks a new
// mask generator for the photo's subject mask (no face required, not thresholded) under a
// "Please wait..." overlay, then creates a selective-colour project from the photo, sends
// "PROJECT_STARTED" and pushes the editor with the mask. Without a photo it reopens the
// active project with no mask. The editor replaces "replaceNumber" screens (default 1).
//
// As soon as the photo is known before it (`photoAhead`: as the picker closes, at the crop
// step), the photo's mask and stored form are started in the background, and once both are
// in, the editor's canvas is made from them on the main thread, so a Skip, which hands on
// that very photo, finds them made.

#include "platform/foundation/Eventual.h"
#include "routing/Router.h"
#include "selectivecolor/MaskGenerator.h"

#include <memory>

namespace tintora {

class TNCanvasViewGL;

class TintoraRouter : public Router {
public:
    static constexpr const char* kStoryboardName = "TNMain";
    static constexpr const char* kSceneIdentifier = "TNEditingViewController";
    static constexpr const char* kSceneIdentifierPad = "TNEditingViewControlleriPad";
    static constexpr const char* kProgressText = "Please wait...";
    static constexpr long kDefaultReplaceNumber = 1;
    static constexpr bool kRequireFace = false;
    static constexpr bool kThreshold = false;

    explicit TintoraRouter(RouterProtocolPtr next = nullptr) : Router(std::move(next), "TintoraRouter") {}
    std::string className() const override { return "TintoraRouter"; }

    // The generator of the last routing, made for it or when its photo was first known.
    std::shared_ptr<MaskGenerator> maskGenerator;

    void routingViewController(const platform::ui::ViewControllerPtr& presenting,
                               const vrnkit::VRObjectPtr& info) override;
    void photoAhead(const platform::graphics::ImagePtr& image) override;
    // The editor's canvas made for the photo known ahead, until a routing takes it.
    std::shared_ptr<TNCanvasViewGL> canvasAhead() const;

private:
    // What is made for the photo known ahead: its stored form (in the background), the mask
    // answered ahead, then the canvas from both; all of it is touched on the main thread only.
    struct Ahead {
        std::weak_ptr<const platform::graphics::Image> photo;
        platform::foundation::Eventual<platform::graphics::ImagePtr> stored;
        platform::graphics::ImagePtr mask;
        std::shared_ptr<TNCanvasViewGL> canvas;
        // Taken by a routing: what is not made yet is left to the editor.
        bool handedOver = false;
        // The canvas's photo-sized stores were made.
        bool reserved = false;
        double reservedAt = 0; // on the main run loop's clock
        // Makes the canvas from `storedForm` once the mask is in too.
        void makeCanvasWhenReady(const platform::graphics::ImagePtr& storedForm);
    };
    std::shared_ptr<Ahead> m_ahead;
    // Makes the canvas on a still frame after the one that made its stores.
    static void makeCanvasWhenStill(const std::weak_ptr<Ahead>& ahead);

    // `storedForm`, when given, is the editor's upright stored form of `photo`, made
    // beforehand; `ahead`, what was made for the photo known ahead.
    static void pushEditor(const platform::graphics::ImagePtr& mask, const vrnkit::VRObjectPtr& info,
                           const platform::graphics::ImagePtr& photo = nullptr,
                           const platform::graphics::ImagePtr& storedForm = nullptr,
                           const std::shared_ptr<Ahead>& ahead = nullptr);
};

} // namespace tintora
