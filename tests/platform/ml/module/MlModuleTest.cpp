#include "platform/ml/FaceDetector.h"
#include "platform/ml/PersonSegmenter.h"

#include "MlModuleTestSupport.h"

#include <gtest/gtest.h>

using namespace platform::ml;
using mlmoduletest::openCvMapped;
using mlmoduletest::samplePhoto;

namespace {
// Read while the program starts, before any case runs.
const bool g_openCvAtStart = openCvMapped();
} // namespace

// A program that uses the machine-learning layer starts without OpenCV: the first face check
// opens the module beside the layer, and the layer then works as a linked one would.
TEST(MlModule, OpenCvLoadsWithTheFirstUse) {
    EXPECT_FALSE(g_openCvAtStart) << "the machine-learning front links OpenCV";
    if (openCvMapped())
        GTEST_SKIP() << "machine learning was used earlier in this process (run the case on its own)";
    auto astronaut = samplePhoto("astronaut.png");
    auto coffee = samplePhoto("coffee.png");
    ASSERT_TRUE(astronaut && coffee);
    EXPECT_FALSE(openCvMapped()) << "reading photos loads nothing";

    const FaceDetector& detector = FaceDetector::shared();
    EXPECT_TRUE(openCvMapped());
    ASSERT_TRUE(detector.isAvailable());
    EXPECT_EQ(detector.detectFaces(*astronaut).size(), 1u);

    // A mask runs the rest of the module: the network or the subject segmentation, the refinement.
    auto mask = PersonSegmenter().personSegmentationMask(coffee, MaskPolarity::SubjectLight);
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->width(), coffee->pixelWidth());
    EXPECT_EQ(mask->height(), coffee->pixelHeight());
}
