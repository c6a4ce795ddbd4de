/*
 * Turns a file path into a parsed root dictionary, then walks that tree and stops at the first
 * broken rule. readDictionaryFile does the file side, and validateShapeFile and validateGridFile
 * each judge a root that is already parsed. The helpers pass a `where` text down, such as "shape-3
 * cell 2", so that a failure deep inside the tree can still be located. A failure travels up as
 * false or nullopt with its text in `reason`, which callers may leave null. Nothing is stored
 * between calls.
 */
#include "collage/CollageTemplateValidator.h"

#include "platform/foundation/PropertyList.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace tintora {

using platform::foundation::Array;
using platform::foundation::Dictionary;
using platform::foundation::Value;

namespace {

// Returns false so that a check can record its message and leave in one statement.
bool templateFail(std::string* reason, const std::string& why) {
    if (reason) *reason = why;
    return false;
}

// Both bounds are allowed values: with 0 and 10, the text "10" passes and "10.5" fails.
bool checkNumberKey(const Value& dict, const char* key, double lo, double hi, const std::string& where,
                    std::string* reason) {
    if (!dict.contains(key)) return true; // a missing value reads as 0
    auto v = CollageTemplateValidator::coordinate(dict[key]);
    if (!v) return templateFail(reason, where + ": \"" + key + "\" is not a number");
    // strtod also accepts "nan" and "inf". The finite test is needed because both comparisons are
    // false for NaN, which would otherwise pass as in range.
    if (!std::isfinite(*v) || *v < lo || *v > hi)
        return templateFail(reason, where + ": \"" + key + "\" is out of range");
    return true;
}

bool checkPoint(const Value& p, const std::string& where, std::string* reason) {
    if (!p.isDictionary()) return templateFail(reason, where + ": a point is not a dictionary");
    return checkNumberKey(p, "x", CollageTemplateValidator::kMinCoordinate,
                          CollageTemplateValidator::kMaxCoordinate, where, reason) &&
           checkNumberKey(p, "y", CollageTemplateValidator::kMinCoordinate,
                          CollageTemplateValidator::kMaxCoordinate, where, reason);
}

// A side may be as long as the whole coordinate range, 200 − (−100) = 300, but not negative. Each
// value is checked on its own.
bool checkRect(const Value& r, const std::string& where, std::string* reason) {
    if (!r.isDictionary()) return templateFail(reason, where + ": a rectangle is not a dictionary");
    const double lo = CollageTemplateValidator::kMinCoordinate, hi = CollageTemplateValidator::kMaxCoordinate;
    return checkNumberKey(r, "x", lo, hi, where, reason) && checkNumberKey(r, "y", lo, hi, where, reason) &&
           checkNumberKey(r, "width", 0, hi - lo, where, reason) &&
           checkNumberKey(r, "height", 0, hi - lo, where, reason);
}

bool checkElement(const Value& e, const std::string& where, std::string* reason) {
    if (!e.isDictionary()) return templateFail(reason, where + ": an outline element is not a dictionary");
    struct Kind {
        const char* key;
        std::size_t points;
    };
    // The order matters: the first key present decides the kind, so an element holding both
    // "lineinfo" and "curveinfo" is judged as a line alone.
    static const Kind kinds[] = {{"lineinfo", 2}, {"curveinfo", 4}, {"quadcurveinfo", 3}};
    for (const auto& k : kinds) {
        if (!e.contains(k.key)) continue;
        const Array* pts = e[k.key].asArray();
        // The count must match exactly; a "quadcurveinfo" with 4 points fails just as one with 2
        // does.
        if (!pts || pts->size() != k.points)
            return templateFail(reason,
                                where + ": \"" + k.key + "\" needs " + std::to_string(k.points) + " points");
        for (const auto& p : *pts)
            if (!checkPoint(p, where, reason)) return false;
        return true;
    }
    // Reached only when none of the three point kinds is present.
    if (e.contains("arcinfo")) {
        // The 16 in the message below is typed by hand, like the limits in the other messages, so
        // changing a constant in the header means changing its text too.
        const Array* rects = e["arcinfo"].asArray();
        if (!rects || rects->empty() || rects->size() > CollageTemplateValidator::kMaxOvalRects)
            return templateFail(reason, where + ": \"arcinfo\" needs 1 to 16 rectangles");
        for (const auto& r : *rects)
            if (!checkRect(r, where, reason)) return false;
    }
    return true; // no known key: an element that draws nothing
}

// All three keys are optional. The alignment only has to be a text here; its wording is not
// compared with any list.
bool checkPadding(const Value& pad, const std::string& where, std::string* reason) {
    if (!pad.isDictionary()) return templateFail(reason, where + ": \"PaddingInfo\" is not a dictionary");
    if (!checkNumberKey(pad, "scaleFactorX", 0, 10, where, reason) ||
        !checkNumberKey(pad, "scaleFactorY", 0, 10, where, reason))
        return false;
    if (pad.contains("cellAlignment") && !pad["cellAlignment"].isString())
        return templateFail(reason, where + ": \"cellAlignment\" is not a text");
    return true;
}

} // namespace

