#pragma once
// The picker's two full-page panels and its loading indicator: the no-access panel (shown
// while the library is refused, with the way to the settings) and the empty-library panel
// (which also takes "Select All" away). Library callbacks may arrive off the main turn, so
// the changes they ask for run on the main queue, and not at all once the screen is gone.
//
// The picker screen owns this and its views (`MediaPickerOutlets`).

#include "mediapicker/MediaPickerOutlets.h"

#include <cstdint>
#include <memory>

namespace mediapicker {

class PickerAccessPanels {
public:
    explicit PickerAccessPanels(std::weak_ptr<MediaPickerOutlets> outlets) : m_outlets(std::move(outlets)) {}

    // The panels' texts for a media type (0 all, 1 photos, 2 videos).
    void setTexts(std::int64_t mediaType);
    // The no-access panel follows the library's authorisation; true when the library may be read.
    bool showAuthorization();
    void hideAccessPanelSoon();
    void showEmptySoon();
    // "Select All" comes back unless the picker replaces one photo (`pickerType` 2).
    void hideEmptySoon(std::int64_t pickerType);
    void stopLoadingSoon();
    // Opens the app's page in the system settings where it can.
    static void openSettings();

private:
    std::weak_ptr<MediaPickerOutlets> m_outlets;
};

} // namespace mediapicker
