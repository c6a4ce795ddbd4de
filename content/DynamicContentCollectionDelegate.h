#pragma once
// What the home content strip tells its container.

namespace tintora {

class DynamicContentCollectionDelegate {
public:
    virtual ~DynamicContentCollectionDelegate() = default;
    // The strip had cards and has none left.
    virtual void contentDidEmpty() = 0;
};

} // namespace tintora
