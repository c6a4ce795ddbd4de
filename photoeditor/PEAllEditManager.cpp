/*
 * Turns a PhotoEditParams value into pixels, live in the view or as a full-size image. Parameters
 * are compared with what was given before and only differences are written; a run then pushes the
 * photo through the chain. A preview run takes one of three ways: straight to the group for an
 * identity table, from the kept looked-up frame if its size still fits, or through the lookup
 * filter while that frame is captured. A new photo or table drops the kept frame and links the
 * photo again. The photo's size reaches the vignettes and the blur only along with parameters.
 */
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
    // Only stores the frame and passes nothing on: during the capturing run the group already gets
    // the same frame from the lookup filter, and forwarding it here would feed the group twice.
    void newFrame(gl::FilterFrame frame, int) override { m_frame = std::move(frame); }
    // Hands the kept frame to the group when it has `width` x `height` pixels.
    bool replay(int width, int height) {
        // A kept frame of another size, as after the view was resized, is refused; the caller then
        // runs the lookup pass again. The empty frame is tested first because it has no
        // framebuffer to ask.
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
    // Without a packaged table to compare with, the answer is false and the table goes through the
    // lookup filter like any other.
    const auto identity = VRNFilterManager::fallbackLookupImage();
    if (!table || !identity) return false;
    if (table == identity) return true;
    // Equal sizes are required before the rows are read, since the loop below uses the first
    // table's width and height for both images.
    if (table->pixelWidth() != identity->pixelWidth() || table->pixelHeight() != identity->pixelHeight() ||
        table->orientation() != identity->orientation())
        return false;
    // Four bytes per pixel. Rows are compared one at a time, so only the pixels themselves count,
    // and a single differing byte makes the table an ordinary look.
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
    m_filters.lookupFilter = std::make_shared<gl::LookupFilter>();
    m_filters.groupFilter = std::make_shared<gl::FilterGroup>();
    m_filters.brightnessFilter = std::make_shared<gl::BrightnessFilter>();
    m_filters.saturationFilter = std::make_shared<gl::SaturationFilter>();
    m_filters.contrastFilter = std::make_shared<gl::ContrastFilter>();
    m_filters.hueFilter = std::make_shared<gl::HueFilter>();
    m_filters.sharpenFilter = std::make_shared<gl::SharpenFilter>();
    m_filters.warmifyFilter = std::make_shared<gl::WhiteBalanceFilter>();
    m_filters.rgbFilter = std::make_shared<gl::RGBFilter>();
    m_filters.shadowFilter = std::make_shared<gl::HighlightShadowFilter>();
    m_filters.exposureFilter = std::make_shared<gl::ExposureFilter>();
    m_filters.vignetteFilter = std::make_shared<PEVignetteFilter>();
    m_filters.toneCurveFilter = std::make_shared<gl::ToneCurveFilter>();
    m_filters.blurFilter = PEGaussianSelectiveBlurFilter::create();
    m_filters.blurVignetteFilter = std::make_shared<PEVignetteFilter>();

    // Members in the group's own order; the links below give the processing order.
    for (const std::shared_ptr<gl::FilterTarget>& member :
         std::initializer_list<std::shared_ptr<gl::FilterTarget>>{
             m_filters.hueFilter, m_filters.saturationFilter, m_filters.brightnessFilter,
             m_filters.contrastFilter, m_filters.shadowFilter, m_filters.exposureFilter,
             m_filters.warmifyFilter, m_filters.rgbFilter, m_filters.sharpenFilter, m_filters.toneCurveFilter,
             m_filters.vignetteFilter, m_filters.blurFilter, m_filters.blurVignetteFilter})
        m_filters.groupFilter->addFilter(member);

    m_filters.lookupFilter->addTarget(m_filters.groupFilter);
    m_filters.brightnessFilter->addTarget(m_filters.saturationFilter);
    m_filters.saturationFilter->addTarget(m_filters.hueFilter);
    m_filters.hueFilter->addTarget(m_filters.warmifyFilter);
    m_filters.warmifyFilter->addTarget(m_filters.exposureFilter);
    m_filters.exposureFilter->addTarget(m_filters.shadowFilter);
    m_filters.shadowFilter->addTarget(m_filters.rgbFilter);
    m_filters.rgbFilter->addTarget(m_filters.sharpenFilter);
    m_filters.sharpenFilter->addTarget(m_filters.contrastFilter);
    m_filters.contrastFilter->addTarget(m_filters.toneCurveFilter);
    m_filters.toneCurveFilter->addTarget(m_filters.vignetteFilter);
    m_filters.vignetteFilter->addTarget(m_filters.blurFilter);
    m_filters.blurFilter->addTarget(m_filters.blurVignetteFilter);

    // A frame given to the group enters at the brightness filter, and the last vignette's output
    // is the group's result. A filter linked in before the first or after the last has to be named
    // here too.
    m_filters.groupFilter->setInitialFilters({m_filters.brightnessFilter});
    m_filters.groupFilter->setTerminalFilter(m_filters.blurVignetteFilter);

    // This link to the group stays for the manager's lifetime, but carries a frame only when
    // replay is called. The other link, from the lookup filter to this object, exists only during
    // a capturing run.
    m_lookedUp = std::make_shared<LookedUpPreview>();
    m_lookedUp->addTarget(m_filters.groupFilter);

    // The vignettes' colour is kept for its readers only (their formula does not use it).
    m_filters.vignetteFilter->setVignetteColor({0.1f, 0.2f, 0.1f});
    m_filters.blurVignetteFilter->setVignetteColor({0.1f, 0.2f, 0.1f});
    // The filters start as the default value renders (the lens blur off).
    writeParams(m_params);
}

