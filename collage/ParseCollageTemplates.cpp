/*
 * Turns property lists into the app's grid and shape template objects. Packaged lists pass through
 * loadPackaged, which validates them and yields an empty value on failure; readShapes and
 * readElement then build shapes from cells, and cells from path elements. Grid layouts go to
 * CollageLayoutTemplates and are read once, while shapes go to CollageShapeTemplate, with the
 * packaged "creative" lists taking the same route as downloaded ones.
 */
#include "collage/ParseCollageTemplates.h"

#include "collage/CollageLayoutTemplates.h"
#include "collage/CollageShapeTemplate.h"
#include "collage/CollageTemplateValidator.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"

#include <atomic>

namespace tintora {

using platform::foundation::Array;
using platform::foundation::Value;
using platform::graphics::Point;
using platform::graphics::Rect;

namespace {

std::atomic<bool> g_gridTemplatesRead{false};

// A coordinate that is missing or that the validator does not accept becomes 0, so a point or
// rectangle always has a full set of numbers.
float templateNumber(const Value& dict, const char* key) {
    auto v = CollageTemplateValidator::coordinate(dict[key]);
    return v ? static_cast<float>(*v) : 0.0f;
}

Point templatePoint(const Value& p) {
    return {templateNumber(p, "x"), templateNumber(p, "y")};
}

Rect templateRect(const Value& r) {
    return Rect(templateNumber(r, "x"), templateNumber(r, "y"), templateNumber(r, "width"),
                templateNumber(r, "height"));
}

std::shared_ptr<SinglePath> readElement(const Value& e) {
    auto path = std::make_shared<SinglePath>();
    struct Kind {
        const char* key;
        std::uint32_t type;
        // The smallest number of points the element needs, end points included: 2 for a line, 4
        // for a cubic curve, 3 for a quadratic one.
        std::size_t points;
    };
    static const Kind kinds[] = {{"lineinfo", ShapePathTypeLine, 2},
                                 {"curveinfo", ShapePathTypeCurve, 4},
                                 {"quadcurveinfo", ShapePathTypeQuadCurve, 3}};
    // The first key found decides the element, in table order: one holding both "lineinfo" and
    // "arcinfo" is read as a line and its arcs are left out.
    for (const auto& k : kinds) {
        if (!e.contains(k.key)) continue;
        std::vector<Point> pts;
        if (const Array* list = e[k.key].asArray())
            for (const auto& p : *list)
                pts.push_back(templatePoint(p));
        // An element with too few points would be indexed past its end: it draws nothing.
        if (pts.size() >= k.points) path->addPointsForSinglePath(std::move(pts), k.type);
        return path;
    }
    if (e.contains("arcinfo")) {
        if (const Array* rects = e["arcinfo"].asArray())
            for (const auto& r : *rects)
                path->addArcsForSinglePath(templateRect(r), ShapePathTypeArc);
    }
    return path;
}

} // namespace

void ParseCollageTemplates::resetForTesting() {
    g_gridTemplatesRead = false;
}

Value ParseCollageTemplates::loadPackaged(const std::string& name, bool grid) {
    std::string path = platform::foundation::Bundle::main().pathForResource(name, "plist");
    // An absent resource gives an empty value without a log line; the warning below is for a list
    // that exists but cannot be read or fails its checks.
    if (path.empty()) return {};
    std::string reason;
    auto root = CollageTemplateValidator::readDictionaryFile(path, &reason);
    if (root && !(grid ? CollageTemplateValidator::validateGridFile(*root, &reason)
                       : CollageTemplateValidator::validateShapeFile(*root, &reason)))
        root.reset();
    if (!root) {
        platform::foundation::log::warning("ParseCollageTemplates: " + name + ".plist skipped: " + reason);
        return {};
    }
    return *root;
}

void ParseCollageTemplates::parseCollageLayoutTemplates() {
    // exchange sets the flag and reports its old value in one step, so two callers cannot both add
    // the grids. It is set before the file is read, so a failed load is not tried again until
    // resetForTesting.
    if (g_gridTemplatesRead.exchange(true)) return;
    Value root = loadPackaged("CollageLayoutTemplates", true);
    const Value& groups = root["collage-layout-templates"];
    auto store = CollageLayoutTemplates::shared();
    for (int n = 1;; ++n) {
        std::string key = "layouts-for-cells-" + std::to_string(n);
        // Keys are numbered without gaps from 1, and the first one missing ends the loop: with 1,
        // 2 and 4 present, 4 is not reached. A key whose value is not an array is only skipped.
        if (!groups.contains(key)) break;
        const Array* layouts = groups[key].asArray();
        if (!layouts) continue;
        for (const auto& layout : *layouts) {
            auto info = std::make_shared<LayoutInfo>();
            if (const Array* cells = layout["cells"].asArray())
                for (const auto& cell : *cells)
                    info->addFrameInfo(templateRect(cell));
            store->addLayout(info, n, -1);
        }
    }
}

std::vector<ShapeInfoPtr> ParseCollageTemplates::readShapes(const Value& root, const std::string& source) {
    std::vector<ShapeInfoPtr> out;
    const Value& shapes = root["collage-shape-templates"];
    for (int k = 1;; ++k) {
        std::string key = "shape-" + std::to_string(k);
        if (!shapes.contains(key)) break;
        auto shape = std::make_shared<ShapeInfo>();
        // Source and key together tell apart shapes with the same number from different lists, for
        // example "creative0/shape-1" and "creative1/shape-1". MainShapeView saves this text with
        // a layout.
        shape->strIdentity = source + "/" + key;
        std::vector<std::shared_ptr<CellInfo>> cells;
        if (const Array* list = shapes[key].asArray()) {
            for (const auto& cellValue : *list) {
                auto cell = std::make_shared<CellInfo>();
                // Left unset when the list has no padding entry, which makes
                // MainShapeView::paddingTriple turn to its built-in table.
                if (const auto* pad = cellValue["PaddingInfo"].asDictionary()) cell->dictPaddingInfo = *pad;
                std::vector<std::shared_ptr<SinglePath>> elements;
                if (const Array* outline = cellValue["cellinfo"].asArray())
                    for (const auto& e : *outline)
                        elements.push_back(readElement(e));
                cell->addPathsForCell(std::move(elements));
                cells.push_back(std::move(cell));
            }
        }
        shape->addCellsForShape(std::move(cells));
        // A shape whose value is not an array is still added, without cells, so shape-k stays at
        // position k - 1 of the result.
        out.push_back(std::move(shape));
    }
    return out;
}

void ParseCollageTemplates::parseCollageShapeTemplates() {
    Value root = loadPackaged("CollageShapeTemplates", false);
    CollageShapeTemplate::shared()->addShapesForCollageTemplate(readShapes(root, "CollageShapeTemplates"));
    parseLocalCollageShapeTemplatesPreviouslyOnServer();
}

// Reads creative0 to creative3 in that order; one that fails to load contributes no shapes and
// does not stop the others.
void ParseCollageTemplates::parseLocalCollageShapeTemplatesPreviouslyOnServer() {
    for (int i = 0; i <= 3; ++i) {
        std::string name = "creative" + std::to_string(i);
        parseDownloadedCollageShapeTemplates(loadPackaged(name, false), name);
    }
}

void ParseCollageTemplates::parseDownloadedCollageShapeTemplates(const Value& root,
                                                                 const std::string& source) {
    CollageShapeTemplate::shared()->addDownloadedShapesForCollageTemplate(readShapes(root, source));
}

} // namespace tintora
