/*
 * Callback that carries the index of a chosen ratio; the default body ignores it.
 */
#pragma once

#include <cstdint>

namespace tintora {

class VRNRatioButtonCollectionViewDelegate {
public:
    virtual ~VRNRatioButtonCollectionViewDelegate() = default;
    virtual void selectedRatioButtonNo(std::int64_t index) { (void)index; }
};

} // namespace tintora
