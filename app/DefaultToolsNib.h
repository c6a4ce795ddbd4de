#pragma once
// The landing panel with the three main tools: selective colour (the large tile), photo
// editing and collage. Tiles shrink while pressed and report a tap when released.

#include "app/DefaultToolsNibDelegate.h"
#include "platform/ui/View.h"
#include "routing/LandingPanels.h"
#include "ui/HighlightableUIVIew.h"
#include "ui/HighlightableUIViewDelegate.h"

#include <memory>
#include <string>
#include <vector>

namespace tintora {

class DefaultToolsNib : public platform::ui::View, public LandingPanels, public HighlightableUIViewDelegate {
public:
    static constexpr double kAspectRatio = 0.654434250764526;          // 214/327
    static constexpr double kTileRadiusPerWidth = 0.04892966360856269; // 16/327

    DefaultToolsNib() : View(platform::ui::Rect(0, 0, 327, 214)) {}
    explicit DefaultToolsNib(const platform::ui::Rect& frame) : View(frame) {}
    std::string className() const override { return "DefaultToolsNib"; }
    void didCreate() override;
    // The tiles' pictures: selective colour, photo editor, collage.
    static std::vector<std::string> pictureNames();

    double aspectRatioOfThisView() const override { return kAspectRatio; }
    void updatePanelLayout() override { styleTiles(); }

    std::shared_ptr<HighlightableUIVIew> tintoraGrid;
    std::shared_ptr<HighlightableUIVIew> photoEditGrid;
    std::shared_ptr<HighlightableUIVIew> collageGrid;
    std::shared_ptr<DefaultToolsNibDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<DefaultToolsNibDelegate>& d) { m_delegate = d; }

    void tintoraBtnPressed();
    void photoEditBtnPressed();
    void collageBtnPressed();
    void highlightableViewDidTap(HighlightableUIVIew& view) override;

    // The named asset colours of the tiles.
    static platform::graphics::Color defaultToolBorderColor();
    static platform::graphics::Color shadowColor();

private:
    void styleTiles();
    std::shared_ptr<HighlightableUIVIew> makeTile(const std::string& identifier, const std::string& title,
                                                  const std::string& subtitle, const std::string& imageName,
                                                  const platform::graphics::Color& color);
    std::weak_ptr<DefaultToolsNibDelegate> m_delegate;
};

} // namespace tintora
