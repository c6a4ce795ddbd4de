/*
 * Holds shared pointers to the picker screen's views and has no behaviour of its own. The pointers
 * are null until `MediaPickerScene::build` fills them, and the later `style`, `finishLoading` and
 * `layout` steps dereference them, so `build` has to come first. A view stays alive for as long as
 * the record holds it, whether or not it is still in the view tree.
 */
#pragma once
// The picker screen's views, as one record: the screen holds them (its hosts and tests
// reach them by these names) and `MediaPickerScene` builds, styles and lays them out.

#include "mediapicker/DLSlideBarView.h"
#include "mediapicker/SelectedMediaCollectionView.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/PagingSlideView.h"
#include "platform/ui/View.h"
#include "platform/ui/VisualEffectView.h"

#include <memory>

namespace mediapicker {

struct MediaPickerOutlets {
    std::shared_ptr<platform::ui::View> viewContainer;
    std::shared_ptr<platform::ui::VisualEffectView> effectView;
    std::shared_ptr<platform::ui::Label> lblTitle;
    std::shared_ptr<platform::ui::Button> btnCancel;
    std::shared_ptr<platform::ui::Button> btnCamera;
    std::shared_ptr<DLSlideBarView> slideBarView;
    std::shared_ptr<platform::ui::PagingSlideView> slideView;
    std::shared_ptr<platform::ui::ActivityIndicatorView> activityImageLoading;
    // Built hidden, like `viewNoPhotos`; both have a white background, so showing one covers the
    // pages behind it.
    std::shared_ptr<platform::ui::View> viewAccessContainer;
    std::shared_ptr<platform::ui::Button> btnAllowAccess;
    std::shared_ptr<platform::ui::Label> lblAllowAccess1, lblAllowAccess2, lblAllowAccess3;
    std::shared_ptr<platform::ui::View> viewNoPhotos;
    std::shared_ptr<platform::ui::Label> lblNoPhotos1, lblNoPhotos2;
    std::shared_ptr<platform::ui::Button> btnSelectAll;
    std::shared_ptr<platform::ui::View> viewEffectContainer;
    std::shared_ptr<SelectedMediaCollectionView> selectedMediaCollectionView;
    std::shared_ptr<platform::ui::View> viewbtnImportContainer, addView;
    std::shared_ptr<platform::ui::Label> lblAdd, lblCount;
    // Laid over `addView` with the same bounds, so it takes the touches while `lblAdd` and
    // `lblCount` show beneath it.
    std::shared_ptr<platform::ui::Button> btnDone;
    std::shared_ptr<platform::ui::VisualEffectView> viewBottomBar;
    std::shared_ptr<platform::ui::View> viewPhotoLimitationWarning;
    std::shared_ptr<platform::ui::Label> lblLimitationWarning;
};

} // namespace mediapicker
