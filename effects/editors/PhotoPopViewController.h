#pragma once
// The pop-effect editor: the photo with one pop preset applied, a row of swatches to pick the
// preset, compare (held), another photo, save, share, and back after the discard question.
// Nothing is kept as a project. Photos, the router's and re-picked ones alike, are limited to
// 1024 pixels on their longer side.

#include "effects/core/PhotoPopCanvasView.h"
#include "effects/core/PhotoPopProjectModel.h"
#include "effects/editors/EffectEditorKit.h"
#include "effects/editors/EffectSelectionDelegate.h"
#include "effects/editors/PopEffectCollectionView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ViewController.h"
#include "projects/screens/SharePresenter.h"
#include "routing/MediaPickerDelegate.h"
#include "routing/MediaPickerPresenter.h"

#include <memory>

namespace tintora {

class PhotoPopViewController : public platform::ui::ViewController,
                               public EffectSelectionDelegate,
                               public MediaPickerDelegate {
public:
    static constexpr const char* kStoryboardName = "PhotoPopViewController";
    static constexpr const char* kSceneIdentifier = "PhotoPopViewController";
    static constexpr double kMaxPhotoSide = 1024;
    std::string className() const override { return "PhotoPopViewController"; }
    ~PhotoPopViewController() override;

    std::shared_ptr<PopEffectCollectionView> colorCollectionView;
    std::shared_ptr<PhotoPopCanvasView> canvasContainerView;
    platform::graphics::ImagePtr image;
    std::shared_ptr<PhotoPopProjectModel> projectModel;
    std::shared_ptr<SharePresenter> sharePresenter;
    std::shared_ptr<MediaPickerPresenter> mediaPickerPresenter;

    // The photo scaled to at most 1024 pixels on its longer side (upright, scale 1).
    static platform::graphics::ImagePtr scaledForEditor(const platform::graphics::ImagePtr& image);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

    // Storyboard actions.
    void openPickerPressed();
    void backBtnPressed();
    void saveBtnPressed() { saveImage(TNShareType::SaveOnly); }
    void shareBtnPressed() { saveImage(TNShareType::SaveAndShare); }
    void beforeAction();
    void afterAction();
    void willResignActive() { afterAction(); }
    void willAssignActive() { afterAction(); }

    void saveImage(TNShareType type);
    void presentMediaPicker();
    void replacePhoto(const platform::graphics::ImagePtr& photo);

    void didSelectEffect(PhotoPopEffectType type) override;
    void didFinishPickingWithMedia(const std::vector<PickerMediaPtr>& media) override;

private:
    EffectEditorKit::TopBar m_topBar;
    std::shared_ptr<platform::ui::Button> m_picker, m_compare;
    platform::foundation::ObserverToken m_backgroundToken, m_activeToken;
};

} // namespace tintora
