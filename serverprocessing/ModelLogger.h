#pragma once
// The in-memory timing record of one colourisation request: its phases and when the upload
// and the download of the answer started and last moved (seconds since 1970). Nothing
// reads it back; it is there for a debugger.

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

#include <memory>
#include <string>

namespace tintora {

class ModelLogger {
public:
    explicit ModelLogger(const platform::graphics::ImagePtr& image);

    std::string status;
    long id = 0;
    double timeStart = 0;
    double timeUploadStart = -1;
    double timeUploadFinished = -1;
    double timeDownloadStart = -1;
    double timeDownloadFinished = -1;
    platform::graphics::Size imageSize;

    void uploadProgressed();
    void downloadProgressed();
};

using ModelLoggerPtr = std::shared_ptr<ModelLogger>;

} // namespace tintora