// A text must be a number from end to end: "12.5" gives 12.5, while "12.5%" stops at the percent
// sign and gives nullopt.
std::optional<double> CollageTemplateValidator::coordinate(const Value& v) {
    if (v.isInteger() || v.isReal()) return v.toDouble();
    if (const std::string* s = v.asString()) {
        // strtod converts nothing in an empty text and leaves `end` at its start, which is also
        // its end, so without this test it would read as 0.
        if (s->empty()) return std::nullopt;
        // strtod reports overflow through errno but does not clear it on success; an old error
        // left there would reject a good number.
        errno = 0;
        char* end = nullptr;
        double d = std::strtod(s->c_str(), &end);
        // Comparing with size() also refuses a text with a null character inside, since strtod
        // stops at it before the real end.
        if (errno != 0 || end != s->c_str() + s->size()) return std::nullopt;
        return d;
    }
    return std::nullopt;
}

std::optional<Value> CollageTemplateValidator::readDictionaryFile(const std::filesystem::path& path,
                                                                  std::string* reason) {
    std::error_code ec;
    // symlink_status does not follow links, so a symbolic link is refused even when it points to a
    // regular file.
    auto status = std::filesystem::symlink_status(path, ec);
    if (ec || !std::filesystem::is_regular_file(status)) {
        if (reason) *reason = "not a regular file";
        return std::nullopt;
    }
    // The size is tested before parsing, so an oversized file is never handed to the property list
    // reader. Exactly 2097152 bytes still pass.
    auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        if (reason) *reason = "its size cannot be read";
        return std::nullopt;
    }
    if (size > kMaxFileBytes) {
        if (reason) *reason = "larger than 2 MB";
        return std::nullopt;
    }
    std::string error;
    auto value = platform::foundation::PropertyList::readFile(path, &error);
    if (!value) {
        if (reason) *reason = "not a readable property list (" + error + ")";
        return std::nullopt;
    }
    if (!value->isDictionary()) {
        if (reason) *reason = "its root is not a dictionary";
        return std::nullopt;
    }
    return value;
}

// Shapes are looked up as shape-1, shape-2 and so on, and the first missing number ends the walk.
// The keys must therefore be numbered without gaps to be covered.
bool CollageTemplateValidator::validateShapeFile(const Value& root, std::string* reason) {
    if (!root.isDictionary()) return templateFail(reason, "the root is not a dictionary");
    const Value& shapes = root["collage-shape-templates"];
    if (!shapes.isDictionary()) return templateFail(reason, "no \"collage-shape-templates\" dictionary");
    std::size_t elements = 0;
    std::size_t k = 1;
    for (;; ++k) {
        std::string key = "shape-" + std::to_string(k);
        if (!shapes.contains(key)) break;
        // Tested only once the key is known to exist, so 500 shapes pass and the presence of
        // shape-501 fails.
        if (k > kMaxShapes) return templateFail(reason, "more than 500 shapes");
        const Array* cells = shapes[key].asArray();
        if (!cells || cells->empty() || cells->size() > kMaxCellsPerShape)
            return templateFail(reason, key + ": a shape needs 1 to 9 cells");
        for (std::size_t c = 0; c < cells->size(); ++c) {
            std::string where = key + " cell " + std::to_string(c + 1);
            const Value& cell = (*cells)[c];
            if (!cell.isDictionary()) return templateFail(reason, where + ": not a dictionary");
            const Array* outline = cell["cellinfo"].asArray();
            if (!outline || outline->empty() || outline->size() > kMaxElementsPerCell)
                return templateFail(reason, where + ": \"cellinfo\" needs 1 to 64 elements");
            // Counted over the whole file because the other caps alone would allow 500 × 9 × 64 =
            // 288000 elements. The sum is tested before the outline's elements are walked.
            elements += outline->size();
            if (elements > kMaxElementsPerFile)
                return templateFail(reason, "more than 20000 outline elements");
            for (const auto& e : *outline)
                if (!checkElement(e, where, reason)) return false;
            if (cell.contains("PaddingInfo") && !checkPadding(cell["PaddingInfo"], where, reason))
                return false;
        }
    }
    // k is still 1 only when the very first lookup found nothing.
    if (k == 1) return templateFail(reason, "no shapes (\"shape-1\" is missing)");
    return true;
}

bool CollageTemplateValidator::validateGridFile(const Value& root, std::string* reason) {
    if (!root.isDictionary()) return templateFail(reason, "the root is not a dictionary");
    const Value& groups = root["collage-layout-templates"];
    if (!groups.isDictionary()) return templateFail(reason, "no \"collage-layout-templates\" dictionary");
    // Groups are numbered without gaps like shapes, but here a missing first group is no error: an
    // empty dictionary passes.
    for (std::size_t n = 1;; ++n) {
        std::string key = "layouts-for-cells-" + std::to_string(n);
        if (!groups.contains(key)) break;
        const Array* layouts = groups[key].asArray();
        if (!layouts) return templateFail(reason, key + ": not a list");
        // Groups from 10 up need only be lists; their layouts are not looked into.
        if (n > kMaxCellsPerShape) continue; // read but never stored
        for (const auto& layout : *layouts) {
            const Array* cells = layout["cells"].asArray();
            if (!cells || cells->empty() || cells->size() > kMaxCellsPerShape)
                return templateFail(reason, key + ": a layout needs 1 to 9 cells");
            for (const auto& cell : *cells) {
                if (!cell.isDictionary()) return templateFail(reason, key + ": a cell is not a dictionary");
                // Grid values have a narrower range than shape points: 0 to 100 for each, with a
                // missing one again counting as 0.
                if (!checkNumberKey(cell, "x", 0, 100, key, reason) ||
                    !checkNumberKey(cell, "y", 0, 100, key, reason) ||
                    !checkNumberKey(cell, "width", 0, 100, key, reason) ||
                    !checkNumberKey(cell, "height", 0, 100, key, reason))
                    return false;
            }
        }
    }
    return true;
}

} // namespace tintora