namespace {

// Each setter hands its uniform to the GL thread: a value that did not change is not
// written again.
template <class Get, class Set, class V> void peWriteIfChanged(Get&& get, Set&& set, V value) {
    // The comparison is exact and made with the filter's own current value, not with the
    // parameters last given.
    if (get() != value) set(value);
}

std::vector<gl::ToneCurve::Point> peCurvePoints(const std::vector<platform::graphics::Point>& points) {
    std::vector<gl::ToneCurve::Point> out;
    out.reserve(points.size());
    for (const auto& p : points)
        out.push_back({p.x, p.y});
    // A curve needs two points, so an empty or one-point list becomes the straight line from (0,
    // 0) to (1, 1). Clearing a channel's points therefore resets that channel instead of failing.
    if (out.size() < 2) out = {{0, 0}, {1, 1}};
    return out;
}

void peWriteVignette(PEVignetteFilter& f, const PhotoEditVignette& v, platform::graphics::Size photo) {
    peWriteIfChanged([&] { return f.vignetteCenter(); }, [&](auto c) { f.setVignetteCenter(c); }, v.center);
    peWriteIfChanged([&] { return f.vignetteStart(); }, [&](auto x) { f.setVignetteStart(x); }, v.start);
    peWriteIfChanged([&] { return f.vignetteEnd(); }, [&](auto x) { f.setVignetteEnd(x); }, v.end);
    peWriteIfChanged([&] { return f.innerBrightness(); }, [&](auto x) { f.setInnerBrightness(x); }, v.inner);
    peWriteIfChanged([&] { return f.outerBrightness(); }, [&](auto x) { f.setOuterBrightness(x); }, v.outer);
    // Until a photo has been set its size is unknown, and the filter keeps the size it has.
    if (photo.width > 0 && photo.height > 0)
        peWriteIfChanged([&] { return f.imageSize(); }, [&](auto x) { f.setImageSize(x); }, photo);
}

} // namespace

void PEAllEditManager::apply(const PhotoEditParams& params) {
    // Each of the two calls takes the lock for itself.
    setParams(params);
    applyAllFiltersToEditingImage();
}

void PEAllEditManager::setParams(const PhotoEditParams& params) {
    std::lock_guard lock(m_lock);
    writeParams(params);
}

