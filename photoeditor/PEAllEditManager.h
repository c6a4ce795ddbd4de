#pragma once
// The photo editor's one filter chain: the photo and a lookup table through the lookup
// filter, then a group of thirteen adjustment filters, shown live in a FilterImageView.
// What the chain renders is a PhotoEditParams value: `apply` writes it into the filters and
// runs the chain; the filters are the chain's own and nothing else sets them.
//
// The live preview renders at the view's pixel size (the photo reduced, never enlarged);
// only `getEditedImage` renders the photo at its full pixel size. The preview keeps the
// looked-up photo of its last run: until the photo, the table or the preview size changes,
// later runs start from it and draw only the group (the table's pass, a read of eight
// texels per pixel, is most of a software renderer's frame). Pixel-unit parameters
// are given in full-photo pixels (`szStillImage` is the photo's pixel size) and the chain
// scales them to the size it renders at.
//
// Main thread; the GL work runs on the filter engine's thread.

#include "photoeditor/PEGaussianSelectiveBlurFilter.h"
#include "photoeditor/PEVignetteFilter.h"
#include "photoeditor/PhotoEditParams.h"
#include "platform/gl/filters/BrightnessFilter.h"
#include "platform/gl/filters/ContrastFilter.h"
#include "platform/gl/filters/ExposureFilter.h"
#include "platform/gl/filters/FilterGroup.h"
#include "platform/gl/filters/FilterImageView.h"
#include "platform/gl/filters/HighlightShadowFilter.h"
#include "platform/gl/filters/HueFilter.h"
#include "platform/gl/filters/LookupFilter.h"
#include "platform/gl/filters/RGBFilter.h"
#include "platform/gl/filters/SaturationFilter.h"
#include "platform/gl/filters/SharpenFilter.h"
#include "platform/gl/filters/StillImageSource.h"
#include "platform/gl/filters/ToneCurveFilter.h"
#include "platform/gl/filters/WhiteBalanceFilter.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

#include <memory>
#include <mutex>

namespace tintora {

class PEAllEditManager {
public:
    PEAllEditManager();
    ~PEAllEditManager();
    PEAllEditManager(const PEAllEditManager&) = delete;
    PEAllEditManager& operator=(const PEAllEditManager&) = delete;

    platform::graphics::Size szStillImage; // the photo's pixel size

    // The chain's sources and filters, for looking at (tests, tools): their settings come
    // from `apply` alone.
    struct Filters {
        std::shared_ptr<platform::gl::FilterGroup> groupFilter;
        std::shared_ptr<platform::gl::StillImageSource> stillImage;
        std::shared_ptr<platform::gl::StillImageSource> lookupImage;
        std::shared_ptr<platform::gl::LookupFilter> lookupFilter;
        std::shared_ptr<platform::gl::BrightnessFilter> brightnessFilter;
        std::shared_ptr<platform::gl::SaturationFilter> saturationFilter;
        std::shared_ptr<platform::gl::ContrastFilter> contrastFilter;
        std::shared_ptr<platform::gl::HueFilter> hueFilter;
        std::shared_ptr<platform::gl::SharpenFilter> sharpenFilter;
        std::shared_ptr<platform::gl::WhiteBalanceFilter> warmifyFilter;
        std::shared_ptr<platform::gl::RGBFilter> rgbFilter;
        std::shared_ptr<platform::gl::HighlightShadowFilter> shadowFilter;
        std::shared_ptr<platform::gl::ExposureFilter> exposureFilter;
        std::shared_ptr<PEVignetteFilter> vignetteFilter;
        std::shared_ptr<platform::gl::ToneCurveFilter> toneCurveFilter;
        std::shared_ptr<PEGaussianSelectiveBlurFilter> blurFilter;
        std::shared_ptr<PEVignetteFilter> blurVignetteFilter;
    };
    const Filters& filters() const { return m_filters; }

    // Writes `params` into the filters (a new look replaces the table) and runs the preview.
    void apply(const PhotoEditParams& params);
    // Writes `params` into the filters without running anything (a full-size render or the
    // next run shows them). The pixel-unit settings take the photo's size here too, so a
    // new photo is given before the parameters that go with it.
    void setParams(const PhotoEditParams& params);
    // What the filters were last given.
    const PhotoEditParams& params() const { return m_params; }

    // Makes the lookup filter, the group and its thirteen filters, and links them.
    void initialize();
    // The photo to edit (its pixel size becomes `szStillImage`). An absent image keeps the
    // previous photo and is logged.
    void setEditingImage(const platform::graphics::ImagePtr& image);
    // Replaces the lookup table; shown at the next apply. An absent image keeps the
    // previous table and is logged. The identity table (the packaged "no look") is not run:
    // the photo then goes straight to the group, exactly as it is, where the 8-bit table
    // would be up to a level off, and a frame saves the pass's table reads.
    void changeLookupImage(const platform::graphics::ImagePtr& image);
    // Whether the current table is the identity, so the photo skips the lookup filter.
    bool skipsLookup() const { return m_lookupIsIdentity; }
    std::shared_ptr<platform::gl::FilterImageView> gpuImageView() const { return m_gpuImageView; }
    void setGpuImageView(const std::shared_ptr<platform::gl::FilterImageView>& view);

    // Runs the chain at the view's preview size so that the view shows the parameters last
    // given: under the manager's lock, the table first, then the photo.
    void applyAllFiltersToEditingImage();
    // Renders the chain (the parameters last given) at the photo's full pixel size and
    // returns the result, upright:
    // the photo first, then the table. nullptr before a photo and a table were set.
    platform::graphics::ImagePtr getEditedImage();

    // The size the preview renders the photo at: the photo fitted into the view's pixels,
    // never larger than the photo (the full size without a view).
    platform::graphics::Size previewRenderSize() const;

    // Whether the next preview run starts from the kept looked-up photo (for tests).
    bool hasLookedUpPreview();

private:
    class LookedUpPreview;
    void forgetLookedUpPreview();
    // Links the photo to the lookup filter, or past it to the group for the identity table.
    void linkPhoto();
    // Writes what differs from what the filters hold (a curve: from the points last given).
    void writeParams(const PhotoEditParams& params);

    Filters m_filters;
    PhotoEditParams m_params;
    std::recursive_mutex m_lock;
    std::shared_ptr<LookedUpPreview> m_lookedUp;
    bool m_lookupIsIdentity = false;
    std::shared_ptr<platform::gl::FilterImageView> m_gpuImageView;
};

} // namespace tintora
