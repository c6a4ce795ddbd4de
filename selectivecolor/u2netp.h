#pragma once
// The packaged salient-object model "u2netp": subject light on a dark ground at the model's
// own output size (kOutputSize square), whatever the photo's size. Without an installed
// network file the model-free salient-object back end stands in for it.

#include "platform/graphics/Image.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::ml {
class SubjectSegmenter;
}

namespace tintora {

class u2netp {
public:
    static constexpr int kOutputSize = 320;
    // Loads the model; nothing (with a reason in `error`) when it cannot be loaded.
    static std::shared_ptr<u2netp> create(std::string* error = nullptr);

    // The saliency map of the photo stretched to the model's input (scale to fill).
    platform::graphics::ImagePtr prediction(const platform::graphics::ImagePtr& image) const;

    explicit u2netp(const platform::ml::SubjectSegmenter* model) : model(model) {}
    const platform::ml::SubjectSegmenter* model;
};

// A value a model takes or gives under a feature name: an image, or a multi-array of floats
// with its shape.
struct MLFeatureValue {
    platform::graphics::ImagePtr image;
    std::vector<float> multiArray;
    std::vector<int> shape;
};

// Named feature values, as a model takes them in and gives them out.
class MLFeatureProvider {
public:
    virtual ~MLFeatureProvider() = default;
    virtual std::vector<std::string> featureNames() const = 0;
    // Nothing for a name the provider does not have.
    virtual std::optional<MLFeatureValue> featureValue(const std::string& featureName) const = 0;
};

// The model's input: its one image, under the name "in_0".
class u2netpInput : public MLFeatureProvider {
public:
    static constexpr const char* kFeatureName = "in_0";
    explicit u2netpInput(platform::graphics::ImagePtr image) : in_0(std::move(image)) {}
    std::vector<std::string> featureNames() const override { return {kFeatureName}; }
    std::optional<MLFeatureValue> featureValue(const std::string& featureName) const override;

    platform::graphics::ImagePtr in_0;
};

// The model's output: the names and values of the provider the model gave, passed through.
class u2netpOutput : public MLFeatureProvider {
public:
    explicit u2netpOutput(std::shared_ptr<const MLFeatureProvider> features)
        : provider(std::move(features)) {}
    std::vector<std::string> featureNames() const override;
    std::optional<MLFeatureValue> featureValue(const std::string& featureName) const override;

    std::shared_ptr<const MLFeatureProvider> provider;
};

} // namespace tintora
