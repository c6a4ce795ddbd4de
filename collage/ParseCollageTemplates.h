#pragma once
// Reads collage templates: the packaged grid layouts into the grid store, the packaged
// shape layouts and the four packaged "creative%i" lists into the shape store, and the
// shape dictionary of one layout-pack list on request. A reader is made for each job;
// the stores are the shared ones.

#include "collage/ShapeInfo.h"

#include "platform/foundation/Value.h"

#include <string>
#include <vector>

namespace tintora {

class ParseCollageTemplates {
public:
    // Reads the grid file once per run (also when the file is missing).
    void parseCollageLayoutTemplates();
    // The packaged shape list replaces the store's list; the "creative%i" lists follow.
    void parseCollageShapeTemplates();
    void parseLocalCollageShapeTemplatesPreviouslyOnServer();
    // Appends the shapes of one shape dictionary and sorts the store. `source` names where
    // the dictionary came from; each shape's identity is `source` + "/shape-K".
    void parseDownloadedCollageShapeTemplates(const platform::foundation::Value& root,
                                              const std::string& source);

    // The shapes of a shape dictionary, in file order (no store involved).
    static std::vector<ShapeInfoPtr> readShapes(const platform::foundation::Value& root,
                                                const std::string& source);
    // Forgets that the grid file was read.
    static void resetForTesting();

private:
    static platform::foundation::Value loadPackaged(const std::string& name, bool grid);
};

} // namespace tintora
