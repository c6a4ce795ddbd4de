#pragma once
// The progress overlay: covers a view (or the window) with a dimmed background and a
// centred bezel holding a spinner, a progress ring or bar, or a custom view, above a text
// and a detail text. While shown it takes every touch that lands on it, so the view below
// cannot be used. Hiding may be delayed on the run loop clock; the overlay removes itself
// from its superview when hidden (unless told not to).
//
// Besides the overlay a caller adds itself, a single status overlay can be shown on the
// key window with a class-level call (`showStatus`, `dismissStatus`).

#include "platform/foundation/RunLoop.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>

namespace platform::ui {

enum class ProgressHUDMode {
    Indeterminate,
    Determinate,
    DeterminateHorizontalBar,
    AnnularDeterminate,
    CustomView,
    Text
};

class ProgressHUD : public View {
public:
    explicit ProgressHUD(const Rect& frame = {});
    ~ProgressHUD() override;
    // An overlay sized to `view`'s bounds (not added yet).
    static std::shared_ptr<ProgressHUD> create(View* view);
    // The convenience look every blocking overlay of the app shares: indeterminate, a
    // light dimming of the background, a dark bezel, white content and the given text.
    static std::shared_ptr<ProgressHUD> create(View* view, const std::string& text);
    // Makes an overlay, adds it to `view` and shows it.
    static std::shared_ptr<ProgressHUD> showHUDAddedTo(View* view, bool animated);
    // Hides the topmost overlay of `view`; false when there is none.
    static bool hideHUDForView(View* view, bool animated);
    static std::shared_ptr<ProgressHUD> HUDForView(View* view);
    std::string className() const override { return "ProgressHUD"; }
    void didCreate() override;

    ProgressHUDMode mode() const { return m_mode; }
    void setMode(ProgressHUDMode m);
    std::shared_ptr<Label> label() const { return m_label; }
    std::shared_ptr<Label> detailsLabel() const { return m_detailsLabel; }
    double progress() const { return m_progress; }
    void setProgress(double p); // clamped to 0…1
    ViewPtr customView() const { return m_customView; }
    void setCustomView(const ViewPtr& v);
    // Colours of the dimming layer, the bezel and the content (text, spinner, ring).
    ViewPtr backgroundView() const { return m_backgroundView; }
    ViewPtr bezelView() const { return m_bezel; }
    void setContentColor(const Color& c);
    Color contentColor() const { return m_contentColor; }
    bool removeFromSuperViewOnHide = true;
    std::function<void()> completionBlock;

    void showAnimated(bool animated);
    void hideAnimated(bool animated);
    void hideAnimated(bool animated, double afterDelay);
    bool isShown() const { return m_shown; }
    static constexpr double kFadeDuration = 0.3;

    // ---- the status overlay on the key window
    static void showStatus(const std::string& status, bool allowUserInteraction = false);
    static void dismissStatus();
    static void setStatusCenter(Point center);
    static std::shared_ptr<ProgressHUD> statusHUD();

    std::string displayedText() const override;
    ViewPtr hitTest(Point p, const Event* event) override;
    void touchesBegan(const std::set<Touch*>&, const Event*) override {}
    void touchesMoved(const std::set<Touch*>&, const Event*) override {}
    void touchesEnded(const std::set<Touch*>&, const Event*) override {}
    void touchesCancelled(const std::set<Touch*>&, const Event*) override {}
    void layoutSubviews() override;

private:
    void done();
    void updateIndicator();
    ProgressHUDMode m_mode = ProgressHUDMode::Indeterminate;
    ViewPtr m_backgroundView, m_bezel, m_customView;
    std::shared_ptr<ActivityIndicatorView> m_spinner;
    ViewPtr m_progressIndicator;
    std::shared_ptr<Label> m_label, m_detailsLabel;
    Color m_contentColor = Color::white(0.2);
    double m_progress = 0;
    bool m_shown = false;
    bool m_passThrough = false; // the status overlay may let touches through
    std::shared_ptr<foundation::Timer> m_hideTimer;
    std::optional<Point> m_center;
};

} // namespace platform::ui
