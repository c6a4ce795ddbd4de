/*
 * Fills one table with this module's OpenCV-backed functions and hands out its address through a
 * single C-linkage entry point, so that a loader has just one unmangled name to look up.
 */
#include "platform/ml/MlModule.h"
#include "platform/ml/opencv/OpenCvParts.h"

extern "C" const platform::ml::MlModuleFunctions* tintora_ml_opencv_module(std::uint32_t version) {
    namespace impl = platform::ml::opencv;
    // Static, so the address handed out stays valid after the call returns. The designated
    // initialisers must keep the order in which the struct declares its fields.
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
    // A caller that asks for another version gets null rather than a table it might read with the
    // wrong layout.
    return version == platform::ml::MlModuleFunctions::kVersion ? &functions : nullptr;
}
