/*
 * Holds the spinner's state apart from its drawing: the timer decides whether it is animating, the
 * phase which spoke leads, and style and color are read afresh at each draw.
 */
#pragma once
// A spinning indicator: twelve spokes turning on the run loop clock while animating;
// hidden while stopped when `hidesWhenStopped`.

#include "platform/foundation/RunLoop.h"
#include "platform/ui/View.h"

namespace platform::ui {

enum class ActivityIndicatorStyle { Medium, Large, White, WhiteLarge, Gray };

class ActivityIndicatorView : public View {
public:
    explicit ActivityIndicatorView(ActivityIndicatorStyle style = ActivityIndicatorStyle::Medium);
    ~ActivityIndicatorView() override;
    static std::shared_ptr<ActivityIndicatorView>
    create(ActivityIndicatorStyle style = ActivityIndicatorStyle::Medium) {
        return make<ActivityIndicatorView>(style);
    }
    std::string className() const override { return "UIActivityIndicatorView"; }

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_timer != nullptr; }
    bool hidesWhenStopped() const { return m_hidesWhenStopped; }
    void setHidesWhenStopped(bool h);
    // Also picks the size, 37 or 20 points square; assigning it neither resizes the frame nor asks
    // for a redraw.
    ActivityIndicatorStyle style;
    // Takes the place of the style's own colour when set.
    std::optional<Color> color;
    // Which spoke is brightest now (0…11).
    int phase() const { return m_phase; }

    Size intrinsicContentSize() const override;
    Size sizeThatFits(Size) const override { return intrinsicContentSize(); }
    void draw(graphics::DrawingContext& ctx, const Rect& rect) override;

private:
    bool m_hidesWhenStopped = true;
    // Kept when stopped, so a restart goes on from the same spoke.
    int m_phase = 0;
    std::shared_ptr<foundation::Timer> m_timer;
};

} // namespace platform::ui
