// Collage shape and grid templates: the bundled property lists and those of downloaded
// layout packs, checked before any of their numbers reach the layout code.

#include "fuzz/FuzzQuietLog.h"
#include "fuzz/FuzzTarget.h"

#include "collage/CollageTemplateValidator.h"
#include "collage/ParseCollageTemplates.h"
#include "platform/foundation/Sandbox.h"

#include <cmath>

using tintora::CollageTemplateValidator;

TINTORA_FUZZ_TARGET(collage_templates) {
    fuzzing::quietLog();
    auto file = fuzzing::scratchFolder() / "layouts.plist";
    platform::foundation::Sandbox::writeFileAtomically(
        file, std::string_view(reinterpret_cast<const char*>(data), size));
    std::string reason;
    auto root = CollageTemplateValidator::readDictionaryFile(file, &reason);
    fuzzing::require(root.has_value() || !reason.empty(), "an unreadable template file says why");
    if (!root) return 0;
    CollageTemplateValidator::validateGridFile(*root, &reason);
    if (!CollageTemplateValidator::validateShapeFile(*root, &reason)) return 0;
    auto shapes = tintora::ParseCollageTemplates::readShapes(*root, "fuzz");
    fuzzing::require(shapes.size() <= CollageTemplateValidator::kMaxShapes,
                     "a checked file stays within its limits");
    return 0;
}
