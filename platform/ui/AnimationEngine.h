#pragma once
// Runs the block, keyframe, spring, transition and layer animations of all views on the
// main run loop's clock. Model values change at once; the engine keeps, per view and
// property, where the shown value comes from and goes to, and works out presentation
// values on demand. While anything runs, a 60 Hz timer marks the animated areas dirty so
// the window repaints them; completions run from timers at their exact end times.

#include "platform/graphics/Image.h"
#include "platform/ui/LayerAnimation.h"
#include "platform/ui/View.h"

#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace platform::foundation {
class Timer;
}

namespace platform::ui {

class AnimationEngine {
public:
    enum Property {
        Bounds,
        Center,
        Transform,
        Alpha,
        BackgroundColor,
        CornerRadius,
        BorderWidth,
        BorderColor,
        PropertyCount
    };

    struct Spec {
        double duration = 0;
        double delay = 0;
        unsigned options = 0;
        bool spring = false;
        double damping = 1;
        double velocity = 0;
        bool keyframes = false;
    };

    // A content transition of a view in progress (for the renderer).
    struct TransitionState {
        graphics::ImagePtr before; // the view's content as it was
        unsigned style = 0;        // AnimationOptionTransition… bits
        double progress = 0;       // eased, 0…1
    };

    static AnimationEngine& shared();

    void run(const Spec& spec, const std::function<void()>& animations, std::function<void(bool)> completion);
    void addKeyframe(double relativeStart, double relativeDuration, const std::function<void()>& animations);
    void transition(const ViewPtr& view, double duration, unsigned options,
                    const std::function<void()>& animations, std::function<void(bool)> completion);
    void withoutAnimation(const std::function<void()>& actions);
    bool enabled() const { return m_enabled; }
    void setEnabled(bool e) { m_enabled = e; }

    // Called by a view's setters before an animatable property changes.
    void propertyWillChange(View* view, int property);
    void applyPresentation(const View* view, View::Presentation& p) const;
    std::optional<TransitionState> transitionFor(const View* view) const;

    void addLayerAnimation(View* view, const LayerAnimation& a, const std::string& key);
    void removeLayerAnimation(View* view, const std::string& key);
    const LayerAnimation* layerAnimation(const View* view, const std::string& key) const;
    std::vector<std::string> layerAnimationKeys(const View* view) const;
    void removeAll(View* view);
    bool isAnimating(const View* view) const;
    // Whether a block animation or a transition moves a view in a window now (a screen
    // sliding or fading, a view moving). Repeating animations and layer animations are left
    // out: some run for as long as their view shows (a spinner, a pulse), which would make
    // the screen never still.
    bool isAnimatingAnything() const;
    void viewDestroyed(View* view);

    // Marks the areas of animated views in `window` dirty for the current time.
    void markAnimatedAreas();
    // Finishes everything at once (tests that reuse the main loop between cases).
    void reset();

    static std::optional<AnimationValue> valueForKeyPath(const View::Presentation& p,
                                                         const std::string& keyPath);
    static void setValueForKeyPath(View::Presentation& p, const std::string& keyPath,
                                   const AnimationValue& v);
    // Progress 0…1 of a spring after `t` of `duration` seconds (may overshoot).
    static double springValue(double t, double duration, double damping, double velocity);

private:
    struct Group;
    struct Track {
        View* view;
        int property;
        AnimationValue from, to;
        std::vector<std::tuple<double, double, AnimationValue, AnimationValue>>
            keyframes; // start, span, from, to
        Group* group;
    };
    struct Group {
        int id;
        Spec spec;
        double start = 0; // run-loop time when the delay is over
        std::function<void(bool)> completion;
        std::vector<std::shared_ptr<Track>> tracks;
        std::vector<View*> blocking;
        bool finished = true;
        bool done = false;
        int ticket = 0;
        std::shared_ptr<foundation::Timer> endTimer;
        // transitions
        std::weak_ptr<View> transitionView;
        graphics::ImagePtr before;
    };
    struct Capture {
        Spec spec;
        std::map<std::pair<View*, int>, AnimationValue> from; // value before the block
        std::vector<std::pair<View*, int>> order;
        std::vector<std::weak_ptr<View>> views;
        // keyframe segments gathered per (view, property)
        std::map<std::pair<View*, int>,
                 std::vector<std::tuple<double, double, AnimationValue, AnimationValue>>>
            frames;
        bool inKeyframe = false;
        std::map<std::pair<View*, int>, AnimationValue> frameFrom;
    };
    struct LayerEntry {
        std::string key;
        LayerAnimation animation;
        double begin; // run-loop time of local time 0
        std::shared_ptr<foundation::Timer> endTimer;
        int ticket = 0;
    };

    AnimationEngine() = default;
    static AnimationValue modelValue(const View* v, int property);
    double progress(const Group& g, double now) const;
    AnimationValue trackValue(const Track& t, double now) const;
    void finishGroup(int id, bool finished);
    void removeTrack(View* view, int property, bool markUnfinished);
    void dropGroupIfEmpty(Group* g);
    void ensureTicking();
    void tick();
    void endLayerAnimation(View* view, const std::string& key, bool finished);

    bool m_enabled = true;
    int m_withoutAnimation = 0;
    std::vector<Capture> m_captures;
    std::map<int, std::unique_ptr<Group>> m_groups;
    int m_nextGroup = 1;
    std::unordered_map<const View*, std::vector<std::shared_ptr<Track>>> m_tracks;
    std::unordered_map<const View*, std::vector<LayerEntry>> m_layer;
    std::unordered_map<const View*, int> m_transitions; // view → group id
    std::unordered_map<const View*, graphics::Rect> m_lastRects;
    std::shared_ptr<foundation::Timer> m_ticker;
};

} // namespace platform::ui
