#pragma once
// A loading animation of three balls side by side that shrink and grow again one after the
// other (the ball pulse), in one colour, on the run loop clock while animating; hidden while
// stopped.

#include "platform/foundation/RunLoop.h"
#include "platform/ui/View.h"

#include <memory>

namespace tintora {

class ActivityIndicatorAnimationView : public platform::ui::View {
public:
    enum class Type { BallPulse };
    // One pulse of a ball, and how long each ball waits after the one before it.
    static constexpr double kPulseDuration = 0.75;
    static constexpr double kBallDelay = 0.12;
    // The smallest a ball gets, as a share of its full size.
    static constexpr double kSmallestScale = 0.3;

    ActivityIndicatorAnimationView(const platform::ui::Rect& frame, Type type, platform::ui::Color color);
    ~ActivityIndicatorAnimationView() override;
    static std::shared_ptr<ActivityIndicatorAnimationView> create(const platform::ui::Rect& frame, Type type,
                                                                  platform::ui::Color color) {
        return platform::ui::make<ActivityIndicatorAnimationView>(frame, type, color);
    }
    std::string className() const override { return "ActivityIndicatorAnimationView"; }

    Type type;
    platform::ui::Color color;

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_timer != nullptr; }
    // The size of ball `index` (0 to 2, left to right) now, as a share of its full size.
    double ballScale(int index) const;

    void draw(platform::graphics::DrawingContext& ctx, const platform::ui::Rect& rect) override;

private:
    std::shared_ptr<platform::foundation::Timer> m_timer;
    double m_started = 0;
};

} // namespace tintora
