#include "platform/ml/SegmentationModel.h"

#include "platform/foundation/Log.h"
#include "platform/ml/opencv/ImageBridge.h"
#include "platform/ml/opencv/OnnxModel.h"
#include "platform/ml/opencv/OpenCvParts.h"
#include "platform/ml/opencv/XnnpackNetwork.h"

#include <opencv2/dnn.hpp>
#include <opencv2/dnn/shape_utils.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace platform::ml {

namespace log = platform::foundation::log;

struct SegmentationModel::Impl {
    std::mutex mutex;
    // The graph on XNNPACK when it builds there; OpenCV's network otherwise.
    std::unique_ptr<opencv::XnnpackNetwork> fast;
    std::vector<float> lastInput; // the last run's input on XNNPACK, whose memory the run reuses
    bool ran = false;
    cv::dnn::Net net;
    // The network's first output. A plain forward() answers the last layer's, which in a network
    // with side outputs (a salient-object network's coarser maps) is not the map it is read for.
    std::string output;

    // Whether an output of this shape holds a map `firstChannel` reads.
    static bool usableShape(const cv::dnn::MatShape& shape) {
        if (shape.size() == 4) return shape[0] >= 1 && shape[1] >= 1 && shape[2] >= 1 && shape[3] >= 1;
        if (shape.size() == 3) return shape[0] >= 1 && shape[1] >= 1 && shape[2] >= 1;
        return shape.size() == 2 && shape[0] >= 1 && shape[1] >= 1;
    }

    // The network's map as CV_32F H×W: first output, first channel. Empty when the output has
    // no usable shape.
    static cv::Mat firstChannel(const cv::Mat& out) {
        if (out.empty() || out.depth() != CV_32F || !usableShape(cv::dnn::shape(out))) return {};
        if (out.dims == 4)
            return cv::Mat(out.size[2], out.size[3], CV_32F, const_cast<uchar*>(out.ptr())).clone();
        if (out.dims == 3)
            return cv::Mat(out.size[1], out.size[2], CV_32F, const_cast<uchar*>(out.ptr())).clone();
        return out.clone();
    }

    cv::Mat run(const cv::Mat& blob) {
        std::lock_guard lock(mutex);
        net.setInput(blob);
        ran = true;
        return firstChannel(net.forward(output));
    }

    // The map for an input already at the network's size, on XNNPACK.
    cv::Mat runFast(const cv::Mat& bgr, const SegmentationModelOptions& o) {
        std::lock_guard lock(mutex);
        float* in = fast->input();
        float scale[3], shift[3];
        for (int c = 0; c < 3; ++c) {
            const float s = o.std[c] != 0 ? o.std[c] : 1.0f;
            scale[c] = 1.0f / (255.0f * s);
            shift[c] = -o.mean[c] / s;
        }
        for (int y = 0; y < bgr.rows; ++y) {
            const cv::Vec3b* row = bgr.ptr<cv::Vec3b>(y);
            for (int x = 0; x < bgr.cols; ++x, in += 3)
                for (int c = 0; c < 3; ++c)
                    in[c] = row[x][o.rgb ? 2 - c : c] * scale[c] + shift[c];
        }
        lastInput.assign(fast->input(), in);
        ran = true;
        cv::Mat map(fast->outputHeight(), fast->outputWidth(), CV_32F);
        if (!fast->run(map.ptr<float>())) return {};
        return map;
    }

    void forwardAgain() {
        std::lock_guard lock(mutex);
        if (!ran) return;
        if (fast) {
            std::copy(lastInput.begin(), lastInput.end(), fast->input());
            std::vector<float> map(static_cast<std::size_t>(fast->outputHeight()) * fast->outputWidth());
            fast->run(map.data());
        } else {
            net.forward(output);
        }
    }
};

