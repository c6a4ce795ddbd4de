#pragma once
// What the vignette and lens-blur tools share: a circle handle on the canvas over the photo
// (tap selects it, pan moves it within the photo, pinch sizes it within each tool's limits),
// the editor's parameters they change and the chain they apply them to. Each tool says what
// a moved or resized circle changes (circleChanged) and how far a pinch may go.

#include "photoeditor/CircleToolGeometry.h"
#include "photoeditor/PEAllEditManager.h"
#include "photoeditor/PECircleView.h"
#include "photoeditor/TabBarManagerDelegate.h"

#include "platform/ui/View.h"

#include <memory>

namespace tintora {

class CircleToolManager {
public:
    virtual ~CircleToolManager();
    void setPEAllEditManager(PEAllEditManager* manager, PhotoEditParams* params) {
        m_manager = manager;
        m_params = params;
    }
    std::shared_ptr<PECircleView> circleView() const { return m_circle; }
    platform::ui::Rect circleDefaultFrame() const { return m_defaultFrame; }
    // Centres the circle on the photo.
    void setCircleViewCenterInContainerView();
    // Gestures (the recognisers call these; tests may too).
    void tapHandler();
    void panHandler(platform::ui::GestureState state, platform::ui::Point translation);
    void pinchHandler(platform::ui::GestureState state, double scale);

protected:
    // Puts `circle` (its default frame given) on the canvas, hidden, centred on the photo,
    // and installs the gestures.
    void placeCircle(std::shared_ptr<PECircleView> circle, const char* identifier);
    void showCircle(bool shown) { m_gestures.showCircle(m_circle, shown); }
    // The side a pinch asks for from its start `side`, and the one the tool allows.
    virtual double pinchedSide(double side) const = 0;
    // The circle was moved or resized: the tool's records and parameters follow it.
    virtual void circleChanged() = 0;
    // Runs the chain with the editor's parameters.
    void applyEdits();
    platform::ui::View* canvas() const;
    platform::ui::View* gpu() const;

    PEAllEditManager* m_manager = nullptr;
    PhotoEditParams* m_params = nullptr;
    TabBarManagerDelegate* m_delegate = nullptr;
    std::shared_ptr<PECircleView> m_circle;
    platform::ui::Rect m_defaultFrame;

private:
    circletool::CanvasGestures m_gestures;
    platform::ui::Point m_first;
    platform::ui::Rect m_pinchStartFrame;
};

} // namespace tintora
