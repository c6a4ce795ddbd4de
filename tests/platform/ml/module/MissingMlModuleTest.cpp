#include "platform/foundation/Log.h"
#include "platform/ml/FaceDetector.h"
#include "platform/ml/PersonSegmenter.h"
#include "platform/ml/SubjectSegmenter.h"

#include "MlModuleTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

using namespace platform::ml;
using mlmoduletest::openCvMapped;
using mlmoduletest::samplePhoto;

// Without its OpenCV module (ctest names one that does not exist) the layer answers as it does
// when a model is missing: no faces, no network, no mask. The reason is logged once and names the
// file; nothing crashes.
TEST(MissingMlModule, CallersGetTheAnswersOfAMissingModel) {
    const char* missing = std::getenv("TINTORA_ML_MODULE");
    ASSERT_TRUE(missing && *missing) << "run through ctest, which names a module that does not exist";
    std::vector<std::string> warnings;
    platform::foundation::log::setSink([&](platform::foundation::log::Level level, const std::string& line) {
        if (level == platform::foundation::log::Level::Warning) warnings.push_back(line);
    });
    auto astronaut = samplePhoto("astronaut.png");
    ASSERT_TRUE(astronaut);

    const FaceDetector& detector = FaceDetector::shared();
    EXPECT_FALSE(detector.isAvailable());
    EXPECT_TRUE(detector.detectFaces(*astronaut).empty());

    std::string why;
    EXPECT_FALSE(PersonSegmenter::sharedNetwork(&why));
    EXPECT_NE(why.find(missing), std::string::npos) << why;
    EXPECT_FALSE(SubjectSegmenter::shared().hasModel());
    EXPECT_FALSE(PersonSegmenter().personSegmentationMask(astronaut, MaskPolarity::SubjectDark));
    EXPECT_FALSE(SubjectSegmenter::shared().mask(astronaut, MaskPolarity::SubjectDark));
    EXPECT_TRUE(GreyMask(8, 8, std::uint8_t{0}, MaskPolarity::SubjectDark).resized(4, 4).empty());

    platform::foundation::log::setSink({});
    const auto said = std::count_if(warnings.begin(), warnings.end(), [&](const std::string& line) {
        return line.find("Machine learning is not available") != std::string::npos &&
               line.find(missing) != std::string::npos;
    });
    EXPECT_EQ(said, 1) << "the reason is logged once";
    EXPECT_FALSE(openCvMapped());
}
