#pragma once
// Told of taps, edits and removal of an item container. Every method is optional.

namespace tintora {

class ResizeableContainerView;

class ResizeableContainerViewDelegate {
public:
    virtual ~ResizeableContainerViewDelegate() = default;
    virtual void startEditingResizeableContainerView() {}
    virtual void endEditingResizeableContainerView() {}
    virtual void singleTapOnResizeableContainer(ResizeableContainerView& container) { (void)container; }
    virtual void doubleTapOnResizeableContainer(ResizeableContainerView& container) { (void)container; }
    virtual void removeResizeableContainer(ResizeableContainerView& container) { (void)container; }
    // A move, pinch, rotation or resize drag ended.
    virtual void updateAffinityOfResizeableContainerView(ResizeableContainerView& container) {
        (void)container;
    }
};

} // namespace tintora
