#include "platform/ml/MlModule.h"
#include "platform/ml/opencv/OpenCvParts.h"

#include <opencv2/imgproc.hpp>

namespace {

// OpenCV builds its Lab conversion tables at the first conversion, without a lock; the salient
// detector converts on several threads at once, and threads racing there each build a set and
// all but one are lost. Built here, once, on the thread loading the module, before any can race.
void buildColourTables() {
    cv::Mat pixel(1, 1, CV_32FC3, cv::Scalar(0.5, 0.5, 0.5)), lab;
    cv::cvtColor(pixel, lab, cv::COLOR_BGR2Lab);
}

} // namespace

extern "C" const platform::ml::MlModuleFunctions* tintora_ml_opencv_module(std::uint32_t version) {
    namespace impl = platform::ml::opencv;
    static const bool tablesBuilt = (buildColourTables(), true);
    (void)tablesBuilt;
    static const platform::ml::MlModuleFunctions functions{
        .version = platform::ml::MlModuleFunctions::kVersion,
        .resizeMask = impl::resizeMask,
        .maskFromImage = impl::maskFromImage,
        .loadCascade = impl::loadCascade,
        .detectFaces = impl::detectFaces,
        .loadNetwork = impl::loadNetwork,
        .runNetwork = impl::runNetwork,
        .forwardAgain = impl::forwardAgain,
        .loadModel = impl::loadModel,
        .predictAtModelSize = impl::predictAtModelSize,
        .modelRunner = impl::modelRunner,
        .forwardModelAgain = impl::forwardModelAgain,
        .detectSubject = impl::detectSubject,
        .cutObject = impl::cutObject,
        .fitMapToPhoto = impl::fitMapToPhoto,
        .trimToObject = impl::trimToObject,
        .boundByMap = impl::boundByMap,
        .loadObjectNetwork = impl::loadObjectNetwork,
        .detectObjects = impl::detectObjects,
        .forwardObjectsAgain = impl::forwardObjectsAgain,
        .locatePerson = impl::locatePerson,
        .confirmFace = impl::confirmFace,
        .drawPerson = impl::drawPerson,
    };
    return version == platform::ml::MlModuleFunctions::kVersion ? &functions : nullptr;
}
