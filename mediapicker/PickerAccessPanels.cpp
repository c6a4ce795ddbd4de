/*
 * Switches the panels, their texts and the loading indicator through a weak pointer to the
 * screen's views. The methods ending in `Soon` may be called from another thread: they queue their
 * change and lock the pointer only when it runs. `setTexts` and `showAuthorization` touch the
 * views at once, so they belong on the main thread.
 */
#include "mediapicker/PickerAccessPanels.h"

#include "mediapicker/CameraPresenter.h"
#include "platform/foundation/Dispatch.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/ui/Application.h"

namespace mediapicker {

namespace ph = platform::photos;
namespace dispatch = platform::foundation::dispatch;

void PickerAccessPanels::setTexts(std::int64_t mediaType) {
    auto o = m_outlets.lock();
    if (!o) return;
    o->lblAllowAccess1->setText("This app cannot access your photos");
    o->lblAllowAccess2->setText("Please go to Settings and turn on");
    o->lblAllowAccess3->setText("access to your photos");
    // For any other media type the empty panel keeps the text it had.
    if (mediaType == 1) o->lblNoPhotos1->setText("No Photos in the library.");
    if (mediaType == 2) o->lblNoPhotos1->setText("No Videos in the library.");
}

bool PickerAccessPanels::showAuthorization() {
    const auto status = ph::PhotoLibrary::authorizationStatus();
    // Before the user has been asked, the panel stays hidden although the method returns false:
    // the library is neither refused nor readable yet.
    const bool panelHidden = status == ph::AuthorizationStatus::Authorized ||
                             status == ph::AuthorizationStatus::Limited ||
                             status == ph::AuthorizationStatus::NotDetermined;
    if (auto o = m_outlets.lock()) {
        o->viewAccessContainer->setHidden(panelHidden);
        // With access refused nothing will load, so the indicator must not go on spinning.
        if (!panelHidden) o->activityImageLoading->stopAnimating();
    }
    return status == ph::AuthorizationStatus::Authorized || status == ph::AuthorizationStatus::Limited;
}

void PickerAccessPanels::hideAccessPanelSoon() {
    // The task holds a copy of the weak pointer and not `this`, so it may outlive this object.
    dispatch::main().async([weak = m_outlets] {
        if (auto o = weak.lock()) o->viewAccessContainer->setHidden(true);
    });
}

void PickerAccessPanels::showEmptySoon() {
    dispatch::main().async([weak = m_outlets] {
        auto o = weak.lock();
        if (!o) return;
        o->viewNoPhotos->setHidden(false);
        o->btnSelectAll->setHidden(true);
    });
}

void PickerAccessPanels::hideEmptySoon(std::int64_t pickerType) {
    dispatch::main().async([weak = m_outlets, pickerType] {
        auto o = weak.lock();
        if (!o) return;
        o->viewNoPhotos->setHidden(true);
        // Replacing takes one photo at a time: no "Select All" there.
        o->btnSelectAll->setHidden(pickerType == 2);
    });
}

void PickerAccessPanels::stopLoadingSoon() {
    dispatch::main().async([weak = m_outlets] {
        if (auto o = weak.lock()) o->activityImageLoading->stopAnimating();
    });
}

void PickerAccessPanels::openSettings() {
    auto& app = platform::ui::Application::shared();
    if (app.canOpenURL(CameraPresenter::kOpenSettingsURLString))
        app.openURL(CameraPresenter::kOpenSettingsURLString);
}

} // namespace mediapicker
