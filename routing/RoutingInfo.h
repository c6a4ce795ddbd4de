#pragma once
// The keyed record passed between routers and from screens to routers. It is a plain
// keyed container (`valueForKey` / `setValue`); the helpers below read its keys with the
// kinds the routers expect.
//
// Keys: "TYPE" (a NewProjectType name), "media" (the picked or cropped image, or a picked
// library item), "replaceNumber" (how many screens at the top of the root stack the pushed
// editor replaces), "index" (read by the collage router).

#include "platform/graphics/Image.h"
#include "vrnkit/VRObject.h"

#include <memory>
#include <optional>
#include <string>

namespace tintora {

class RoutingInfo;
using RoutingInfoPtr = std::shared_ptr<RoutingInfo>;

class RoutingInfo : public vrnkit::VRObject {
public:
    static constexpr const char* kType = "TYPE";
    static constexpr const char* kMedia = "media";
    static constexpr const char* kReplaceNumber = "replaceNumber";
    static constexpr const char* kIndex = "index";

    static RoutingInfoPtr create() { return std::make_shared<RoutingInfo>(); }
    static RoutingInfoPtr initWithInfo(const vrnkit::Dictionary& info);
    // {"media": image}
    static RoutingInfoPtr withMedia(const platform::graphics::ImagePtr& image);

    std::string className() const override { return "RoutingInfo"; }

    void setMediaImage(const platform::graphics::ImagePtr& image);

    // Readers that accept any record (a null one has no keys).
    // "TYPE" when it is a non-empty string.
    static std::optional<std::string> typeOf(const vrnkit::VRObjectPtr& info);
    // "media" when it holds an image; null otherwise (absent, a library item, a string...).
    static platform::graphics::ImagePtr mediaImageOf(const vrnkit::VRObjectPtr& info);
    // "replaceNumber" when present and numeric.
    static std::optional<long> replaceNumberOf(const vrnkit::VRObjectPtr& info);
    // "replaceNumber", or `fallback` when absent (a numeric string counts).
    static long replaceNumberOr(const vrnkit::VRObjectPtr& info, long fallback);
    // "replaceNumber" when it holds a number, else `fallback` (the effect editors' reading).
    static long numericReplaceNumberOr(const vrnkit::VRObjectPtr& info, long fallback);
};

} // namespace tintora
