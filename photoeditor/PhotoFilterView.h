#pragma once
// The photo editor's filter panel: category tabs over a strip of previews of the shown
// category. A tapped filter is applied with a reset of the tone tools; a filter restored
// from a saved project is applied without one, and when its lookup image has not been
// fetched in this run it is fetched and applied again (still without reset) once it
// arrives.

#include "photoeditor/FilterCollectionView.h"
#include "photoeditor/FilterTabToolBar.h"
#include "photoeditor/VRNFilterManager.h"

#include "platform/graphics/Image.h"
#include "platform/ui/View.h"
#include "ui/VRNTabToolbarDelegate.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tintora {

class PhotoFilterViewDelegate {
public:
    virtual ~PhotoFilterViewDelegate() = default;
    virtual void filterLookupImageChanged(const platform::graphics::ImagePtr& lookupImage,
                                          bool shouldResetTune) = 0;
};

class PhotoFilterView : public platform::ui::View,
                        public VRNTabToolbarDelegate,
                        public FilterCollectionViewDelegate,
                        public VRNFilterManagerDelegate {
public:
    static constexpr const char* kNibName = "PhotoFilterView";
    static constexpr double kThumbnailShortSide = 60;
    static constexpr double kTabHeight = 40;
    using View::View;
    static std::shared_ptr<PhotoFilterView> create(const platform::ui::Rect& frame = {}) {
        return platform::ui::make<PhotoFilterView>(frame);
    }
    ~PhotoFilterView() override;
    std::string className() const override { return "PhotoFilterView"; }
    // Builds the nib's views (the category area and the strip).
    void didCreate() override;
    void layoutSubviews() override;

    platform::graphics::ImagePtr imgThumbnail;
    std::int64_t selectedCategoryOfFilter = 0;
    std::int64_t selectedFilter = 0;
    std::shared_ptr<FilterTabToolBar> filterTabToolBar;
    std::int64_t intCategory = 0;
    std::int64_t intFilter = 0;
    platform::graphics::ImagePtr originalImage;
    std::shared_ptr<platform::ui::View> viewCatagoryContainer;
    std::int64_t intAppliedCategory = 0;
    std::shared_ptr<FilterCollectionView> filterCollectionView;

    std::shared_ptr<PhotoFilterViewDelegate> customDelegate() const { return m_delegate.lock(); }
    void setCustomDelegate(const std::shared_ptr<PhotoFilterViewDelegate>& d) { m_delegate = d; }

    void initPhotoFilterView();
    void resetThumbImage();
    bool shouldSelectTabToolPressed(long index) override;
    void tabToolPressed(long index) override;
    void categorySelectedManullay(std::int64_t category);
    void filterSelected(std::int64_t filterIndex) override;
    void filterSelected(std::int64_t filterIndex, std::int64_t category);
    void applyFilter(double strength, bool shouldResetTune);
    void selectCategory(std::int64_t category, bool forPreviousState);
    void updateViewsForNewFilterCategory() override;
    platform::graphics::ImagePtr
    getThumbnailForFilterIndex(std::int64_t filterIndex, std::int64_t category,
                               const platform::graphics::ImagePtr& filterImage) override;
    std::int64_t selectedFilterNo() const { return selectedFilter; }
    std::int64_t selectedCategoryNo() const { return selectedCategoryOfFilter; }

    // True while a restored filter still shows a stand-in because its lookup image has
    // not arrived: a picture made now would not show the project's look.
    bool isRestoredLookPending() const { return m_restorePending; }
    // Asks the server again for a restored look still missing; `done` hears whether the
    // look is there now (at once when it is not missing).
    void retryRestoredLook(std::function<void(bool arrived)> done);

    // The tab titles: the catalogue's, each with its first character upper-cased.
    static std::vector<std::string> tabTitles();
    // The thumbnail base's size in points for a photo of `size`.
    static platform::graphics::Size thumbnailSizeFor(platform::graphics::Size size);
    // What the strip highlights when category `shown` is shown.
    static std::int64_t highlightedFilterFor(std::int64_t shown, std::int64_t appliedCategory,
                                             std::int64_t appliedFilter);

private:
    void fetchRestoredLook(std::int64_t filterIndex, std::int64_t category);
    // A filter's look was recorded, by the restore's own fetch or by the strip's preview:
    // when it is the restored look still awaited, the wait ends and the look is applied.
    void lookArrived(std::int64_t filterIndex, std::int64_t category);
    std::weak_ptr<PhotoFilterViewDelegate> m_delegate;
    bool m_restorePending = false;
    std::uint64_t m_restoreSerial = 0;
    std::function<void(bool)> m_retryDone;
};

} // namespace tintora