namespace {

cv::Mat makeBlob(const cv::Mat& bgr, const SegmentationModel::Options& o) {
    // blobFromImage gives planar float 0…255 in the chosen channel order; the mean and standard
    // deviation are per channel on 0…1, applied plane by plane.
    cv::Mat blob = cv::dnn::blobFromImage(bgr, 1.0 / 255.0, cv::Size(o.inputWidth, o.inputHeight),
                                          cv::Scalar(), o.rgb, false, CV_32F);
    const int plane = o.inputWidth * o.inputHeight;
    float* p = blob.ptr<float>();
    for (int c = 0; c < 3; ++c) {
        float m = o.mean[c], s = o.std[c] != 0 ? o.std[c] : 1.0f;
        cv::Mat ch(1, plane, CV_32F, p + static_cast<std::size_t>(c) * plane);
        ch.convertTo(ch, CV_32F, 1.0 / s, -m / s);
    }
    return blob;
}

cv::Mat toGrey(const cv::Mat& map, SegmentationModel::OutputRange range) {
    cv::Mat grey;
    switch (range) {
    case SegmentationModel::OutputRange::ZeroToOne:
        map.convertTo(grey, CV_8U, 255.0);
        break;
    case SegmentationModel::OutputRange::MinusOneToOne:
        map.convertTo(grey, CV_8U, 127.5, 127.5);
        break;
    case SegmentationModel::OutputRange::MinMax: {
        double lo = 0, hi = 0;
        cv::minMaxLoc(map, &lo, &hi);
        if (!(hi > lo))
            grey = cv::Mat::zeros(map.size(), CV_8U);
        else
            map.convertTo(grey, CV_8U, 255.0 / (hi - lo), -lo * 255.0 / (hi - lo));
        break;
    }
    }
    return grey; // convertTo saturates: out-of-range values clamp to 0 and 255
}

} // namespace

std::shared_ptr<SegmentationModel::Impl>
opencv::loadModel(const std::string& path, const SegmentationModelOptions& options, std::string* error) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<SegmentationModel::Impl> {
        if (error) *error = why;
        log::warning("SegmentationModel: " + why);
        return nullptr;
    };
    auto impl = std::make_shared<SegmentationModel::Impl>();
    if (options.runner != SegmentationRunner::OpenCvDnn) {
        std::string why;
        if (auto model = opencv::OnnxModel::readFile(path, &why))
            impl->fast = opencv::XnnpackNetwork::build(*model, options.inputHeight, options.inputWidth, &why);
        if (impl->fast && impl->fast->inputChannels() != 3) {
            impl->fast.reset();
            why = "the input is not a colour image";
        }
        if (impl->fast) return impl;
        if (options.runner == SegmentationRunner::Xnnpack)
            return fail("cannot build model " + path + " on XNNPACK: " + why);
        log::info("SegmentationModel: " + path + " runs on OpenCV's DNN module (" + why + ")");
    }
    try {
        impl->net = cv::dnn::readNetFromONNX(path);
        if (impl->net.empty()) return fail("model file is empty: " + path);
        impl->net.setPreferableBackend(cv::dnn::DNN_BACKEND_OPENCV);
        impl->net.setPreferableTarget(cv::dnn::DNN_TARGET_CPU);
        const std::vector<std::string> outputs = impl->net.getUnconnectedOutLayersNames();
        if (outputs.empty()) return fail("model has no output: " + path);
        impl->output = outputs.front();
        // The shapes the graph gives an input of the options' size, worked out without a run (a
        // run costs as much as a photo's): they prove the graph fits that input and yields a map
        // we can read.
        std::vector<cv::dnn::MatShape> inShapes, outShapes;
        impl->net.getLayerShapes(cv::dnn::MatShape{1, 3, options.inputHeight, options.inputWidth},
                                 impl->net.getLayerId(impl->output), inShapes, outShapes);
        if (outShapes.empty() || !SegmentationModel::Impl::usableShape(outShapes.front()))
            return fail("model output is not a segmentation map: " + path);
    } catch (const cv::Exception& e) {
        return fail("cannot load model " + path + ": " + e.what());
    } catch (const std::exception& e) {
        return fail("cannot load model " + path + ": " + e.what());
    }
    return impl;
}

std::optional<GreyMask> opencv::predictAtModelSize(SegmentationModel::Impl& model,
                                                   const SegmentationModelOptions& options,
                                                   const graphics::Image& image, MaskPolarity polarity) {
    try {
        cv::Mat input =
            ImageBridge::uprightBgrStretched(image, cv::Size(options.inputWidth, options.inputHeight));
        cv::Mat map = model.fast ? model.runFast(input, options) : model.run(makeBlob(input, options));
        if (map.empty()) {
            log::warning("SegmentationModel: unexpected output shape");
            return std::nullopt;
        }
        cv::Mat grey = toGrey(map, options.outputRange);
        if (polarity == MaskPolarity::SubjectDark) cv::bitwise_not(grey, grey);
        return ImageBridge::toMask(grey, polarity);
    } catch (const cv::Exception& e) {
        log::warning(std::string("SegmentationModel: run failed: ") + e.what());
        return std::nullopt;
    }
}

SegmentationRunner opencv::modelRunner(const SegmentationModel::Impl& model) {
    return model.fast ? SegmentationRunner::Xnnpack : SegmentationRunner::OpenCvDnn;
}

void opencv::forwardModelAgain(SegmentationModel::Impl& model) {
    model.forwardAgain();
}

} // namespace platform::ml
