#pragma once
// Checks a collage template property list before anything of it is used. Layout packs
// come from outside, so a pack's lists are read with a size cap and must be a dictionary
// of shapes of the documented form: 1 to 9 cells per shape, the right number of points
// for each element kind, finite coordinates within −100 … 200 percent, and caps on the
// number of shapes and elements. The packaged files go through the same checks.

#include "platform/foundation/Value.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace tintora {

class CollageTemplateValidator {
public:
    static constexpr std::uintmax_t kMaxFileBytes = 2u * 1024 * 1024;
    static constexpr std::size_t kMaxShapes = 500;
    static constexpr std::size_t kMaxCellsPerShape = 9;
    static constexpr std::size_t kMaxElementsPerCell = 64;
    static constexpr std::size_t kMaxElementsPerFile = 20000;
    static constexpr std::size_t kMaxOvalRects = 16;
    static constexpr double kMinCoordinate = -100;
    static constexpr double kMaxCoordinate = 200;

    // The root dictionary of a property list file of at most kMaxFileBytes, or nullopt
    // with the reason.
    static std::optional<platform::foundation::Value> readDictionaryFile(const std::filesystem::path& path,
                                                                         std::string* reason);
    // A shape template dictionary ("collage-shape-templates" of "shape-K" lists).
    static bool validateShapeFile(const platform::foundation::Value& root, std::string* reason);
    // A grid template dictionary ("collage-layout-templates" of "layouts-for-cells-N" lists).
    static bool validateGridFile(const platform::foundation::Value& root, std::string* reason);
    // A coordinate as the reader takes it: a number or a text holding a number.
    static std::optional<double> coordinate(const platform::foundation::Value& v);
};

} // namespace tintora
