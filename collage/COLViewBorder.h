#pragma once
// The collage editor's border panel: two tabs, Adjust (Border, Padding and Corner radius
// sharing one slider that runs 0-100) and Colors (a strip of background swatches). The
// panel shows the COLViewBorderValue it is handed (the editor hands it the collage
// document's own) and reports every change to its delegate, which passes it on to the
// document; the editor sets which value buttons apply to the current layout.

#include "collage/COLViewBorderValue.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/View.h"
#include "selectivecolor/TNColorCollectionView.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace tintora {

class COLViewBorderDelegate {
public:
    virtual ~COLViewBorderDelegate() = default;
    virtual void slilderBorderChanged(double value) = 0;
    virtual void sliderPaddingChanged(double value) = 0;
    virtual void sliderCornerRadiusChanged(double value) = 0;
    virtual void sliderAllValueChanged(const COLViewBorderValuePtr& values) = 0;
    virtual void colorChanged(const platform::graphics::Color& color, std::int64_t colorIndex) = 0;
};

class COLColorCollectionViewDelegate {
public:
    virtual ~COLColorCollectionViewDelegate() = default;
    virtual void coloSelectedAtIndex(std::int64_t index, const platform::graphics::Color& color) = 0;
};

// The background palette: every swatch, the first (white) included, is a plain colour.
// The ring is black on swatch 0 and white on any other.
class COLColorCollectionView : public TNColorCollectionView {
public:
    using TNColorCollectionView::TNColorCollectionView;
    static std::shared_ptr<COLColorCollectionView> initWithFrame(const platform::ui::Rect& frame) {
        return platform::ui::make<COLColorCollectionView>(frame);
    }
    std::string className() const override { return "COLColorCollectionView"; }
    std::string getColorPropertiesFilePath() const override;

    std::shared_ptr<COLColorCollectionViewDelegate> colColorCollectionDelegate() const {
        return m_colDelegate.lock();
    }
    void setColColorCollectionDelegate(const std::shared_ptr<COLColorCollectionViewDelegate>& d) {
        m_colDelegate = d;
    }

    std::shared_ptr<platform::ui::CollectionViewCell>
    collectionViewCellForItemAtIndexPath(platform::ui::CollectionView* cv,
                                         const platform::ui::IndexPath& ip) override;
    void collectionViewDidSelectItemAtIndexPath(platform::ui::CollectionView* cv,
                                                const platform::ui::IndexPath& ip) override;
    void updateSelectedCell(const std::shared_ptr<TNColorCell>& cell,
                            const std::shared_ptr<TNColorCell>& previous) override;

private:
    std::weak_ptr<COLColorCollectionViewDelegate> m_colDelegate;
};

// A framed view for the scenes: a teal outline 8 points inside its edges.
class COLCustomBorber : public platform::ui::View {
public:
    using View::View;
    std::string className() const override { return "COLCustomBorber"; }
    void draw(platform::graphics::DrawingContext& ctx, const platform::ui::Rect& rect) override;
};

class COLViewBorder : public platform::ui::View, public COLColorCollectionViewDelegate {
public:
    using View::View;
    std::string className() const override { return "COLViewBorder"; }
    void didCreate() override;
    void layoutSubviews() override;

    platform::ui::ViewPtr viewTopBar;
    std::shared_ptr<COLColorCollectionView> colColorPicker;
    platform::ui::ViewPtr viewAdjustPanel;
    std::shared_ptr<platform::ui::Button> btnAdjust, btnColors;
    std::shared_ptr<platform::ui::Button> btnBorder, btnPadding, btnCornerRadius;
    std::shared_ptr<platform::ui::Slider> slider;

    COLViewBorderValuePtr borderValues() const { return m_borderValues; }
    void setBorderValues(const COLViewBorderValuePtr& values);
    std::int64_t borderViewMode() const { return m_borderViewMode; }
    void setBorderViewMode(std::int64_t mode);
    std::shared_ptr<COLViewBorderDelegate> borderDelegate() const { return m_borderDelegate.lock(); }
    void setBorderDelegate(const std::shared_ptr<COLViewBorderDelegate>& d) { m_borderDelegate = d; }

    // Slides `view` in (identity) or out (down by its own height), in 0.3 s when animated.
    static void show(bool shown, const platform::ui::ViewPtr& view, bool animated,
                     std::function<void()> completion = nullptr);
    // Slides the swatches in, or out below the panel's bottom edge.
    void showSwatches(bool shown, bool animated);

    void btnAdjustPressed();
    void btnColorPressed();
    void btnBorderPressed();
    void btnPaddingPressed();
    void btnCornerRadiusPressed();
    void slideValueChanged();

    void coloSelectedAtIndex(std::int64_t index, const platform::graphics::Color& color) override;

    platform::ui::ViewPtr selectionPill() const { return m_viewSelection; }

private:
    void selectValueButton(const std::shared_ptr<platform::ui::Button>& button, double value);
    COLViewBorderValuePtr m_borderValues = std::make_shared<COLViewBorderValue>();
    std::weak_ptr<COLViewBorderDelegate> m_borderDelegate;
    std::int64_t m_borderViewMode = 0;
    platform::ui::ViewPtr m_viewSelection;
};

} // namespace tintora