void PEAllEditManager::writeParams(const PhotoEditParams& params) {
    auto& f = m_filters;
    // The look is compared as a pointer: another image object with the same levels is loaded
    // again. A null look leaves the current table in place. This has to come before m_params is
    // overwritten below, as it needs the look recorded last.
    if (params.look && params.look != m_params.look) changeLookupImage(params.look);
    const auto tune = [&](TuneKind kind) { return params.tuneValue(kind); };
    peWriteIfChanged([&] { return f.brightnessFilter->brightness(); },
                     [&](float v) { f.brightnessFilter->setBrightness(v); }, tune(TuneKindBrightness));
    peWriteIfChanged([&] { return f.saturationFilter->saturation(); },
                     [&](float v) { f.saturationFilter->setSaturation(v); }, tune(TuneKindSaturation));
    peWriteIfChanged([&] { return f.contrastFilter->contrast(); },
                     [&](float v) { f.contrastFilter->setContrast(v); }, tune(TuneKindContrast));
    peWriteIfChanged([&] { return f.hueFilter->hue(); }, [&](float v) { f.hueFilter->setHue(v); },
                     tune(TuneKindHue));
    peWriteIfChanged([&] { return f.sharpenFilter->sharpness(); },
                     [&](float v) { f.sharpenFilter->setSharpness(v); }, tune(TuneKindSharpen));
    peWriteIfChanged([&] { return f.warmifyFilter->temperature(); },
                     [&](float v) { f.warmifyFilter->setTemperature(v); }, tune(TuneKindWarmify));
    peWriteIfChanged([&] { return f.warmifyFilter->tint(); }, [&](float v) { f.warmifyFilter->setTint(v); },
                     tune(TuneKindTint));
    // One value drives all three channels, so they are written together as soon as one of them
    // differs.
    const float rgb = tune(TuneKindRGB);
    if (f.rgbFilter->red() != rgb || f.rgbFilter->green() != rgb || f.rgbFilter->blue() != rgb) {
        f.rgbFilter->setRed(rgb);
        f.rgbFilter->setGreen(rgb);
        f.rgbFilter->setBlue(rgb);
    }
    peWriteIfChanged([&] { return f.shadowFilter->shadows(); },
                     [&](float v) { f.shadowFilter->setShadows(v); }, tune(TuneKindShadow));
    peWriteIfChanged([&] { return f.shadowFilter->highlights(); },
                     [&](float v) { f.shadowFilter->setHighlights(v); }, tune(TuneKindHighlights));
    peWriteIfChanged([&] { return f.exposureFilter->exposure(); },
                     [&](float v) { f.exposureFilter->setExposure(v); }, tune(TuneKindExposure));

    // A curve's points are made into a spline and tables only when they changed.
    using SetCurve = bool (gl::ToneCurveFilter::*)(const std::vector<gl::ToneCurve::Point>&);
    // Indexed by the curve's channel number: 0 is the composite, 1 red, 2 green and 3 blue. The
    // order has to match that of params.curves.
    static constexpr SetCurve kSetCurve[PhotoEditParams::kCurveChannels] = {
        &gl::ToneCurveFilter::setCompositeControlPoints, &gl::ToneCurveFilter::setRedControlPoints,
        &gl::ToneCurveFilter::setGreenControlPoints, &gl::ToneCurveFilter::setBlueControlPoints};
    // Curves are compared with the points last given, not with the filter. A refused curve is
    // recorded as well, so it is neither tried nor logged again until its points change. When
    // initialize passes m_params itself, nothing differs and no curve is written.
    for (std::size_t c = 0; c < PhotoEditParams::kCurveChannels; ++c)
        if (params.curves[c] != m_params.curves[c])
            if (!((*f.toneCurveFilter).*kSetCurve[c])(peCurvePoints(params.curves[c])))
                log::logf(log::Level::Warning,
                          "curve of channel %zu is not a usable curve; the previous one stays", c);

    peWriteVignette(*f.vignetteFilter, params.vignette, szStillImage);
    const PhotoEditLensBlur& lens = params.lensBlur;
    auto& blur = *f.blurFilter;
    peWriteIfChanged([&] { return blur.blurRadiusInPixels(); },
                     [&](double v) { blur.setBlurRadiusInPixels(v); }, lens.radius);
    peWriteIfChanged([&] { return blur.excludeCirclePoint(); },
                     [&](auto v) { blur.setExcludeCirclePoint(v); }, lens.point);
    peWriteIfChanged([&] { return blur.excludeCircleRadius(); },
                     [&](double v) { blur.setExcludeCircleRadius(v); }, lens.circleRadius);
    peWriteIfChanged([&] { return blur.excludeBlurSize(); }, [&](double v) { blur.setExcludeBlurSize(v); },
                     lens.sharpRadius);
    if (szStillImage.width > 0 && szStillImage.height > 0)
        peWriteIfChanged([&] { return blur.imageSize(); }, [&](auto v) { blur.setImageSize(v); },
                         szStillImage);
    peWriteVignette(*f.blurVignetteFilter, lens.darkening, szStillImage);
    // Everything but the look is copied from the new value. changeLookupImage records a table only
    // once it has loaded, so after a null or failed look m_params still names the table in use,
    // and a failed one is tried again with the next parameters.
    const auto look = m_params.look; // the table shown (a new one was recorded as it came)
    m_params = params;
    m_params.look = look;
}

