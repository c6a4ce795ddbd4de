/*
 * Stamps the phases of one request with wall-clock seconds; each progress call moves the finish
 * time, while the start time is written once.
 */
#include "serverprocessing/ModelLogger.h"

#include "platform/foundation/WallClock.h"

namespace tintora {

namespace {
double modelLoggerNow() {
    return platform::foundation::WallClock::now().secondsSince1970;
}
} // namespace

ModelLogger::ModelLogger(const platform::graphics::ImagePtr& image) {
    timeStart = modelLoggerNow();
    // Cut to whole seconds, so records made within the same second share an id.
    id = static_cast<long>(timeStart);
    if (image) imageSize = image->size();
}

void ModelLogger::uploadProgressed() {
    status = "uploading";
    const double now = modelLoggerNow();
    // Negative means not started yet, so later calls leave the start alone.
    if (timeUploadStart < 0) timeUploadStart = now;
    timeUploadFinished = now;
}

void ModelLogger::downloadProgressed() {
    status = "downloading";
    const double now = modelLoggerNow();
    if (timeDownloadStart < 0) timeDownloadStart = now;
    timeDownloadFinished = now;
}

} // namespace tintora
