#pragma once
// One preview of the filter strip: the preview image, a hidden image view that receives
// the filter's raw lookup image, and a spinner while the lookup image is on its way.
// The cell remembers which category and filter it was last set up for (and a serial
// number of that set-up), so a preview that comes back late is shown only if the cell
// still stands for the same filter.

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/ImageView.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tintora {

class FilterCollectionViewCell : public platform::ui::CollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "FilterCellIdentifier";
    static constexpr const char* kNibName = "FilterCollectionViewCell";
    using CollectionViewCell::CollectionViewCell;
    std::string className() const override { return "FilterCollectionViewCell"; }
    void didCreate() override;
    void awakeFromNib();
    void layoutSubviews() override;
    void prepareForReuse() override;
    void showActivityIndicator();
    void hideActivityIndicator();

    std::shared_ptr<platform::ui::ImageView> imgView;
    std::shared_ptr<platform::ui::ImageView> filterImage;
    std::shared_ptr<platform::ui::ActivityIndicatorView> activityIndicator;

    // The set-up this cell shows now; `setUpFor` starts a new one and returns its serial.
    std::uint64_t setUpFor(std::int64_t category, std::int64_t filter);
    bool standsFor(std::int64_t category, std::int64_t filter, std::uint64_t serial) const {
        return category == m_category && filter == m_filter && serial == m_serial;
    }
    std::int64_t category() const { return m_category; }
    std::int64_t filter() const { return m_filter; }
    // The image loader's cancel group of this cell.
    std::string loadGroup() const;

private:
    std::int64_t m_category = -1;
    std::int64_t m_filter = -1;
    std::uint64_t m_serial = 0;
};

} // namespace tintora