PEAllEditManager::~PEAllEditManager() {
    log::info("dealloc PEAllEditManager");
    // The kept frame may only be touched on the GL thread, so it is released there before the
    // object itself goes.
    if (m_lookedUp) {
        gl::FilterContext::shared().run([&] { m_lookedUp->clear(); });
        m_lookedUp->removeAllTargets();
    }
    if (m_filters.groupFilter) m_filters.groupFilter->removeAllTargets();
    if (m_filters.lookupFilter) m_filters.lookupFilter->removeAllTargets();
    // Links are cut before the references are dropped, so that no filter still has another filter,
    // or the view, as its target.
    for (const std::shared_ptr<gl::FilterOutput>& filter :
         std::initializer_list<std::shared_ptr<gl::FilterOutput>>{
             m_filters.brightnessFilter, m_filters.saturationFilter, m_filters.contrastFilter,
             m_filters.hueFilter, m_filters.sharpenFilter, m_filters.warmifyFilter, m_filters.rgbFilter,
             m_filters.shadowFilter, m_filters.exposureFilter, m_filters.vignetteFilter,
             m_filters.toneCurveFilter, m_filters.blurFilter, m_filters.blurVignetteFilter})
        if (filter) filter->removeAllTargets();
    m_filters.lookupFilter.reset();
    m_filters.brightnessFilter.reset();
    m_filters.saturationFilter.reset();
    m_filters.contrastFilter.reset();
    m_filters.hueFilter.reset();
    m_filters.sharpenFilter.reset();
    m_filters.warmifyFilter.reset();
    m_filters.rgbFilter.reset();
    m_filters.shadowFilter.reset();
    m_filters.exposureFilter.reset();
    m_filters.vignetteFilter.reset();
    m_filters.toneCurveFilter.reset();
    m_filters.blurFilter.reset();
    m_filters.blurVignetteFilter.reset();
    // Both sources stay null until a photo and a table have been given, hence the tests.
    if (m_filters.stillImage) m_filters.stillImage->removeAllTargets();
    if (m_filters.lookupImage) m_filters.lookupImage->removeAllTargets();
    m_filters.stillImage.reset();
    m_filters.lookupImage.reset();
}

void PEAllEditManager::setEditingImage(const platform::graphics::ImagePtr& image) {
    // The new source is made before anything is undone, so a failure leaves the old photo, its
    // links and its size as they were.
    auto source = gl::StillImageSource::create(image);
    if (!source) {
        log::error("PEAllEditManager: no editing image; the previous photo stays");
        return;
    }
    if (m_filters.stillImage) m_filters.stillImage->removeAllTargets();
    // A new photo of the same size would pass replay's size test, and the preview would go on
    // showing the old one.
    forgetLookedUpPreview();
    m_filters.stillImage = source;
    linkPhoto();
    // The blur and vignette filters learn this size at the next writeParams; nothing is rendered
    // here.
    szStillImage = {static_cast<double>(source->imageWidth()), static_cast<double>(source->imageHeight())};
}

void PEAllEditManager::changeLookupImage(const platform::graphics::ImagePtr& image) {
    auto source = gl::StillImageSource::create(image);
    if (!source) {
        log::error("PEAllEditManager: no lookup image; the previous table stays");
        return;
    }
    if (m_filters.lookupImage) m_filters.lookupImage->removeAllTargets();
    // The kept frame was coloured by the old table.
    forgetLookedUpPreview();
    m_filters.lookupImage = source;
    // The table is the lookup filter's input 1; linkPhoto gives the photo input 0.
    m_filters.lookupImage->addTarget(m_filters.lookupFilter, 1);
    m_params.look = image;
    // Must be known before linkPhoto, which chooses the photo's target by it.
    m_lookupIsIdentity = peLookupTableIsIdentity(image);
    linkPhoto();
}

void PEAllEditManager::linkPhoto() {
    // With no photo yet there is nothing to link; setEditingImage calls this again, so the photo
    // and the table may come in either order.
    if (!m_filters.stillImage) return;
    // The old target goes first, so the photo feeds either the lookup filter or the group, not
    // both.
    m_filters.stillImage->removeAllTargets();
    if (m_lookupIsIdentity)
        m_filters.stillImage->addTarget(m_filters.groupFilter, 0);
    else
        m_filters.stillImage->addTarget(m_filters.lookupFilter, 0);
}

