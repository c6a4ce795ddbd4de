#pragma once
// The collage's media list: one COLImageProperty per photo, in the order of the cells
// they fill, and the index of the photo selected in the editor (-1 when none). One shared
// instance per process. Every index operation refuses negative indexes.

#include "collage/model/COLImageProperty.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tintora {

class COLCoreData {
public:
    static std::shared_ptr<COLCoreData> shared();
    static void resetForTesting();

    std::vector<std::shared_ptr<COLImageProperty>> arrMediaProperty;
    std::int32_t intSelectedMediaProperty = -1;

    std::int32_t getMediaPropertyCount() const { return static_cast<std::int32_t>(arrMediaProperty.size()); }
    std::int32_t getNumberOfImages() const { return getMediaPropertyCount(); }
    std::shared_ptr<COLImageProperty> getMediaPropertyByIndex(std::int32_t index) const;
    void addMediaProperty(std::shared_ptr<COLImageProperty> property);
    void removeMediaPropertyByIndex(std::int32_t index);
    // YES when both indexes are in the list (and the two items were exchanged).
    bool swapMediaPropertyFirstIndex(std::int32_t first, std::int32_t second);
    void addImagePropertyWithURL(const std::string& url, const platform::graphics::ImagePtr& image);
    // Replaces the photo of the item at `index` in place (its position, view number and
    // filter category stay); nothing for an index outside the list.
    void replaceImagePropertyWithUrl(const std::string& url, const platform::graphics::ImagePtr& image,
                                     std::int32_t index);
    void replaceMediaProperty(const COLImageProperty& property, std::int32_t index);
    // Removes every item with that identifier.
    void removeImagePropertyWithURL(const std::string& url);
    // A new empty list; arrays handed out before keep their items.
    void removeAllMediaProperty() { arrMediaProperty = {}; }
    std::string getImageUrlAtIndex(std::int32_t index) const;
    std::int32_t getSelectedMediaPropertyIndex() const { return intSelectedMediaProperty; }
    void setSelectedMediaPropertyIndex(std::int32_t index) { intSelectedMediaProperty = index; }
    const std::vector<std::shared_ptr<COLImageProperty>>& mediaProperties() const { return arrMediaProperty; }

    static std::shared_ptr<COLImageProperty> makeProperty(const std::string& url,
                                                          const platform::graphics::ImagePtr& image);
};

} // namespace tintora
