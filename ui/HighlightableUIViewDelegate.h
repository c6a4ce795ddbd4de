#pragma once
// Told when a highlightable view was tapped (touched and lifted without moving).

namespace tintora {

class HighlightableUIVIew;

class HighlightableUIViewDelegate {
public:
    virtual ~HighlightableUIViewDelegate() = default;
    virtual void highlightableViewDidTap(HighlightableUIVIew& view) { (void)view; }
};

} // namespace tintora
