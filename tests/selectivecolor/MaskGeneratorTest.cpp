#include "selectivecolor/MaskGenerator.h"

#include "effects/core/RenderingResources.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Trace.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/ImageUtils.h"
#include "platform/ui/Application.h"
#include "selectivecolor/FaceCheck.h"
#include "selectivecolor/FaceDetection.h"
#include "selectivecolor/MLModelcommunicator.h"
#include "selectivecolor/u2netp.h"
#include "tests/support/platform/TestImages.h"
#include "ui/StandardAlerts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <mutex>
#include <thread>

namespace {

using namespace tintora;
using platform::graphics::Image;
using platform::graphics::ImagePtr;
namespace dispatch = platform::foundation::dispatch;

ImagePtr grey(int w, int h, std::uint8_t v) {
    return platform_test::solidImage(w, h, platform_test::Rgba::grey(v));
}

// A grey mask with `dark` pixels of value `darkValue` and the rest 200.
ImagePtr partlyDark(int w, int h, int dark, std::uint8_t darkValue = 0) {
    std::vector<std::uint8_t> px;
    for (int i = 0; i < w * h; ++i) {
        const std::uint8_t v = i < dark ? darkValue : 200;
        px.insert(px.end(), {v, v, v, 255});
    }
    return Image::create(w, h, std::move(px));
}

ImagePtr samplePhoto(const std::string& name) {
    return platform::graphics::ImageCodec::decodeFile(std::string(TINTORA_RESOURCES_DIR) + "/SamplePhotos/" +
                                                      name)
        .image;
}

struct Outcome {
    int calls = 0;
    ImagePtr mask;
    std::optional<MaskGeneratorError> error;
    bool onMainThread = false;
};

class MaskGeneratorTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::foundation::RunLoop::main().useVirtualClock();
        if (!RenderingResources::shared().device) GTEST_SKIP() << "no GPU context for the inversion";
        generator = MaskGenerator::create();
    }
    MaskGenerator::Completion record(Outcome& o) {
        const auto mainId = std::this_thread::get_id();
        return [&o, mainId](ImagePtr mask, std::optional<MaskGeneratorError> error) {
            ++o.calls;
            o.mask = std::move(mask);
            o.error = error;
            o.onMainThread = std::this_thread::get_id() == mainId;
        };
    }
    static void post(const char* name) {
        platform::foundation::NotificationCenter::defaultCenter().post(name);
    }

    std::shared_ptr<MaskGenerator> generator;
};

// What a failed request shows the user: the delivered error as the app's error value, and the
// hint the error alert gives for it.
TEST_F(MaskGeneratorTest, FailuresReachTheUserWithTheirCodeTextAndHint) {
    struct Case {
        const char* name;
        ImagePtr photo;
        bool requireFace;
        int code;
        const char* text;
        const char* hint;
    } cases[] = {
        {"no pixels", nullptr, false, 0, "Unsupoorted Image", "This image can't be processed."},
        {"no face", grey(64, 64, 90), true, 1, "No Face Detected", "Please select an image with Face"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome o;
        generator->generateMaskWith(c.photo, c.requireFace, record(o), true);
        dispatch::settle();
        ASSERT_EQ(o.calls, 1);
        ASSERT_TRUE(o.error);
        const auto shown = toError(*o.error);
        EXPECT_EQ(shown, (platform::foundation::Error{"MaskGeneratorError", c.code, c.text}));
        EXPECT_EQ(StandardAlerts::errorMessageFor(shown), c.hint);
    }
}

TEST_F(MaskGeneratorTest, DarkPixelRuleAndNinetyPercentThreshold) {
    // (2, 2, 2) is dark, (3, 0, 0) is not.
    std::vector<std::uint8_t> px = {2, 2, 2, 255, 0, 0, 3, 255};
    EXPECT_DOUBLE_EQ(MaskGenerator::darkPercentage(*Image::create(2, 1, px)), 50.0);
    struct Case {
        int w, h, dark;
        bool threshold, white;
    } cases[] = {{10, 10, 90, true, true},
                 {100, 10, 899, true, false},
                 {10, 10, 100, false, false},
                 {10, 10, 100, true, true}};
    for (const auto& c : cases) {
        auto out = MaskGenerator::checkedMask(partlyDark(c.w, c.h, c.dark), c.threshold);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->pixelWidth(), c.w);
        EXPECT_EQ(out->pixelHeight(), c.h);
        EXPECT_EQ(out->scale(), 1.0);
        EXPECT_EQ(out->pixelAt(0, 0)[0] == 255, c.white) << c.dark << " of " << c.w * c.h;
    }
}

