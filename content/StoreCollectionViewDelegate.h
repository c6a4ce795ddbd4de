#pragma once
// What the catalogue list asks of its screen, what a section row asks of the list, and
// what an item cell asks of its grid. Each is held weakly by the view that calls it.

#include "vrnkit/VRObject.h"

namespace tintora {

// The list's delegate (the catalogue screen).
class StoreCollectionViewDelegate {
public:
    virtual ~StoreCollectionViewDelegate() = default;
    virtual void showDetailForItem(const vrnkit::VRObjectPtr& item) { (void)item; }
    virtual void getItem(const vrnkit::VRObjectPtr& item) { (void)item; }
    // Whether the list may ask for the top bar (showTopBar is sent only then).
    virtual bool answersShowTopBar() const { return false; }
    virtual void showTopBar(bool show) { (void)show; }
};

// A section row's delegate (the list), also the delegate a grid or strip reports to.
class StoreItemCollectionDelegate {
public:
    virtual ~StoreItemCollectionDelegate() = default;
    virtual void showDetailForItem(const vrnkit::VRObjectPtr& item) { (void)item; }
    virtual void getItem(const vrnkit::VRObjectPtr& item) { (void)item; }
    virtual bool answersContentDidEmpty() const { return false; }
    virtual void contentDidEmpty() {}
};

// An item cell's delegate (its grid or strip).
class StoreCellItemDelegate {
public:
    virtual ~StoreCellItemDelegate() = default;
    virtual void getNowPressedForItem(const vrnkit::VRObjectPtr& item) = 0;
};

} // namespace tintora
