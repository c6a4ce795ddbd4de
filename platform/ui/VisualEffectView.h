#pragma once
// A blur effect: what lies behind is drawn blurred (BackdropBlur) under a translucent fill in
// the style's tone.
// Subviews go into `contentView`.

#include "platform/ui/BackdropBlur.h"
#include "platform/ui/View.h"

#include <memory>

namespace platform::ui {

enum class BlurEffectStyle {
    ExtraLight,
    Light,
    Dark,
    Regular,
    Prominent,
    SystemMaterial,
    SystemThinMaterial,
    SystemUltraThinMaterial,
    SystemMaterialDark,
    SystemMaterialLight
};

class VisualEffectView : public View {
public:
    explicit VisualEffectView(BlurEffectStyle style = BlurEffectStyle::Regular, const Rect& frame = {});
    ~VisualEffectView() override;
    // How many exist now, so a repaint need not look for backdrops where there are none.
    static int liveCount();
    static std::shared_ptr<VisualEffectView> create(BlurEffectStyle style = BlurEffectStyle::Regular,
                                                    const Rect& frame = {}) {
        return make<VisualEffectView>(style, frame);
    }
    std::string className() const override { return "UIVisualEffectView"; }
    void didCreate() override;

    BlurEffectStyle effectStyle() const { return m_style; }
    void setEffectStyle(BlurEffectStyle s);
    ViewPtr contentView() const { return m_content; }
    // The translucent colour standing in for the blur of a style.
    static Color tintForStyle(BlurEffectStyle s);

    void layoutSubviews() override;

    // The blur this view painted last, reused while what lies beneath does not change.
    BackdropBlur::Cache& backdropCache() const { return *m_backdropCache; }

private:
    BlurEffectStyle m_style;
    ViewPtr m_content;
    std::unique_ptr<BackdropBlur::Cache> m_backdropCache = std::make_unique<BackdropBlur::Cache>();
};

} // namespace platform::ui
