#include "photoeditor/PEAllEditManager.h"

#include "photoeditor/VRNFilterManager.h"

#include "platform/foundation/Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tintora {

namespace gl = platform::gl;
namespace log = platform::foundation::log;

// The lookup filter's output of the last preview run, handed again to the group on later
// runs. While it listens to the lookup filter, the lookup filter hands its frame on drawn
// (8-bit) to both, so a first run and its replays show the same pixels. GL thread only.
class PEAllEditManager::LookedUpPreview : public gl::FilterTarget, public gl::FilterOutput {
public:
    void newFrame(gl::FilterFrame frame, int) override { m_frame = std::move(frame); }
    // Hands the kept frame to the group when it has `width` x `height` pixels.
    bool replay(int width, int height) {
        if (!m_frame || m_frame.framebuffer->width() != width || m_frame.framebuffer->height() != height)
            return false;
        deliver(m_frame);
        return true;
    }
    bool holdsFrame() const { return static_cast<bool>(m_frame); }
    void clear() { m_frame = {}; }

private:
    gl::FilterFrame m_frame;
};

namespace {

// Whether `table` holds the very levels of the packaged identity table.
bool peLookupTableIsIdentity(const platform::graphics::ImagePtr& table) {
    const auto identity = VRNFilterManager::fallbackLookupImage();
    if (!table || !identity) return false;
    if (table == identity) return true;
    if (table->pixelWidth() != identity->pixelWidth() || table->pixelHeight() != identity->pixelHeight() ||
        table->orientation() != identity->orientation())
        return false;
    const std::size_t row = std::size_t(table->pixelWidth()) * 4;
    for (int y = 0; y < table->pixelHeight(); ++y)
        if (std::memcmp(table->pixelAt(0, y), identity->pixelAt(0, y), row) != 0) return false;
    return true;
}

} // namespace

PEAllEditManager::PEAllEditManager() {
    initialize();
}

void PEAllEditManager::initialize() {
    lookupFilter = std::make_shared<gl::LookupFilter>();
    groupFilter = std::make_shared<gl::FilterGroup>();
    brightnessFilter = std::make_shared<gl::BrightnessFilter>();
    saturationFilter = std::make_shared<gl::SaturationFilter>();
    contrastFilter = std::make_shared<gl::ContrastFilter>();
    hueFilter = std::make_shared<gl::HueFilter>();
    sharpenFilter = std::make_shared<gl::SharpenFilter>();
    warmifyFilter = std::make_shared<gl::WhiteBalanceFilter>();
    rgbFilter = std::make_shared<gl::RGBFilter>();
    shadowFilter = std::make_shared<gl::HighlightShadowFilter>();
    exposureFilter = std::make_shared<gl::ExposureFilter>();
    vignetteFilter = std::make_shared<PEVignetteFilter>();
    toneCurveFilter = std::make_shared<gl::ToneCurveFilter>();
    blurFilter = PEGaussianSelectiveBlurFilter::create();
    blurVignetteFilter = std::make_shared<PEVignetteFilter>();

    // Members in the group's own order; the links below give the processing order.
    for (const std::shared_ptr<gl::FilterTarget>& member :
         std::initializer_list<std::shared_ptr<gl::FilterTarget>>{
             hueFilter, saturationFilter, brightnessFilter, contrastFilter, shadowFilter, exposureFilter,
             warmifyFilter, rgbFilter, sharpenFilter, toneCurveFilter, vignetteFilter, blurFilter,
             blurVignetteFilter})
        groupFilter->addFilter(member);

    lookupFilter->addTarget(groupFilter);
    brightnessFilter->addTarget(saturationFilter);
    saturationFilter->addTarget(hueFilter);
    hueFilter->addTarget(warmifyFilter);
    warmifyFilter->addTarget(exposureFilter);
    exposureFilter->addTarget(shadowFilter);
    shadowFilter->addTarget(rgbFilter);
    rgbFilter->addTarget(sharpenFilter);
    sharpenFilter->addTarget(contrastFilter);
    contrastFilter->addTarget(toneCurveFilter);
    toneCurveFilter->addTarget(vignetteFilter);
    vignetteFilter->addTarget(blurFilter);
    blurFilter->addTarget(blurVignetteFilter);

    groupFilter->setInitialFilters({brightnessFilter});
    groupFilter->setTerminalFilter(blurVignetteFilter);

    m_lookedUp = std::make_shared<LookedUpPreview>();
    m_lookedUp->addTarget(groupFilter);
}

