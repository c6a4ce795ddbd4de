#pragma once
// A drawer with no pipeline and no draw operation: the split-colour canvas keeps one.

namespace tintora {

class BlendingMetalDrawer {
public:
    BlendingMetalDrawer() = default;
};

} // namespace tintora
