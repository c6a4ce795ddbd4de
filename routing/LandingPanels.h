#pragma once
// A panel of the home screen's landing list. Panels are views; each knows its height as a
// ratio of the list's width and re-applies what depends on its size once placed.

namespace tintora {

class LandingPanels {
public:
    virtual ~LandingPanels() = default;
    // The panel's height divided by its width.
    virtual double aspectRatioOfThisView() const = 0;
    // Called each time the panel has been placed in a cell and sized.
    virtual void updatePanelLayout() {}
};

} // namespace tintora
