#pragma once
// The photo editor's sticker panel: a colour strip (for colourable stickers) and an
// opacity slider, both reported to the delegate.

#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"
#include "ui/BottomControlView.h"
#include "ui/ColorCollectionView.h"
#include "ui/ColorCollectionViewDelegate.h"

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
    static constexpr const char* kNibName = "ArtworksPanel";
    static std::shared_ptr<ArtworksPanel> create(const platform::ui::Rect& frame = {}) {
        return platform::ui::make<ArtworksPanel>(frame);
    }
    std::string className() const override { return "ArtworksPanel"; }
    void initialize();
    void layoutSubviews() override;
    void setCustomDelegate(const std::shared_ptr<ArtworksPanelDelegate>& d) { m_delegate = d; }
    void enableEditingTools(bool enable);
    bool areEditingToolsEnabled() const { return m_toolsEnabled; }
    void setOpacitySliderValue(double value);
    void setSelectedColorIndex(std::int64_t index);
    void enableColorPalet(bool enable);
    bool isColorPaletEnabled() const { return m_paletEnabled; }

    std::shared_ptr<ColorCollectionView> colorCollectionView;
    std::shared_ptr<platform::ui::Slider> sliderOpacity;
    std::shared_ptr<platform::ui::Label> labelOpacity;

    void finishColorSelectionWithColorProperty(const std::shared_ptr<ColorProperty>& property) override;

private:
    std::weak_ptr<ArtworksPanelDelegate> m_delegate;
    bool m_toolsEnabled = false;
    bool m_paletEnabled = false;
};

} // namespace tintora
