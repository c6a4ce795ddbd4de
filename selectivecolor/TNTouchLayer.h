#pragma once
// The selective-colour editor's touch layer: one finger on the drawing area paints a stroke,
// a second finger never paints, two fingers (one in pan mode) zoom and pan the canvas within
// fixed limits, and the brush circle and the loupe (TNLoupe) follow the stroke.
//
// The editor owns the layer, its views (`TNEditingOutlets`) and its state (`TNEditingState`);
// the layer calls the editor back through `Hooks`.

#include "selectivecolor/TNEditingOutlets.h"
#include "selectivecolor/TNEditingState.h"

#include "platform/ui/Event.h"
#include "platform/ui/GestureRecognizerDelegate.h"
#include "platform/ui/Touch.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <set>

namespace tintora {

class TNTouchLayer : public std::enable_shared_from_this<TNTouchLayer> {
public:
    struct Hooks {
        // Closes the brush panel (a touch on the drawing area while it is open does only that).
        std::function<void()> hideBrushPanel;
        // A stroke ended: the undo and redo buttons follow the canvas's stacks.
        std::function<void()> strokeEnded;
        std::function<bool()> isPad;
    };

    TNTouchLayer(std::weak_ptr<TNEditingOutlets> outlets, std::weak_ptr<TNEditingState> state,
                 std::weak_ptr<platform::ui::View> root, Hooks hooks)
        : m_outlets(std::move(outlets)), m_state(std::move(state)), m_root(std::move(root)),
          m_hooks(std::move(hooks)) {}

    // Pinch and two-finger pan on `root`; `delegate` lets them recognise together.
    void setGesture(const platform::ui::ViewPtr& root,
                    const std::shared_ptr<platform::ui::GestureRecognizerDelegate>& delegate);
    void scalePiece(platform::ui::PinchGestureRecognizer& g);
    void detectPan(platform::ui::PanGestureRecognizer& g);
    void adjustAnchorPointForGestureRecognizer(platform::ui::GestureRecognizer& g);

    void touchesBegan(const std::set<platform::ui::Touch*>& touches, const platform::ui::Event* event);
    void touchesMoved(const std::set<platform::ui::Touch*>& touches, const platform::ui::Event* event);
    void touchesEnded();
    void touchesCancelled();
    void setUserInterActionNo();

    void createBrushLabel();
    void initializeMagnifyingView();
    void addMagnifyingGlassAtPoint(platform::graphics::Point p);
    void magnifyingGlassPositionChanged(platform::graphics::Point p);
    void removeMagnifyingGlass();
    // The canvas's on-screen scale (its layer's "transform.scale").
    double canvasLayerScale() const;
    static double layerScaleOf(const TNCanvasViewGL* canvas);

private:
    std::weak_ptr<TNEditingOutlets> m_outlets;
    std::weak_ptr<TNEditingState> m_state;
    std::weak_ptr<platform::ui::View> m_root;
    Hooks m_hooks;
};

} // namespace tintora