TEST_F(MaskGeneratorTest, NearBlackResultBecomesWhiteAndIsDeliveredInverted) {
    for (bool threshold : {true, false}) {
        generator->setSegmentation([](const ImagePtr&) { return partlyDark(20, 10, 190, 1); });
        Outcome o;
        generator->generateMaskWith(grey(40, 20, 128), false, record(o), threshold);
        dispatch::settle();
        ASSERT_EQ(o.calls, 1);
        ASSERT_TRUE(o.mask) << threshold;
        EXPECT_TRUE(o.onMainThread);
        EXPECT_EQ(o.mask->pixelWidth(), 20); // the back end's size, not the photo's
        // Thresholded: inverse of white = black everywhere. Kept: inverse of the raw mask.
        EXPECT_EQ(o.mask->pixelAt(0, 0)[0], threshold ? 0 : 254);
        EXPECT_EQ(o.mask->pixelAt(19, 9)[0], threshold ? 0 : 55);
        EXPECT_FALSE(generator->isProcessing);
    }
}

TEST_F(MaskGeneratorTest, RequestWithoutResultReportsAnErrorOnTheMainThread) {
    generator->setSegmentation([](const ImagePtr&) { return ImagePtr{}; });
    Outcome o;
    generator->generateMaskWith(grey(8, 8, 9), false, record(o), true);
    EXPECT_EQ(o.calls, 0);
    dispatch::settle();
    EXPECT_EQ(o.calls, 1);
    EXPECT_FALSE(o.mask);
    EXPECT_EQ(o.error, MaskGeneratorError::unsupportedImage);
    EXPECT_TRUE(o.onMainThread);
    EXPECT_FALSE(generator->isProcessing);
    EXPECT_FALSE(generator->inputImage);

    // An image without pixels on the real back end: an error as well.
    auto g = MaskGenerator::create();
    Outcome o2;
    g->generateMaskWith(nullptr, false, record(o2), false);
    dispatch::settle();
    EXPECT_EQ(o2.calls, 1);
    EXPECT_EQ(o2.error, MaskGeneratorError::unsupportedImage);
}

TEST_F(MaskGeneratorTest, FaceRequirementFailsSynchronously) {
    int segmentations = 0;
    generator->setSegmentation([&](const ImagePtr&) {
        ++segmentations;
        return grey(4, 4, 200);
    });
    Outcome none, noFace;
    generator->generateMaskWith(nullptr, true, record(none), true);
    EXPECT_EQ(none.calls, 1);
    EXPECT_EQ(none.error, MaskGeneratorError::unsupportedImage);
    generator->generateMaskWith(grey(64, 64, 90), true, record(noFace), true);
    EXPECT_EQ(noFace.calls, 1);
    EXPECT_EQ(noFace.error, MaskGeneratorError::noFace);
    dispatch::settle();
    EXPECT_EQ(segmentations, 0);
    EXPECT_FALSE(generator->isProcessing);
}

TEST_F(MaskGeneratorTest, FaceCheckFindsTheAstronautButNotTheCup) {
    auto astronaut = samplePhoto("astronaut.png");
    auto coffee = samplePhoto("coffee.png");
    ASSERT_TRUE(astronaut && coffee);
    FaceDetection detection;
    EXPECT_TRUE(detection.hasFace(astronaut));
    EXPECT_TRUE(detection.detectedFaces && !detection.detectedFaces->empty());
    EXPECT_EQ(detection.actualImage, astronaut);
    EXPECT_FALSE(FaceDetection().hasFace(coffee));
}

