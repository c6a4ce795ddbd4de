#include "app/EffectMaskRouter.h"

#include "app/MaskGeneratorProvider.h"
#include "effects/core/RenderingResources.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/gpu/Device.h"
#include "platform/ui/ProgressHUD.h"
#include "routing/AppStoryboard.h"
#include "routing/RoutingInfo.h"
#include "selectivecolor/FaceCheck.h"
#include "ui/StandardAlerts.h"

#include <cmath>
#include <utility>

namespace tintora {

namespace ui = platform::ui;
namespace fnd = platform::foundation;
using platform::graphics::ImagePtr;

EffectMaskRouter::EffectMaskRouter(RouterProtocolPtr next, std::string deallocName)
    : Router(std::move(next), std::move(deallocName)), maskGenerator(MaskGeneratorProvider::make()) {}

void EffectMaskRouter::routingViewController(const ui::ViewControllerPtr& presenting,
                                             const vrnkit::VRObjectPtr& info) {
    if (!checkAvailability()) {
        showMemoryAlert(presenting);
        return;
    }
    if (!presenting) return;
    auto image = RoutingInfo::mediaImageOf(info);
    if (!image) {
        // Only the picker calls an effect router, and it hands over a photo: anything else
        // ends the step quietly, the user staying where they were.
        fnd::log::warning(className() + ": no photo under \"media\"");
        return;
    }
    // The face check (when the editor needs a face), the mask and the background preparation
    // run while the preparation below does, started now unless they were when the photo was
    // first known; the mask generator's synchronous check takes the face check's answer.
    photoAhead(image);
    auto view = presenting->view();
    auto hud = ui::ProgressHUD::create(view.get(), kProgressText);
    view->addSubview(hud);
    hud->showAnimated(true);

    // The mask, the background preparation and the main-thread preparation run side by side;
    // the last of them to finish (always on the main thread) finishes the editor.
    struct Join {
        int pending = 3;
        ImagePtr mask;
        std::optional<MaskGeneratorError> error;
    };
    auto join = std::make_shared<Join>();
    std::weak_ptr<Router> weakSelf = shared_from_this();
    auto arrive = [weakSelf, hud, image, info, presenting, join] {
        if (--join->pending > 0) return;
        hud->hideAnimated(true);
        if (join->error) {
            StandardAlerts::showErrorAlertWithError(*presenting, toError(*join->error));
            return;
        }
        auto self = std::dynamic_pointer_cast<EffectMaskRouter>(weakSelf.lock());
        auto editor = (self && join->mask) ? self->makeEditor(image, join->mask) : nullptr;
        if (!editor) {
            StandardAlerts::showErrorAlertWithError(*presenting, std::nullopt);
            return;
        }
        AppStoryboard::storyboard().pushToLast(
            editor, RoutingInfo::numericReplaceNumberOr(info, kDefaultReplaceNumber));
    };
    auto prepared = std::exchange(m_preparedAhead, nullptr);
    if (prepared)
        prepared->whenReady([arrive](bool) { arrive(); });
    else
        arrive();
    // Its face answer (a no-face error comes back before it returns) is the early check's.
    maskGenerator->generateMaskWith(
        image, requiresFace(),
        [join, arrive](ImagePtr mask, std::optional<MaskGeneratorError> error) {
            fnd::dispatch::main().async([join, arrive, mask, error] {
                join->mask = mask;
                join->error = error;
                arrive();
            });
        },
        thresholdsMask());
    arrive();
}

void EffectMaskRouter::photoAhead(const ImagePtr& image) {
    m_photoAheadOf = image;
    if (!image) {
        // The photo will not come: its model and mask are let go.
        m_preparedPhoto.reset();
        m_preparedPhotoOf.reset();
        if (maskGenerator) maskGenerator->dropAhead();
        return;
    }
    if (requiresFace()) FaceCheck::startEarly(image);
    maskGenerator->segmentAhead(image, requiresFace(), thresholdsMask());
    // The GPU work waits for the launch's warm-up when it is still making the device (a photo
    // given at launch comes that early): asking for the device then would hold the main thread
    // until the warm-up is over.
    std::weak_ptr<Router> weakSelf = shared_from_this();
    if (platform::gpu::Device::systemDefaultReady())
        prepareOnGpu(image);
    else
        platform::gpu::Device::whenSystemDefaultReady([weakSelf, image] {
            auto self = std::dynamic_pointer_cast<EffectMaskRouter>(weakSelf.lock());
            if (self && self->m_photoAheadOf.lock() == image) self->prepareOnGpu(image);
        });
    if (m_preparedAhead) return;
    auto ahead = std::make_shared<fnd::Eventual<bool>>();
    m_preparedAhead = ahead;
    fnd::dispatch::global(fnd::dispatch::Priority::High).async([weakSelf, ahead] {
        if (auto self = std::dynamic_pointer_cast<EffectMaskRouter>(weakSelf.lock()))
            self->prepareInBackground();
        // The main thread's part may make textures: after the warm-up's device too.
        platform::gpu::Device::whenSystemDefaultReady([weakSelf, ahead] {
            if (auto self = std::dynamic_pointer_cast<EffectMaskRouter>(weakSelf.lock()))
                self->finishPreparation();
            ahead->set(true);
        });
    });
}

void EffectMaskRouter::prepareOnGpu(const ImagePtr& image) {
    // The editor's photo-sized textures (its photo is drawn upright at scale 1), made ready
    // off the main thread while the user is still on the way.
    const int n = photoSizedTextures(), rgba = photoSizedRgbaTextures();
    const auto& device = RenderingResources::shared().device;
    if (device) {
        const auto upright = image->size();
        const int w = static_cast<int>(std::lround(upright.width * image->scale()));
        const int h = static_cast<int>(std::lround(upright.height * image->scale()));
        if (n > 0) device->reserveTextureStorage(w, h, n);
        if (rgba > 0) device->reserveTextureStorage(w, h, rgba, platform::gpu::PixelFormat::RGBA8Unorm);
    }
    // The photo's model, on the main thread while the face check, the mask and the background
    // preparation run (as the picker slides away, or while the progress overlay fades in from
    // nothing, so the frame it waits for shows nothing yet). Made in vain when the photo turns
    // out to have no face, and then let go.
    if (m_preparedPhotoOf.lock() != image) {
        m_preparedPhoto = ImageModel::create(editorPhoto(image));
        m_preparedPhotoOf = image;
    }
}

} // namespace tintora
