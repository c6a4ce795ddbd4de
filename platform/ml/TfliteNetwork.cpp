/*
 * Reads a TensorFlow Lite file into memory, has the ML module build a network from the bytes, and
 * runs it on float tensors. `loadFile` hands its bytes to `loadBytes`, which also records the
 * input shape that `run` passes back to the module with each input.
 */
#include "platform/ml/TfliteNetwork.h"

#include "platform/ml/MlModule.h"

#include <fstream>

namespace platform::ml {

TfliteNetwork::TfliteNetwork(std::shared_ptr<Impl> impl) : m_impl(std::move(impl)) {}
TfliteNetwork::~TfliteNetwork() = default;

std::shared_ptr<TfliteNetwork> TfliteNetwork::loadFile(const std::string& path, std::string* error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        if (error) *error = path + ": cannot be read";
        return nullptr;
    }
    // The extra parentheses round the first argument keep this from being parsed as a function
    // declaration.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::string why;
    auto network = loadBytes(bytes, &why);
    // The reason is collected in a local string so that the path can be put before it.
    if (!network && error) *error = path + ": " + why;
    return network;
}

std::shared_ptr<TfliteNetwork> TfliteNetwork::loadBytes(const std::vector<std::uint8_t>& bytes,
                                                        std::string* error) {
    std::string why;
    const auto* functions = MlModule::functions(&why);
    if (!functions) {
        if (error) *error = why;
        return nullptr;
    }
    int shape[3] = {};
    auto impl = functions->loadNetwork(bytes, shape, error);
    if (!impl) return nullptr;
    auto network = std::shared_ptr<TfliteNetwork>(new TfliteNetwork(std::move(impl)));
    // The loader fills `shape` in the order height, width, channels; `run` must pass the sizes
    // back in that same order.
    network->m_inH = shape[0];
    network->m_inW = shape[1];
    network->m_inC = shape[2];
    return network;
}

std::vector<float> TfliteNetwork::run(const std::vector<float>& nhwc, std::vector<int>* shape) const {
    // A network exists only once the module is loaded.
    const int inputShape[3] = {m_inH, m_inW, m_inC};
    return MlModule::functions()->runNetwork(*m_impl, inputShape, nhwc, shape);
}

void TfliteNetwork::forwardAgain() const {
    MlModule::functions()->forwardAgain(*m_impl);
}

} // namespace platform::ml