// A face check started early (at the pick) answers the generator's synchronous check of the
// same photo without a second search; any other photo — even the same pixels in a new image, or
// a crop of it without the face — is searched anew, never answered from the early check.
TEST_F(MaskGeneratorTest, FaceCheckStartedEarlyAnswersTheSamePhotoOnly) {
    auto astronaut = samplePhoto("astronaut.png");
    ASSERT_TRUE(astronaut);
    int segmentations = 0;
    generator->setSegmentation([&](const ImagePtr&) {
        ++segmentations;
        return grey(4, 4, 200);
    });
    const auto before = FaceCheck::runs();
    FaceCheck::startEarly(astronaut);
    dispatch::waitForBackgroundWork();
    EXPECT_EQ(FaceCheck::runs() - before, 1u);
    FaceCheck::startEarly(astronaut); // known already: no second search
    dispatch::waitForBackgroundWork();
    EXPECT_EQ(FaceCheck::runs() - before, 1u);

    struct Case {
        const char* name;
        ImagePtr photo;
        bool face;
        std::size_t searches; // in all, since the early check
    } cases[] = {
        {"the photo checked early", astronaut, true, 1},
        {"the same pixels in a new image",
         Image::create(astronaut->pixelWidth(), astronaut->pixelHeight(), astronaut->pixels()), true, 2},
        {"a crop without the face",
         platform::graphics::ImageUtils::crop(astronaut, platform::graphics::Rect(300, 330, 200, 180)), false,
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.photo);
        Outcome o;
        generator->generateMaskWith(c.photo, true, record(o), true);
        EXPECT_EQ(FaceCheck::runs() - before, c.searches);
        if (!c.face) {
            // Answered before the entry returned.
            ASSERT_EQ(o.calls, 1);
            EXPECT_EQ(o.error, MaskGeneratorError::noFace);
        }
        dispatch::settle();
        ASSERT_EQ(o.calls, 1);
        EXPECT_EQ(o.error.has_value(), !c.face);
    }
    EXPECT_EQ(segmentations, 2);
}

// A photo without a face is refused before the entry returns also while its early check is
// still queued or running: the entry takes the check over or waits for it, one search in all.
TEST_F(MaskGeneratorTest, NoFaceAnswerComesBeforeTheEntryReturnsWhileTheEarlyCheckRuns) {
    auto coffee = samplePhoto("coffee.png");
    ASSERT_TRUE(coffee);
    int segmentations = 0;
    generator->setSegmentation([&](const ImagePtr&) {
        ++segmentations;
        return grey(4, 4, 200);
    });
    const auto before = FaceCheck::runs();
    FaceCheck::startEarly(coffee);
    Outcome o;
    generator->generateMaskWith(coffee, true, record(o), true);
    ASSERT_EQ(o.calls, 1);
    EXPECT_EQ(o.error, MaskGeneratorError::noFace);
    dispatch::settle();
    EXPECT_EQ(FaceCheck::runs() - before, 1u);
    EXPECT_EQ(o.calls, 1);
    EXPECT_EQ(segmentations, 0);
}

// A photo let go before its early check began (the user went back) is never searched.
TEST_F(MaskGeneratorTest, EarlyFaceCheckOfAPhotoLetGoDoesNotRun) {
    const auto before = FaceCheck::runs();
    // Every worker of the check's queue is held until the photo is gone.
    std::mutex gate;
    std::unique_lock hold(gate);
    for (unsigned i = 0; i < std::max(2u, std::thread::hardware_concurrency()); ++i)
        dispatch::global(dispatch::Priority::High).async([&gate] { std::lock_guard wait(gate); });
    {
        auto photo = samplePhoto("astronaut.png");
        ASSERT_TRUE(photo);
        FaceCheck::startEarly(photo);
    }
    hold.unlock();
    dispatch::waitForBackgroundWork();
    EXPECT_EQ(FaceCheck::runs(), before);
}

TEST_F(MaskGeneratorTest, TwoRequestsEachGetTheirOwnPhotosMask) {
    // The back end echoes a grey level that identifies the photo.
    generator->setSegmentation([](const ImagePtr& image) { return grey(6, 6, image->pixelAt(0, 0)[0]); });
    Outcome first, second;
    generator->generateMaskWith(grey(6, 6, 100), false, record(first), false);
    generator->generateMaskWith(grey(6, 6, 30), false, record(second), false);
    EXPECT_TRUE(generator->isProcessing);
    dispatch::settle();
    ASSERT_EQ(first.calls, 1);
    ASSERT_EQ(second.calls, 1);
    ASSERT_TRUE(first.mask && second.mask);
    EXPECT_EQ(first.mask->pixelAt(0, 0)[0], 155);
    EXPECT_EQ(second.mask->pixelAt(0, 0)[0], 225);
    EXPECT_FALSE(generator->isProcessing);
}

