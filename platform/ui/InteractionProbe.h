#pragma once
// A touch sent through the real event path (hit testing, gesture arbitration, control
// tracking, cancellation) whose final effects are withheld: while a probe runs, controls
// record the events they would send instead of calling their actions (and do not toggle,
// take the keyboard or end their tracking), gesture recognisers record that they would
// fire instead of firing, and collection and table views record the item they would
// select. So a screen can be asked "does this control answer a finger?" for every control
// without changing it. Main thread only; one probe at a time.

#include <vector>

namespace platform::ui {

class View;
class GestureRecognizer;

class InteractionProbe {
public:
    struct Record {
        std::vector<const View*> controlsSent; // a control that sent an event some target listens to
        std::vector<const View*>
            controlsTracked; // a control that kept the touch to its end (slider, switch, text input)
        std::vector<const View*> gestureViews;  // the view of each recogniser that would have fired
        std::vector<const View*> selectedItems; // cells a collection or table view would select
    };

    // Starts withholding effects; `end` stops and returns what was recorded.
    static void begin();
    static Record end();
    static bool active();

    static void noteControlEvent(const View* control);
    static void noteControlTracked(const View* control);
    static void noteGesture(const View* view);
    static void noteSelection(const View* cell);
};

} // namespace platform::ui
