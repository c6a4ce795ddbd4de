#pragma once
// The one procedure of the effect editors that start from a subject mask: free-storage
// check, a "Please wait…" overlay while the router's own mask generator works, then the
// editor with its in-memory model, pushed replacing "replaceNumber" screens (default 0: a
// plain push over the home screen). A step that cannot go on — no photo under "media", a
// mask error, no mask, no model — shows the error alert rather than nothing.
//
// The face check of an editor that needs a face starts as soon as the photo is known (at the
// crop step before this one, else on arrival here) in the background, and runs while the
// photo's texture is made; the generator's synchronous check then takes its answer. When the
// photo is known before this step (`photoAhead`: as the picker closes, at the crop step), its
// mask is segmented then too (after the face check, when one is needed) and the background
// preparation made, so the step finds them done.
//
// What the editor needs besides the mask is made while the mask is: its own preparation on
// a background queue (`prepareInBackground`: decoding its packaged pictures) and on the main
// thread (the photo's texture), and the editor is finished once the mask and the preparation
// are all in.

#include "effects/core/ImageModel.h"
#include "platform/foundation/Eventual.h"
#include "routing/Router.h"
#include "selectivecolor/MaskGenerator.h"

#include <memory>

namespace tintora {

class EffectMaskRouter : public Router {
public:
    static constexpr const char* kProgressText = "Please wait\u2026";
    static constexpr long kDefaultReplaceNumber = 0;

    // Made with the router and kept for its lifetime.
    std::shared_ptr<MaskGenerator> maskGenerator;

    void routingViewController(const platform::ui::ViewControllerPtr& presenting,
                               const vrnkit::VRObjectPtr& info) override;

    // Starts the work on a photo this step will likely get, once for it: the face check (when
    // the editor needs a face), whose answer the step's own check takes, its segmentation, the
    // background preparation and the making of the editor's photo-sized texture storage.
    void photoAhead(const platform::graphics::ImagePtr& image) override;

    virtual bool requiresFace() const = 0;
    virtual bool thresholdsMask() const = 0;

protected:
    EffectMaskRouter(RouterProtocolPtr next, std::string deallocName);
    // Run on a background queue while the mask is made; touches no view and no GL.
    virtual void prepareInBackground() {}
    // Run on the main thread once `prepareInBackground` has, before the editor is made.
    virtual void finishPreparation() {}
    // How many textures of the photo's size the editor makes as it opens (its photo, the
    // cut-out, its canvas's targets): their storage is made ahead in the background.
    virtual int photoSizedTextures() const { return 0; }
    // Besides those, the photo-sized textures it makes with RGBA storage (a blur's target).
    virtual int photoSizedRgbaTextures() const { return 0; }
    // The photo as the editor's model holds it.
    virtual platform::graphics::ImagePtr editorPhoto(const platform::graphics::ImagePtr& image) const {
        return image;
    }
    // The model (texture and thumbnail) of `editorPhoto`, made on the main thread while the
    // mask is; the editor made next takes it over. Nothing when it could not be made.
    std::shared_ptr<ImageModel> takePreparedPhoto() {
        m_preparedPhotoOf.reset();
        return std::move(m_preparedPhoto);
    }
    // The editor with its model built from the photo and the mask; nullptr when it cannot be
    // made (the step then reports an error).
    virtual platform::ui::ViewControllerPtr makeEditor(const platform::graphics::ImagePtr& image,
                                                       const platform::graphics::ImagePtr& mask) = 0;

private:
    // The photo-sized texture storage and the photo's model: main thread, once the device is
    // ready.
    void prepareOnGpu(const platform::graphics::ImagePtr& image);

    // The photo last given to `photoAhead` (work deferred for an older one is dropped).
    std::weak_ptr<const platform::graphics::Image> m_photoAheadOf;
    // `prepareInBackground` started ahead (it does not depend on the photo); main thread only.
    std::shared_ptr<platform::foundation::Eventual<bool>> m_preparedAhead;
    std::shared_ptr<ImageModel> m_preparedPhoto;
    std::weak_ptr<const platform::graphics::Image> m_preparedPhotoOf; // the photo it was made of
};

} // namespace tintora
