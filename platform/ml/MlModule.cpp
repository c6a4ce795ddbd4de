#include "platform/ml/MlModule.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Trace.h"

#include <atomic>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>

namespace platform::ml {

namespace log = platform::foundation::log;

namespace {

struct Loaded {
    const MlModuleFunctions* functions = nullptr;
    std::string problem; // why loading failed, empty when loaded
};

Loaded open(const std::string& path) {
    foundation::trace::Span span("ml.module.load");
    Loaded loaded;
    // Kept for the rest of the run: networks, masks and cascades it made live until the process
    // ends. Bound lazily, as linked libraries are: the loader's lock is held while this loads, and
    // binding every function of OpenCV's libraries up front would keep other threads' loads (new
    // threads' storage, the window system's modules) waiting that much longer. A module of another
    // build is refused by its version before any of its functions is called.
    void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
        const char* why = dlerror();
        loaded.problem = why ? why : path + " cannot be loaded";
        return loaded;
    }
    using Entry = const MlModuleFunctions* (*)(std::uint32_t);
    auto entry = reinterpret_cast<Entry>(dlsym(handle, "tintora_ml_opencv_module"));
    if (!entry) {
        loaded.problem = path + " has no machine-learning entry point";
        return loaded;
    }
    loaded.functions = entry(MlModuleFunctions::kVersion);
    if (!loaded.functions) loaded.problem = path + " was built for another version of the app";
    return loaded;
}

const Loaded& loadOnce() {
    // The first caller loads; callers meanwhile wait for that load rather than start their own.
    static const Loaded loaded = [] {
        Loaded result = open(MlModule::path());
        if (!result.functions)
            log::warning("Machine learning is not available (" + result.problem +
                         "): face checks find no faces and no automatic mask is made");
        return result;
    }();
    return loaded;
}

std::string moduleFileName() {
#ifdef TINTORA_ML_MODULE_NAME
    return TINTORA_ML_MODULE_NAME;
#else
    return "libplatform_ml_opencv.so";
#endif
}

} // namespace

const MlModuleFunctions* MlModule::functions(std::string* error) {
    const Loaded& loaded = loadOnce();
    if (error) *error = loaded.problem;
    return loaded.functions;
}

void MlModule::preload() {
    static std::atomic<bool> started{false};
    if (started.exchange(true)) return;
    foundation::dispatch::global(foundation::dispatch::Priority::Background).async([] { loadOnce(); });
}

std::string MlModule::path() {
    namespace fs = std::filesystem;
    if (const char* env = std::getenv("TINTORA_ML_MODULE"); env && *env) return env;
    // Beside this library, wherever the two were put together; then where the build wrote it.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&MlModule::path), &info) && info.dli_fname) {
        std::error_code ec;
        const fs::path beside = fs::path(info.dli_fname).parent_path() / moduleFileName();
        if (fs::is_regular_file(beside, ec)) return beside.string();
    }
#ifdef TINTORA_ML_MODULE_PATH
    return TINTORA_ML_MODULE_PATH;
#else
    return moduleFileName();
#endif
}

} // namespace platform::ml
