#pragma once
// The double-exposure editor: the subject of a photo blended with an overlay photo the user
// moves, pinches, turns and fades. The screen wires the canvas container, the overlay strip,
// the opacity slider, the photo picker (for a new photo or a new overlay), the automatic mask
// of a new photo, the mask editor and saving. Nothing is stored as a project: save and share
// take the full-size render of the current placement, composited as the screen shows it.
//
// Every way that switches the screen's touches off switches them on again: the end of the
// canvas's cross-fade (also for a canvas that cannot be built), an empty, cancelled or
// non-image pick, a mask error or a request that ends without a mask.

#include "effects/core/DoubleExpoCanvasContainerView.h"
#include "effects/core/DoubleExpoModel.h"
#include "effects/core/ImageModel.h"
#include "effects/editors/MaskEditingVC.h"
#include "effects/editors/OverlayCollectionView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ViewController.h"
#include "projects/screens/SharePresenter.h"
#include "routing/MediaPickerDelegate.h"
#include "routing/MediaPickerPresenter.h"
#include "selectivecolor/MaskGenerator.h"
#include "ui/UISliderWithLabel.h"
#include "ui/UISliderWithLabelDelegate.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace tintora {

class DoubleExpoVC : public platform::ui::ViewController,
                     public DoubleExpoCanvasContainerDelegate,
                     public OverlayCollectionViewDelegate,
                     public UISliderWithLabelDelegate,
                     public MaskEditingVCDelegate,
                     public MediaPickerDelegate {
public:
    static constexpr const char* kStoryboardName = "DoubleExposure";
    static constexpr const char* kSceneIdentifier = "DoubleExpoVC";
    static constexpr const char* kProgressText = "Please wait\u2026";
    static constexpr int kPackagedOverlayCount = 25;
    enum class ReplaceMode { none, originalImage, overlayImage };

    std::string className() const override { return "DoubleExpoVC"; }
    void didCreate() override;
    ~DoubleExpoVC() override;

    std::shared_ptr<UISliderWithLabel> uiSliderWithLabel;
    std::shared_ptr<OverlayCollectionView> overlayCollectionView;
    std::shared_ptr<DoubleExpoCanvasContainerView> canvasContainerView;
    std::shared_ptr<MaskGenerator> maskGenerator;
    std::shared_ptr<MediaPickerPresenter> mediaPickerPresenter;
    ReplaceMode pickerShouldReplace = ReplaceMode::none;
    std::shared_ptr<SharePresenter> sharePresenter;
    // Element 0 stands for the strip's add-photo cell; then the packaged overlays that exist.
    // Their pictures are read when first asked for.
    std::vector<std::shared_ptr<ImageModel>> overlayImages;
    long selectedOverlayImageIndex = 1;
    std::shared_ptr<DoubleExpoModel> projectModel;

    std::shared_ptr<platform::ui::Button> backButton, changePhotoButton, maskButton, compareButton,
        saveButton, shareButton;

    void loadPackagedOverlays();
    // The files of the packaged overlays that exist, parallel to `overlayImages` (element 0,
    // the add-photo cell, empty).
    static std::vector<std::filesystem::path> packagedOverlayPaths();
    // An overlay's picture as the editor draws it (upright, scale 1), or nullptr. Any thread.
    static platform::graphics::ImagePtr readOverlay(const std::filesystem::path& path);
    // The overlay at `index` with its picture read, or nullptr.
    std::shared_ptr<ImageModel> overlayImageAt(long index);
    // Gives the overlay at `index` its picture, read beforehand (so it is not read again).
    void setOverlayPicture(long index, const platform::graphics::ImagePtr& picture);
    std::shared_ptr<ImageModel> selectedOverlay() { return overlayImageAt(selectedOverlayImageIndex); }

    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    // Actions
    void backButtonPressed();
    void changeOriginalImageButtonPressed();
    void shareButtonPressed();
    void saveButtonPressed();
    void editMaskButtonPressed();
    void beforeAction();
    void afterAction();
    void willResignActive();
    void willAssignActive();

    void presentMediaPicker();
    void replaceOriginalImage(const platform::graphics::ImagePtr& image);
    void replaceOverlay(const platform::graphics::ImagePtr& image);
    // The image a save writes: the full-size render of the current values, opaque.
    platform::graphics::ImagePtr renderedImage();

    // DoubleExpoCanvasContainerDelegate
    platform::ui::ViewPtr canvasContainerScreenView() override { return view(); }
    // OverlayCollectionViewDelegate
    void didSelectOverlay(int row, const platform::graphics::ImagePtr& image) override;
    // UISliderWithLabelDelegate
    void sliderWithLabelValueChanged(float value) override;
    // MaskEditingVCDelegate
    void didFinishMaskEditing(const std::shared_ptr<platform::gpu::Texture>& maskTexture) override;
    // MediaPickerDelegate
    void didFinishPickingWithMedia(const std::vector<PickerMediaPtr>& media) override;

    std::shared_ptr<platform::ui::ProgressHUD> progressHUD() const { return m_hud; }

private:
    void endComparison();
    void save(TNShareType type);
    void setTouches(bool enabled);
    void layoutScene();

    std::vector<std::filesystem::path> m_overlayPaths; // parallel to overlayImages
    std::shared_ptr<platform::ui::ProgressHUD> m_hud;
    platform::ui::ViewPtr m_topBar;
    platform::ui::ViewPtr m_bottomPanel;
    platform::foundation::ObserverToken m_backgroundToken;
    platform::foundation::ObserverToken m_activeToken;
    std::uint64_t m_maskRequest = 0;
};

} // namespace tintora
