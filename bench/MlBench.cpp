// Automatic subject masks at a real photo size (2048 px): the model-free fallback, and the
// network path against a bare forward pass of the same network, which shows the runner's own
// cost (conversion, input scaling, map scaling back to the photo).

#include "SpanSums.h"
#include "platform/foundation/Trace.h"
#include "platform/ml/FaceDetector.h"
#include "platform/ml/ObjectDetectionNetwork.h"
#include "platform/ml/PersonSegmentationNetwork.h"
#include "platform/ml/PersonSegmenter.h"
#include "platform/ml/SalientObjectDetector.h"
#include "platform/ml/SegmentationModel.h"
#include "platform/ml/SubjectSegmenter.h"
#include "platform/ml/TfliteNetwork.h"

#include "tests/platform/ml/TinyOnnx.h"

#include <benchmark/benchmark.h>
#include <opencv2/dnn.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sched.h>
#include <sstream>

namespace {

using namespace platform::ml;
using platform::graphics::Image;
using platform::graphics::ImagePtr;

// A sample photo upscaled so that its longer side is 2048 px.
ImagePtr photo2048(const char* name) {
    cv::Mat bgr = cv::imread(std::string(TINTORA_RESOURCES_DIR) + "/SamplePhotos/" + name, cv::IMREAD_COLOR);
    if (bgr.empty()) return nullptr;
    double f = 2048.0 / std::max(bgr.cols, bgr.rows);
    cv::resize(bgr, bgr, cv::Size(), f, f, cv::INTER_CUBIC);
    cv::Mat bgra;
    cv::cvtColor(bgr, bgra, cv::COLOR_BGR2BGRA);
    return Image::create(bgra.cols, bgra.rows, std::vector<std::uint8_t>(bgra.datastart, bgra.dataend));
}

const char* const kPhotos[] = {"astronaut.png", "coffee.png", "chelsea.png", "rocket.jpg"};

void BM_FallbackMask2048(benchmark::State& state) {
    const char* name = kPhotos[state.range(0)];
    auto photo = photo2048(name);
    if (!photo) {
        state.SkipWithError("sample photo missing");
        return;
    }
    state.SetLabel(name);
    SalientObjectDetector detector;
    FaceDetector::shared(); // cascade loading is a one-off, not part of a mask
    for (auto _ : state)
        benchmark::DoNotOptimize(detector.detect(*photo, MaskPolarity::SubjectDark));
    state.counters["threads"] = cv::getNumThreads(); // OpenCV runs the work on its own pool
}
BENCHMARK(BM_FallbackMask2048)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The tiny generated network: one Sigmoid over a 1×3×320×320 input.
std::string tinyModelPath() {
    static const std::string path = [] {
        auto p = std::filesystem::temp_directory_path() / "tintora-mlbench-tiny.onnx";
        std::vector<std::int64_t> shape{1, 3, 320, 320};
        std::ofstream(p, std::ios::binary) << tinyonnx::model({"Sigmoid", {}}, shape, shape);
        return p.string();
    }();
    return path;
}

void BM_ModelPathMask2048(benchmark::State& state) {
    auto photo = photo2048("astronaut.png");
    auto model = SegmentationModel::loadFile(tinyModelPath());
    if (!photo || !model) {
        state.SkipWithError("no photo or model");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(model->predict(*photo, MaskPolarity::SubjectDark));
    state.counters["threads"] = cv::getNumThreads(); // OpenCV runs the work on its own pool
}
BENCHMARK(BM_ModelPathMask2048)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ModelPathAtModelSize(benchmark::State& state) {
    auto photo = photo2048("astronaut.png");
    auto model = SegmentationModel::loadFile(tinyModelPath());
    if (!photo || !model) {
        state.SkipWithError("no photo or model");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(model->predictAtModelSize(*photo, MaskPolarity::SubjectDark));
    state.counters["threads"] = cv::getNumThreads(); // OpenCV runs the work on its own pool
}
BENCHMARK(BM_ModelPathAtModelSize)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same network, input prepared once: only setInput + forward.
void BM_BareForward(benchmark::State& state) {
    cv::dnn::Net net = cv::dnn::readNetFromONNX(tinyModelPath());
    cv::Mat input(320, 320, CV_8UC3, cv::Scalar(40, 120, 200));
    cv::Mat blob =
        cv::dnn::blobFromImage(input, 1.0 / 255.0, cv::Size(320, 320), cv::Scalar(), true, false, CV_32F);
    for (auto _ : state) {
        net.setInput(blob);
        benchmark::DoNotOptimize(net.forward());
    }
    state.counters["threads"] = cv::getNumThreads(); // OpenCV runs the work on its own pool
}
BENCHMARK(BM_BareForward)->Unit(benchmark::kMillisecond)->UseRealTime();

// The person mask at 2048 × 1536: the whole path (scale into the network, forward, the face check at
// the person's head, the guided refinement applied at the photo's size), against the bare forward pass of the
// same network and against the model-free subject heuristic, all in the same run. Skipped without the
// installed model. The CPU column is the whole process's (every thread's) time: on a shared machine it shows
// the work done even when the wall time mostly shows the wait for a core.
ImagePtr personPhoto2048x1536() {
    cv::Mat bgr =
        cv::imread(std::string(TINTORA_RESOURCES_DIR) + "/SamplePhotos/astronaut.png", cv::IMREAD_COLOR);
    if (bgr.empty()) return nullptr;
    cv::resize(bgr, bgr, cv::Size(2048, 1536), 0, 0, cv::INTER_CUBIC);
    cv::Mat bgra;
    cv::cvtColor(bgr, bgra, cv::COLOR_BGR2BGRA);
    return Image::create(bgra.cols, bgra.rows, std::vector<std::uint8_t>(bgra.datastart, bgra.dataend));
}

void BM_PersonMaskOurs(benchmark::State& state) {
    std::string why;
    auto network = PersonSegmenter::sharedNetwork(&why);
    auto photo = personPhoto2048x1536();
    if (!network || !photo) {
        state.SkipWithError(("no person model: " + why).c_str());
        return;
    }
    PersonSegmenter segmenter(SubjectSegmenter::shared(), network);
    FaceDetector::shared();
    PersonStageTimes times;
    for (auto _ : state)
        benchmark::DoNotOptimize(segmenter.segment(photo, MaskPolarity::SubjectDark, &times));
    state.counters["threads"] = cv::getNumThreads();
    // The stages' wall times per mask (ms). Stages that overlap each count in full.
    const auto perMask = [](double ms) { return benchmark::Counter(ms, benchmark::Counter::kAvgIterations); };
    state.counters["scale_ms"] = perMask(times.scale);
    state.counters["forward_ms"] = perMask(times.forward);
    state.counters["coeff_ms"] = perMask(times.coefficients);
    state.counters["face_ms"] = perMask(times.face);
    state.counters["draw_ms"] = perMask(times.draw);
}
BENCHMARK(BM_PersonMaskOurs)
    ->Name("person_mask_2048x1536/ours")
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The person network's forward pass alone, again and again on the input `photo` prepared: the
// floor the masks' own figures are read against.
void timePersonForward(benchmark::State& state, const ImagePtr& photo) {
    auto network = PersonSegmenter::sharedNetwork();
    if (!network || !photo) {
        state.SkipWithError("no person model");
        return;
    }
    // A 4:3 photo goes to the square network; one run prepares its input.
    network->segment(*photo, MaskPolarity::SubjectDark);
    const TfliteNetwork& net = network->squareNetwork();
    for (auto _ : state)
        net.forwardAgain();
    state.counters["threads"] = cv::getNumThreads();
}

void BM_PersonMaskBareForward(benchmark::State& state) {
    timePersonForward(state, personPhoto2048x1536());
}
BENCHMARK(BM_PersonMaskBareForward)
    ->Name("person_mask_2048x1536/peer-bare-forward")
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

void BM_PersonMaskHeuristic(benchmark::State& state) {
    auto photo = personPhoto2048x1536();
    if (!photo) {
        state.SkipWithError("sample photo missing");
        return;
    }
    SalientObjectDetector detector;
    FaceDetector::shared();
    for (auto _ : state)
        benchmark::DoNotOptimize(detector.detect(*photo, MaskPolarity::SubjectDark));
    state.counters["threads"] = cv::getNumThreads();
}
BENCHMARK(BM_PersonMaskHeuristic)
    ->Name("person_mask_2048x1536/peer-heuristic")
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The salient-object back end on fixture photos stretched to 2048 × 1536: a real photo on a plain
// ground, a subject before clutter, a photo without one subject (found nothing), a subject with
// boxes standing right behind it (the ground-removal step and the second cut at work) and a
// subject in a cluttered garage whose dark parts the completion step adds, and a plant the map is
// unsure of, decided a second time on finer superpixels to free its pot from the floor. Counters
// give each step's wall time per mask and its share of the whole; the CPU column is every
// thread's time.
ImagePtr fixture2048x1536(const char* name) {
    cv::Mat bgr =
        cv::imread(std::string(TINTORA_RESOURCES_DIR) + "/../tests/fixtures/masks/" + name, cv::IMREAD_COLOR);
    if (bgr.empty()) return nullptr;
    cv::resize(bgr, bgr, cv::Size(2048, 1536), 0, 0, cv::INTER_CUBIC);
    cv::Mat bgra;
    cv::cvtColor(bgr, bgra, cv::COLOR_BGR2BGRA);
    return Image::create(bgra.cols, bgra.rows, std::vector<std::uint8_t>(bgra.datastart, bgra.dataend));
}

const char* const kSalientPhotos[] = {"coffee.jpg",          "car_garage.jpg",        "landscape.jpg",
                                      "cupcake_counter.jpg", "motorcycle_garage.jpg", "plant_lounge.jpg"};

void BM_SalientObjectMask(benchmark::State& state) {
    const char* name = kSalientPhotos[state.range(0)];
    auto photo = fixture2048x1536(name);
    if (!photo) {
        state.SkipWithError("fixture photo missing");
        return;
    }
    state.SetLabel(name);
    SalientObjectDetector detector;
    FaceDetector::shared(); // cascade loading is a one-off, not part of a mask
    SalientObjectReport sum, one;
    for (auto _ : state) {
        benchmark::DoNotOptimize(detector.detect(*photo, MaskPolarity::SubjectDark, 0, 0, &one));
        sum.prepare += one.prepare, sum.faces += one.faces, sum.superpixels += one.superpixels;
        sum.saliency += one.saliency;
        sum.grabCut += one.grabCut, sum.ground += one.ground;
        sum.refine += one.refine, sum.output += one.output;
    }
    state.counters["threads"] = cv::getNumThreads();
    state.counters["found"] = one.found;
    // The face search runs beside the superpixels and the saliency: the shares are of the wall time
    // with the longer of the two counted.
    const double total = std::max(1e-9, sum.prepare + std::max(sum.faces, sum.superpixels + sum.saliency) +
                                            sum.grabCut + sum.ground + sum.refine + sum.output);
    const auto perMask = [](double ms) { return benchmark::Counter(ms, benchmark::Counter::kAvgIterations); };
    const std::pair<const char*, double> steps[] = {
        {"prepare", sum.prepare},   {"faces", sum.faces},     {"superpixels", sum.superpixels},
        {"saliency", sum.saliency}, {"grabcut", sum.grabCut}, {"ground", sum.ground},
        {"refine", sum.refine},     {"output", sum.output}};
    for (const auto& [step, ms] : steps) {
        state.counters[std::string(step) + "_ms"] = perMask(ms);
        state.counters[std::string(step) + "_%"] = 100.0 * ms / total;
    }
}
BENCHMARK(BM_SalientObjectMask)
    ->Name("salient_mask_2048x1536/ours")
    ->DenseRange(0, 5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The whole automatic mask of a photo without a person at 2048 × 1536, as the app makes it (person
// network, then the subject: the salient-object network where it is decisive, otherwise seeded by the
// object detector's box where it is sure of one), against the mask without the salient-object network,
// the mask without it and without the detector (the salient-object rules alone), and the bare forward
// passes of the person network, the detector and the salient-object network, all in the same run. Photos from
// the subject fixtures: three the detector seeds (a kite in the sky, a squirrel, a ladybird in the grass), a
// bird whose box covers most of the photo, which it leaves to the salient-object rules (the detector's run
// comes on top there), a small flower in moss, where the rules find nothing and a less sure box is cut beside
// them, and a motorcycle whose box covers most of a cluttered garage, cut beside the rules in the same way
// (the slowest paths: the detector, the rules and the cut), and a flower bed the person network takes for a
// person without a face, where the detector answers before the rules start. Skipped without the installed
// models.
ImagePtr subject2048x1536(const char* name) {
    cv::Mat bgr = cv::imread(std::string(TINTORA_RESOURCES_DIR) + "/../tests/fixtures/subjects/" + name,
                             cv::IMREAD_COLOR);
    if (bgr.empty()) return nullptr;
    cv::resize(bgr, bgr, cv::Size(2048, 1536), 0, 0, cv::INTER_CUBIC);
    cv::Mat bgra;
    cv::cvtColor(bgr, bgra, cv::COLOR_BGR2BGRA);
    return Image::create(bgra.cols, bgra.rows, std::vector<std::uint8_t>(bgra.datastart, bgra.dataend));
}

// The last is masked by our road only: the network is unsure of it and the rules' subject is held
// to the region the network's map is sure of.
const char* const kObjectPhotos[] = {"robin.jpg",         "kite_sky.jpg",    "squirrel_branch.jpg",
                                     "ladybird.jpg",      "flower_moss.jpg", "heldout_motorcycle.jpg",
                                     "flower_garden.jpg", "leaf_fallen.jpg"};

// The road's stages as its trace spans time them (tracing is on while it lives).
class StageTimes {
public:
    StageTimes() { platform::foundation::trace::setEnabled(true); }
    ~StageTimes() { platform::foundation::trace::setEnabled(false); }
    StageTimes(const StageTimes&) = delete;
    StageTimes& operator=(const StageTimes&) = delete;

    // The stages' wall times per mask (ms) as counters; stages that overlap each count in full.
    void report(benchmark::State& state, const std::vector<std::pair<const char*, const char*>>& stages) {
        for (const auto& [counter, span] : stages)
            state.counters[counter] =
                benchmark::Counter(m_spans.total(span), benchmark::Counter::kAvgIterations);
    }

private:
    SpanSums m_spans;
};

void objectMask(benchmark::State& state, bool withNetwork, bool withDetector,
                SegmentationRunner runner = SegmentationRunner::Fastest) {
    const char* name = kObjectPhotos[state.range(0)];
    std::string why;
    auto people = PersonSegmenter::sharedNetwork(&why);
    auto objects = ObjectDetectionNetwork::shared(&why);
    auto photo = subject2048x1536(name);
    if (!people || !objects || !photo) {
        state.SkipWithError(("no models or photo: " + why).c_str());
        return;
    }
    state.SetLabel(name);
    SubjectSegmenter::Options options;
    if (!withNetwork) options.modelName = "";
    if (withDetector) options.objects = objects;
    options.model.runner = runner;
    const SubjectSegmenter subjects(options);
    if (withNetwork && !subjects.hasModel()) {
        state.SkipWithError(("no salient-object network: " + subjects.modelError()).c_str());
        return;
    }
    const PersonSegmenter segmenter(subjects, people);
    FaceDetector::shared(); // cascade loading is a one-off, not part of a mask
    // The person network and its face check, then the salient-object network's forward pass and the
    // fitting of its map to the photo, or the detector, the rules beside it and the box's cut.
    StageTimes stages;
    for (auto _ : state)
        benchmark::DoNotOptimize(segmenter.segment(photo, MaskPolarity::SubjectDark));
    state.counters["threads"] = cv::getNumThreads();
    stages.report(state, {{"person_ms", "mask.network"},
                          {"face_ms", "mask.face"},
                          {"forward_ms", "mask.subject.forward"},
                          {"fit_ms", "mask.subject.fit"},
                          {"detector_ms", "mask.subject.detector"},
                          {"rules_ms", "mask.subject.rules"},
                          {"cut_ms", "mask.subject.cut"},
                          {"trim_ms", "mask.subject.trim"},
                          {"held_ms", "mask.subject.held"}});
}
void BM_ObjectMaskOurs(benchmark::State& state) {
    objectMask(state, true, true);
}
BENCHMARK(BM_ObjectMaskOurs)
    ->Name("object_mask_2048x1536/ours")
    ->DenseRange(0, 7)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
void BM_ObjectMaskWithoutNetwork(benchmark::State& state) {
    objectMask(state, false, true);
}
// The same road with the network on OpenCV's DNN module, as it ran before XNNPACK.
void BM_ObjectMaskOnOpenCv(benchmark::State& state) {
    objectMask(state, true, true, SegmentationRunner::OpenCvDnn);
}
BENCHMARK(BM_ObjectMaskOnOpenCv)
    ->Name("object_mask_2048x1536/peer-network-on-opencv")
    ->DenseRange(0, 6)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_ObjectMaskWithoutNetwork)
    ->Name("object_mask_2048x1536/peer-without-network")
    ->DenseRange(0, 6)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
void BM_ObjectMaskToday(benchmark::State& state) {
    objectMask(state, false, false);
}
BENCHMARK(BM_ObjectMaskToday)
    ->Name("object_mask_2048x1536/peer-without-detector")
    ->DenseRange(0, 6)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The salient-object network's bare forward pass on a prepared input: the floor its use sets.
void BM_ObjectMaskSalientForward(benchmark::State& state) {
    const auto path = SegmentationModel::modelPath("u2netp");
    cv::dnn::Net net;
    try {
        net = cv::dnn::readNetFromONNX(path);
    } catch (const cv::Exception&) {
    }
    if (net.empty()) {
        state.SkipWithError("no salient-object network");
        return;
    }
    const std::string output = net.getUnconnectedOutLayersNames().front();
    cv::Mat blob(std::vector<int>{1, 3, 320, 320}, CV_32F, cv::Scalar(0.1f));
    net.setInput(blob);
    net.forward(output);
    for (auto _ : state) {
        net.setInput(blob);
        benchmark::DoNotOptimize(net.forward(output));
    }
    state.counters["threads"] = cv::getNumThreads();
}
BENCHMARK(BM_ObjectMaskSalientForward)
    ->Name("object_mask_2048x1536/peer-salient-bare-forward")
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The salient-object network on the runner the app loads it on (XNNPACK), or nothing (the case then
// skipped with the reason).
std::shared_ptr<SegmentationModel> salientOnXnnpack(benchmark::State& state) {
    SegmentationModel::Options options;
    options.runner = SegmentationRunner::Xnnpack;
    std::string error;
    auto model = SegmentationModel::load("u2netp", {}, options, &error);
    if (!model) state.SkipWithError(("no salient-object network on XNNPACK: " + error).c_str());
    return model;
}

// The network on XNNPACK and the first object photo at 2048 x 1536, run once; false (the case
// skipped with the reason) when either is missing.
bool salientOnPhoto(benchmark::State& state, std::shared_ptr<SegmentationModel>& model, ImagePtr& photo) {
    model = salientOnXnnpack(state);
    if (!model) return false;
    photo = subject2048x1536(kObjectPhotos[0]);
    if (!photo) {
        state.SkipWithError("no photo");
        return false;
    }
    model->predictAtModelSize(*photo, MaskPolarity::SubjectDark);
    return true;
}

// XNNPACK's threads: one per core this process may run on.
void reportRunnerThreads(benchmark::State& state) {
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    state.counters["threads"] = sched_getaffinity(0, sizeof(cpus), &cpus) == 0 ? CPU_COUNT(&cpus) : 1;
}

// The same network's bare forward pass on the runner the app loads it on (XNNPACK), on a photo's input.
void BM_ObjectMaskSalientRunnerForward(benchmark::State& state) {
    std::shared_ptr<SegmentationModel> model;
    ImagePtr photo;
    if (!salientOnPhoto(state, model, photo)) return;
    for (auto _ : state)
        model->forwardAgain();
    reportRunnerThreads(state);
}
BENCHMARK(BM_ObjectMaskSalientRunnerForward)
    ->Name("object_mask_2048x1536/peer-salient-xnnpack-forward")
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

void BM_ObjectMaskPersonForward(benchmark::State& state) {
    timePersonForward(state, subject2048x1536(kObjectPhotos[0]));
}
BENCHMARK(BM_ObjectMaskPersonForward)
    ->Name("object_mask_2048x1536/peer-person-bare-forward")
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

void BM_ObjectMaskDetectorForward(benchmark::State& state) {
    auto objects = ObjectDetectionNetwork::shared();
    auto photo = subject2048x1536(kObjectPhotos[0]);
    if (!objects || !photo) {
        state.SkipWithError("no object-detection model");
        return;
    }
    objects->detect(*photo);
    for (auto _ : state)
        objects->forwardAgain();
    state.counters["threads"] = cv::getNumThreads();
}
BENCHMARK(BM_ObjectMaskDetectorForward)
    ->Name("object_mask_2048x1536/peer-detector-bare-forward")
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The network's forward pass on one thread and on all of them.
void BM_PersonForwardThreads(benchmark::State& state) {
    auto network = PersonSegmenter::sharedNetwork();
    auto photo = personPhoto2048x1536();
    if (!network || !photo) {
        state.SkipWithError("no person model");
        return;
    }
    const int before = cv::getNumThreads();
    cv::setNumThreads(state.range(0) == 1 ? 1 : -1);
    network->segment(*photo, MaskPolarity::SubjectDark);
    const TfliteNetwork& net = network->squareNetwork();
    for (auto _ : state)
        net.forwardAgain();
    state.counters["threads"] = cv::getNumThreads();
    cv::setNumThreads(before);
}
BENCHMARK(BM_PersonForwardThreads)
    ->Name("person_forward_threads/ours")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The salient-object network's first forward pass after loading, as the user's first mask after launch
// meets it (the tensors' memory is made resident by that run), against a forward pass of the same
// loaded network on the same photo.
void salientForward(benchmark::State& state, bool first) {
    std::shared_ptr<SegmentationModel> model;
    ImagePtr photo;
    if (!salientOnPhoto(state, model, photo)) return;
    for (auto _ : state) {
        if (first) {
            state.PauseTiming();
            model.reset(); // its tensors' memory given back before the next is loaded
            model = salientOnXnnpack(state);
            state.ResumeTiming();
            if (!model) break;
        }
        benchmark::DoNotOptimize(model->predictAtModelSize(*photo, MaskPolarity::SubjectDark));
    }
    reportRunnerThreads(state);
}
void BM_SalientFirstForward(benchmark::State& state) {
    salientForward(state, true);
}
BENCHMARK(BM_SalientFirstForward)
    ->Name("salient_first_forward_2048x1536/ours")
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
void BM_SalientWarmForward(benchmark::State& state) {
    salientForward(state, false);
}
BENCHMARK(BM_SalientWarmForward)
    ->Name("salient_first_forward_2048x1536/peer-warm")
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
