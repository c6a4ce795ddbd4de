#pragma once

namespace tintora {

// The text-to-image screen, told the output size the user chose.
class SizeCVDelegate {
public:
    virtual ~SizeCVDelegate() = default;
    virtual void didSelectSize(int width, int height) = 0;
};

} // namespace tintora
