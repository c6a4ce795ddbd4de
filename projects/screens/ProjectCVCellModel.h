#pragma once
// One saved project as the gallery strip shows it: the thumbnail path, the project image
// path, the kind, and the images the cell shows. The host builds one per project, without
// its thumbnail: the strip decodes that when the cell comes on screen.

#include "content/AsynchImage.h"
#include "platform/graphics/Image.h"

#include <memory>
#include <string>

namespace tintora {

class ProjectCVCellModel {
public:
    using ImagePtr = platform::graphics::ImagePtr;
    static std::shared_ptr<ProjectCVCellModel> create() { return std::make_shared<ProjectCVCellModel>(); }

    ImagePtr cellBackupImage; // a new project's first image, at cell size; the strip does not show it
    ImagePtr cellThumbImage;  // set when the host hands in a newer thumbnail; shown before the saved one
    std::string cellImagePath;
    std::string originalImagePath;
    std::string strCaption;
    std::string strUserFullName;
    unsigned long projectType = 0;

    // Made on first read for `cellImagePath`, then kept.
    std::shared_ptr<AsynchImage> thumbLoader();

private:
    std::shared_ptr<AsynchImage> m_thumbLoader;
};

using ProjectCVCellModelPtr = std::shared_ptr<ProjectCVCellModel>;

} // namespace tintora