PEAllEditManager::~PEAllEditManager() {
    log::info("dealloc PEAllEditManager");
    if (m_lookedUp) {
        gl::FilterContext::shared().run([&] { m_lookedUp->clear(); });
        m_lookedUp->removeAllTargets();
    }
    if (groupFilter) groupFilter->removeAllTargets();
    if (lookupFilter) lookupFilter->removeAllTargets();
    for (const std::shared_ptr<gl::FilterOutput>& filter :
         std::initializer_list<std::shared_ptr<gl::FilterOutput>>{
             brightnessFilter, saturationFilter, contrastFilter, hueFilter, sharpenFilter, warmifyFilter,
             rgbFilter, shadowFilter, exposureFilter, vignetteFilter, toneCurveFilter, blurFilter,
             blurVignetteFilter})
        if (filter) filter->removeAllTargets();
    lookupFilter.reset();
    brightnessFilter.reset();
    saturationFilter.reset();
    contrastFilter.reset();
    hueFilter.reset();
    sharpenFilter.reset();
    warmifyFilter.reset();
    rgbFilter.reset();
    shadowFilter.reset();
    exposureFilter.reset();
    vignetteFilter.reset();
    toneCurveFilter.reset();
    blurFilter.reset();
    blurVignetteFilter.reset();
    if (stillImage) stillImage->removeAllTargets();
    if (lookupImage) lookupImage->removeAllTargets();
    stillImage.reset();
    lookupImage.reset();
}

void PEAllEditManager::setEditingImage(const platform::graphics::ImagePtr& image) {
    auto source = gl::StillImageSource::create(image);
    if (!source) {
        log::error("PEAllEditManager: no editing image; the previous photo stays");
        return;
    }
    if (stillImage) stillImage->removeAllTargets();
    forgetLookedUpPreview();
    stillImage = source;
    linkPhoto();
    szStillImage = {static_cast<double>(source->imageWidth()), static_cast<double>(source->imageHeight())};
}

void PEAllEditManager::changeLookupImage(const platform::graphics::ImagePtr& image) {
    auto source = gl::StillImageSource::create(image);
    if (!source) {
        log::error("PEAllEditManager: no lookup image; the previous table stays");
        return;
    }
    if (lookupImage) lookupImage->removeAllTargets();
    forgetLookedUpPreview();
    lookupImage = source;
    lookupImage->addTarget(lookupFilter, 1);
    m_lookupIsIdentity = peLookupTableIsIdentity(image);
    linkPhoto();
}

void PEAllEditManager::linkPhoto() {
    if (!stillImage) return;
    stillImage->removeAllTargets();
    if (m_lookupIsIdentity)
        stillImage->addTarget(groupFilter, 0);
    else
        stillImage->addTarget(lookupFilter, 0);
}

void PEAllEditManager::setGpuImageView(const std::shared_ptr<gl::FilterImageView>& view) {
    if (m_gpuImageView) blurVignetteFilter->removeTarget(m_gpuImageView);
    m_gpuImageView = view;
    if (view) blurVignetteFilter->addTarget(view);
}

platform::graphics::Size PEAllEditManager::previewRenderSize() const {
    const double w = szStillImage.width, h = szStillImage.height;
    if (!m_gpuImageView || w <= 0 || h <= 0) return szStillImage;
    const double vw = m_gpuImageView->pixelWidth(), vh = m_gpuImageView->pixelHeight();
    if (vw <= 0 || vh <= 0) return szStillImage;
    const double fit = std::min({1.0, vw / w, vh / h});
    return {std::max(1.0, std::round(w * fit)), std::max(1.0, std::round(h * fit))};
}

void PEAllEditManager::applyAllFiltersToEditingImage() {
    std::lock_guard lock(m_lock);
    if (!stillImage || !lookupImage) return;
    const auto size = previewRenderSize();
    const int w = static_cast<int>(size.width), h = static_cast<int>(size.height);
    auto& context = gl::FilterContext::shared();
    context.run([&] {
        stillImage->setRenderSize(w, h);
        if (m_lookupIsIdentity) { // the photo goes straight to the adjustments
            stillImage->processImage();
            return;
        }
        if (m_lookedUp->replay(w, h)) return;
        m_lookedUp->clear();
        lookupFilter->addTarget(m_lookedUp);
        lookupImage->processImage();
        stillImage->processImage();
        lookupFilter->removeTarget(m_lookedUp);
    });
}

bool PEAllEditManager::hasLookedUpPreview() {
    bool held = false;
    gl::FilterContext::shared().run([&] { held = m_lookedUp && m_lookedUp->holdsFrame(); });
    return held;
}

void PEAllEditManager::forgetLookedUpPreview() {
    if (m_lookedUp) gl::FilterContext::shared().run([&] { m_lookedUp->clear(); });
}

platform::graphics::ImagePtr PEAllEditManager::getEditedImage() {
    if (!stillImage || !lookupImage) return nullptr;
    stillImage->setRenderSize(0, 0);
    // The full-size frame goes to the caller only: the view keeps the preview it shows.
    if (m_gpuImageView) blurVignetteFilter->removeTarget(m_gpuImageView);
    groupFilter->useNextFrameForImageCapture();
    stillImage->processImage();
    if (!m_lookupIsIdentity) lookupImage->processImage();
    auto image = groupFilter->imageFromCurrentFramebuffer();
    if (m_gpuImageView) blurVignetteFilter->addTarget(m_gpuImageView);
    return image;
}

} // namespace tintora