// A photo segmented ahead (at the crop step) is not segmented again when its mask is asked
// for, and is taken once; a request for another photo gets that photo's own mask and drops
// what was made ahead; a photo that needs a face and has none is not segmented at all.
TEST_F(MaskGeneratorTest, APhotoSegmentedAheadIsTakenOnceAndOnlyForThatPhoto) {
    std::mutex mutex;
    std::vector<int> segmented; // the grey of each photo segmented, in order
    generator->setSegmentation([&](const ImagePtr& photo) {
        const int v = photo->pixelAt(0, 0)[0];
        std::lock_guard lock(mutex);
        segmented.push_back(v);
        return grey(6, 6, std::uint8_t(v));
    });
    auto seen = [&] {
        std::lock_guard lock(mutex);
        return segmented;
    };
    auto ask = [&](const ImagePtr& photo) {
        Outcome o;
        generator->generateMaskWith(photo, false, record(o), false);
        dispatch::settle();
        EXPECT_EQ(o.calls, 1);
        return o.mask ? 255 - o.mask->pixelAt(0, 0)[0] : -1; // the raw mask's grey
    };
    const auto photo = grey(6, 6, 40), other = grey(6, 6, 90);

    generator->segmentAhead(photo, false, false);
    generator->segmentAhead(photo, false, false); // the same photo again: nothing more
    dispatch::settle();
    EXPECT_EQ(seen(), (std::vector<int>{40}));
    EXPECT_EQ(ask(photo), 40);
    EXPECT_EQ(seen(), (std::vector<int>{40})) << "the mask made ahead is taken";
    EXPECT_EQ(ask(photo), 40);
    EXPECT_EQ(seen(), (std::vector<int>{40, 40})) << "and taken once";

    generator->segmentAhead(photo, false, false);
    dispatch::settle();
    EXPECT_EQ(ask(other), 90);
    EXPECT_EQ(ask(photo), 40);
    EXPECT_EQ(seen(), (std::vector<int>{40, 40, 40, 90, 40})) << "another photo's request drops it";

    auto cup = samplePhoto("coffee.png");
    ASSERT_TRUE(cup);
    generator->segmentAhead(cup, true, false);
    dispatch::settle();
    EXPECT_EQ(seen().size(), 5u) << "a photo without the face it needs is not segmented";
}

// With the app active, the mask made ahead is also checked and inverted ahead, as a request
// with the same threshold would: that request is answered without inverting anything, and
// one with another threshold gets its own check of the same segmentation.
TEST_F(MaskGeneratorTest, AMaskMadeAheadIsAnsweredAheadForTheSameThresholdOnly) {
    auto& app = platform::ui::Application::shared();
    const bool wasActive = app.applicationState() == platform::ui::ApplicationState::Active;
    if (!wasActive) app.becomeActive();
    int runs = 0;
    // 95 of 100 pixels dark: thresholded, the packaged white mask (inverted: 0) instead.
    generator->setSegmentation([&runs](const ImagePtr&) {
        ++runs;
        return partlyDark(10, 10, 95);
    });
    std::atomic<int> inversions{0};
    platform::foundation::log::setSink([&](platform::foundation::log::Level, const std::string& line) {
        if (line.find("trace mask.invert ") != std::string::npos) ++inversions;
    });
    platform::foundation::trace::setEnabled(true);
    const struct {
        const char* name;
        bool aheadThreshold, threshold;
        int inversionsAsked, corner;
    } cases[] = {{"same threshold", false, false, 0, 255}, {"another threshold", false, true, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto photo = grey(10, 10, 70);
        generator->segmentAhead(photo, false, c.aheadThreshold);
        dispatch::settle();
        EXPECT_EQ(inversions.load(), 1) << "inverted ahead";
        inversions = 0;
        Outcome o;
        generator->generateMaskWith(photo, false, record(o), c.threshold);
        dispatch::settle();
        ASSERT_EQ(o.calls, 1);
        EXPECT_TRUE(o.onMainThread);
        EXPECT_EQ(inversions.load(), c.inversionsAsked);
        ASSERT_TRUE(o.mask);
        EXPECT_EQ(o.mask->pixelAt(0, 0)[0], c.corner);
        inversions = 0;
    }
    EXPECT_EQ(runs, 2) << "each photo segmented once";

    // Taken while its segmentation still runs: the request finishes the work, once.
    std::promise<void> release;
    auto released = release.get_future().share();
    generator->setSegmentation([&runs, released](const ImagePtr&) {
        released.wait();
        ++runs;
        return partlyDark(10, 10, 95);
    });
    const auto photo = grey(10, 10, 80);
    generator->segmentAhead(photo, false, false);
    Outcome o;
    generator->generateMaskWith(photo, false, record(o), false);
    release.set_value();
    dispatch::settle();
    ASSERT_EQ(o.calls, 1);
    ASSERT_TRUE(o.mask);
    EXPECT_EQ(o.mask->pixelAt(0, 0)[0], 255);
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(inversions.load(), 1) << "no second inversion for the answer ahead";
    platform::foundation::trace::setEnabled(false);
    platform::foundation::log::setSink({});
    if (!wasActive) app.resignActive();
}

TEST_F(MaskGeneratorTest, BackgroundTripRepeatsTheRequestWithItsOwnThresholdFlag) {
    int runs = 0;
    generator->setSegmentation([&runs](const ImagePtr&) {
        ++runs;
        return partlyDark(10, 10, 95); // would be replaced by white if thresholded
    });
    Outcome o;
    generator->generateMaskWith(grey(10, 10, 50), false, record(o), false);
    post(platform::ui::Application::WillResignActiveNotification);
    EXPECT_TRUE(generator->shouldRegenerate);
    dispatch::settle();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(o.calls, 0); // the result that finished while away is dropped
    EXPECT_TRUE(generator->isProcessing);
    post(platform::ui::Application::DidBecomeActiveNotification);
    dispatch::settle();
    EXPECT_EQ(runs, 2);
    ASSERT_EQ(o.calls, 1);
    ASSERT_TRUE(o.mask);
    // Not thresholded: the raw mask's inverse (dark pixel 0 -> 255, light 200 -> 55).
    EXPECT_EQ(o.mask->pixelAt(0, 0)[0], 255);
    EXPECT_EQ(o.mask->pixelAt(9, 9)[0], 55);
    post(platform::ui::Application::DidBecomeActiveNotification);
    dispatch::settle();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(o.calls, 1);
}

TEST_F(MaskGeneratorTest, SamplePhotoMasksHaveADarkSubjectAndALightBorder) {
    for (const char* name : {"astronaut.png", "coffee.png", "chelsea.png"}) {
        auto photo = samplePhoto(name);
        ASSERT_TRUE(photo) << name;
        Outcome o;
        generator->generateMaskWith(photo, false, record(o), true);
        dispatch::settle();
        ASSERT_EQ(o.calls, 1) << name;
        ASSERT_TRUE(o.mask) << name;
        const auto& m = *o.mask;
        const int w = m.pixelWidth(), h = m.pixelHeight();
        EXPECT_LE(std::max(w, h), 512) << name;
        double centre = 0, border = 0;
        int nc = 0, nb = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const double v = m.pixelAt(x, y)[1];
                if (x > w * 3 / 8 && x < w * 5 / 8 && y > h * 3 / 8 && y < h * 5 / 8)
                    centre += v, ++nc;
                else if (x < w / 16 || x >= w - w / 16 || y < h / 16)
                    border += v, ++nb;
            }
        centre /= nc;
        border /= nb;
        EXPECT_LT(centre, 100) << name;
        EXPECT_GT(border, 160) << name;
    }
}

