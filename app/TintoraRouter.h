#pragma once
// The last step into the selective-colour editor. With a photo under "media" it asks a new
// mask generator for the photo's subject mask (no face required, not thresholded) under a
// "Please wait..." overlay, then creates a selective-colour project from the photo, sends
// "PROJECT_STARTED" and pushes the editor with the mask. Without a photo it reopens the
// active project with no mask. The editor replaces "replaceNumber" screens (default 1).
//
// As soon as the photo is known before it (`photoAhead`: as the picker closes, at the crop
// step), the photo's mask and stored form are started in the background, and once both are
// in, the editor's canvas is made from them on the main thread a slice per still frame, so a
// Skip, which hands on that very photo, is answered at once and finds them made (what is left
// of the canvas is finished for it).

#include "platform/foundation/Eventual.h"
#include "routing/Router.h"
#include "selectivecolor/MaskGenerator.h"
#include "selectivecolor/TNEditingViewController.h"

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
    // answered ahead, and the canvas, begun from the stored form and finished with the mask;
    // all of it is touched on the main thread only.
    struct Ahead {
        std::weak_ptr<const platform::graphics::Image> photo;
        platform::foundation::Eventual<platform::graphics::ImagePtr> stored;
        platform::graphics::ImagePtr mask;
        // The canvas once made; until then, its build, a slice per still frame.
        std::shared_ptr<TNCanvasViewGL> canvas;
        std::shared_ptr<TNEditingViewController::CanvasBuild> build;
        // Taken by a routing: what is not made yet is left to the editor.
        bool handedOver = false;
        // The canvas's photo-sized stores are being made (in the background), were made.
        bool reserving = false;
        bool reserved = false;
        double reservedAt = 0; // on the main run loop's clock
        int canvasChain = 0;   // the series of frames making the canvas now
        // Starts the canvas's build from `storedForm` (the mask may come later), or makes its
        // next slice; true while slices are left that need nothing more.
        bool makeCanvasWhenReady(const platform::graphics::ImagePtr& storedForm);
        // The canvas, its build finished first when one is under way (a Skip in the middle).
        std::shared_ptr<TNCanvasViewGL> takeCanvas();
    };
    std::shared_ptr<Ahead> m_ahead;
    // Makes the canvas's photo-sized stores for `ahead` in the background, unless that was
    // started already.
    static void reserveStores(const std::shared_ptr<Ahead>& ahead, platform::graphics::Size size);
    // Makes the canvas on a still frame after the one that made its stores.
    // `chain` 0 starts a new series of frames and ends any earlier one.
    static void makeCanvasWhenStill(const std::weak_ptr<Ahead>& ahead, int chain = 0);

    // `storedForm`, when given, is the editor's upright stored form of `photo`, made
    // beforehand; `ahead`, what was made for the photo known ahead.
    static void pushEditor(const platform::graphics::ImagePtr& mask, const vrnkit::VRObjectPtr& info,
                           const platform::graphics::ImagePtr& photo = nullptr,
                           const platform::graphics::ImagePtr& storedForm = nullptr,
                           const std::shared_ptr<Ahead>& ahead = nullptr);
};

} // namespace tintora