void PEAllEditManager::setGpuImageView(const std::shared_ptr<gl::FilterImageView>& view) {
    // The previous view is detached first, or it would go on receiving frames. A null view only
    // detaches.
    if (m_gpuImageView) m_filters.blurVignetteFilter->removeTarget(m_gpuImageView);
    m_gpuImageView = view;
    if (view) m_filters.blurVignetteFilter->addTarget(view);
}

platform::graphics::Size PEAllEditManager::previewRenderSize() const {
    const double w = szStillImage.width, h = szStillImage.height;
    if (!m_gpuImageView || w <= 0 || h <= 0) return szStillImage;
    const double vw = m_gpuImageView->pixelWidth(), vh = m_gpuImageView->pixelHeight();
    if (vw <= 0 || vh <= 0) return szStillImage;
    // A 4000 x 3000 photo in a 1080 x 1920 view gives min(1, 0.27, 0.64) = 0.27, so 1080 x 810. An
    // 800 x 600 photo has ratios above 1 and stays 800 x 600.
    const double fit = std::min({1.0, vw / w, vh / h});
    // A very flat photo could round to nothing: 10000 x 2 at 0.1 gives a height of 0.2, which is
    // raised to 1.
    return {std::max(1.0, std::round(w * fit)), std::max(1.0, std::round(h * fit))};
}

void PEAllEditManager::applyAllFiltersToEditingImage() {
    std::lock_guard lock(m_lock);
    // Both sources are required, even when the identity table would not be run.
    if (!m_filters.stillImage || !m_filters.lookupImage) return;
    const auto size = previewRenderSize();
    const int w = static_cast<int>(size.width), h = static_cast<int>(size.height);
    auto& context = gl::FilterContext::shared();
    context.run([&] {
        // Set on each run, because a full-size render leaves the source at another size.
        m_filters.stillImage->setRenderSize(w, h);
        if (m_lookupIsIdentity) { // the photo goes straight to the adjustments
            m_filters.stillImage->processImage();
            return;
        }
        // On success the group has drawn from the kept frame and neither source has to run.
        if (m_lookedUp->replay(w, h)) return;
        m_lookedUp->clear();
        // The keeper listens for this one run only. Left attached, it would also take the
        // full-size frame of getEditedImage in place of the preview's.
        m_filters.lookupFilter->addTarget(m_lookedUp);
        m_filters.lookupImage->processImage();
        m_filters.stillImage->processImage();
        m_filters.lookupFilter->removeTarget(m_lookedUp);
    });
}

bool PEAllEditManager::hasLookedUpPreview() {
    bool held = false;
    // The answer is written into a local by reference, so this relies on run returning only after
    // the work is done.
    gl::FilterContext::shared().run([&] { held = m_lookedUp && m_lookedUp->holdsFrame(); });
    return held;
}

void PEAllEditManager::forgetLookedUpPreview() {
    if (m_lookedUp) gl::FilterContext::shared().run([&] { m_lookedUp->clear(); });
}

platform::graphics::ImagePtr PEAllEditManager::getEditedImage() {
    if (!m_filters.stillImage || !m_filters.lookupImage) return nullptr;
    // A size of 0 x 0 asks for the photo's own pixels; the next preview run sets its size again.
    m_filters.stillImage->setRenderSize(0, 0);
    // The full-size frame goes to the caller only: the view keeps the preview it shows.
    if (m_gpuImageView) m_filters.blurVignetteFilter->removeTarget(m_gpuImageView);
    // The capture has to be requested before the photo is processed, so that the group's result is
    // still there to be read afterwards.
    m_filters.groupFilter->useNextFrameForImageCapture();
    m_filters.stillImage->processImage();
    // With the identity table the photo bypasses the lookup filter, so the table has no part in
    // the result.
    if (!m_lookupIsIdentity) m_filters.lookupImage->processImage();
    auto image = m_filters.groupFilter->imageFromCurrentFramebuffer();
    // The view is attached again only after the image was read, and shows new frames from the next
    // preview run on.
    if (m_gpuImageView) m_filters.blurVignetteFilter->addTarget(m_gpuImageView);
    return image;
}

} // namespace tintora
