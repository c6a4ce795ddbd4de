#pragma once

#include <string>

namespace tintora {

// The text-to-image screen, told the style the user chose (by name).
class StyleCVDelegate {
public:
    virtual ~StyleCVDelegate() = default;
    virtual void didSelectStyle(const std::string& style) = 0;
};

} // namespace tintora
