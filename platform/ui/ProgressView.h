/*
 * Declares a bar view, 150 by 2 points unless given a frame, that holds its progress and draws
 * itself.
 */
#pragma once
// A horizontal progress bar (0…1).

#include "platform/ui/View.h"

namespace platform::ui {

class ProgressView : public View {
public:
    ProgressView() : View(Rect(0, 0, 150, 2)) {}
    explicit ProgressView(const Rect& frame) : View(frame) {}
    static std::shared_ptr<ProgressView> create(const Rect& frame = Rect(0, 0, 150, 2)) {
        return make<ProgressView>(frame);
    }
    std::string className() const override { return "UIProgressView"; }

    double progress() const { return m_progress; }
    // Clamped to 0…1.
    void setProgress(double p, bool animated = false);
    // Left empty, the filled part takes the view's effective tint and the track a light grey.
    std::optional<Color> progressTintColor;
    std::optional<Color> trackTintColor;

    void draw(graphics::DrawingContext& ctx, const Rect& rect) override;

private:
    double m_progress = 0;
};

} // namespace platform::ui