TEST_F(MaskGeneratorTest, ModelPathGivesTheModelOutputSize) {
    generator->usesPersonSegmentation = false;
    Outcome o;
    generator->generateMaskWith(samplePhoto("coffee.png"), false, record(o), false);
    dispatch::settle();
    ASSERT_TRUE(o.mask);
    EXPECT_EQ(o.mask->pixelWidth(), 320);
    EXPECT_EQ(o.mask->pixelHeight(), 320);
}

TEST(U2netpFeaturesTest, InputHasOnlyItsImageAndOutputPassesItsProviderThrough) {
    auto photo = platform::graphics::Image::create(2, 1, std::vector<std::uint8_t>(8, 90));
    auto input = std::make_shared<const u2netpInput>(photo);
    EXPECT_EQ(input->featureNames(), std::vector<std::string>{"in_0"});
    ASSERT_TRUE(input->featureValue("in_0"));
    EXPECT_EQ(input->featureValue("in_0")->image, photo);
    EXPECT_FALSE(input->featureValue("in_1"));
    EXPECT_FALSE(input->featureValue(""));

    const u2netpOutput output(input);
    EXPECT_EQ(output.featureNames(), std::vector<std::string>{"in_0"});
    ASSERT_TRUE(output.featureValue("in_0"));
    EXPECT_EQ(output.featureValue("in_0")->image, photo);
    EXPECT_FALSE(output.featureValue("out"));
    EXPECT_TRUE(u2netpOutput(nullptr).featureNames().empty());
}

TEST(MLModelcommunicatorTest, MultiArrayMapsMinusOneToOneOntoBlackToWhite) {
    auto img = MLModelcommunicator::imageFromMultiArray({-1.0f, 0.0f, 1.0f, 5.0f}, 2, 2);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->pixelAt(0, 0)[0], 0);
    EXPECT_EQ(img->pixelAt(1, 0)[0], 128);
    EXPECT_EQ(img->pixelAt(0, 1)[0], 255);
    EXPECT_EQ(img->pixelAt(1, 1)[0], 255);
    EXPECT_FALSE(MLModelcommunicator::imageFromMultiArray({0.0f}, 2, 2));
}

} // namespace
