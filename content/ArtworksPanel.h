#pragma once
// The photo editor's sticker panel: a colour strip (for colourable stickers) and an
// opacity slider (0 to 1, used directly as the sticker's alpha), both reported to the
// delegate.

#include "platform/ui/Label.h"
#include "text/VRColorCollectionView.h"
#include "ui/BottomControlView.h"
#include "ui/ColorCollectionViewDelegate.h"
#include "ui/VRNSlider.h"

#include <memory>

namespace tintora {

class ArtworksPanelDelegate {
public:
    virtual ~ArtworksPanelDelegate() = default;
    virtual void artworksColorChangedWithColorProperty(const std::shared_ptr<ColorProperty>& property) = 0;
    virtual void artworksOpacityChangedWith(double value) = 0;
};

class ArtworksPanel : public BottomControlView, public ColorCollectionViewDelegate {
public:
    using BottomControlView::BottomControlView;
    ~ArtworksPanel() override;
    static constexpr const char* kNibName = "ArtworksPanel";
    static constexpr const char* kThumbImageName = "PE_seekbar_control";
    static std::shared_ptr<ArtworksPanel> create(const platform::ui::Rect& frame = {}) {
        return platform::ui::make<ArtworksPanel>(frame);
    }
    std::string className() const override { return "ArtworksPanel"; }
    void initialize();
    void layoutSubviews() override;
    void setCustomDelegate(const std::shared_ptr<ArtworksPanelDelegate>& d) { m_delegate = d; }
    // The strip and the slider take touches only when enabled; they and the opacity
    // label are dimmed to 0.3 otherwise.
    void enableEditingTools(bool enable);
    bool areEditingToolsEnabled() const { return m_toolsEnabled; }
    void setOpacitySliderValue(double value);
    void setSelectedColorIndex(std::int64_t index);
    // The strip takes touches only when enabled (dimmed to 0.3 otherwise).
    void enableColorPalet(bool enable);
    bool isColorPaletEnabled() const {
        return viewColorCollection && viewColorCollection->userInteractionEnabled;
    }
    void opacityValueChanged();

    std::shared_ptr<VRColorCollectionView> viewColorCollection;
    std::shared_ptr<VRNSlider> sldrOpacity;
    std::shared_ptr<platform::ui::Label> lblOpacity;
    std::shared_ptr<platform::ui::Label> lblTitle;

    void finishColorSelectionWithColorProperty(const std::shared_ptr<ColorProperty>& property) override;

private:
    std::weak_ptr<ArtworksPanelDelegate> m_delegate;
    bool m_toolsEnabled = false;
};

} // namespace tintora
