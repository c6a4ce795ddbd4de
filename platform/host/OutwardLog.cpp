#include "platform/host/OutwardLog.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/ui/Application.h"

#ifdef TINTORA_HOST_HAS_SERVICES
#include "platform/services/StoreProductSheet.h"
#endif

#include <fstream>
#include <mutex>

namespace platform::host {

namespace fs = std::filesystem;
using foundation::Dictionary;
using foundation::Value;

namespace {

std::mutex& outwardLogMutex() {
    static std::mutex m;
    return m;
}

void appendOutwardLine(const Dictionary& entry) {
    const std::string line = foundation::Json::serialize(Value(entry)) + "\n";
    std::lock_guard lock(outwardLogMutex());
    const fs::path file = OutwardLog::path();
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::app);
    out << line;
    out.flush();
    if (!out) foundation::log::warning("Cannot append to " + file.string());
}

} // namespace

fs::path OutwardLog::path() {
    return foundation::Sandbox::library() / "Logs" / "outward.jsonl";
}

void OutwardLog::install() {
    ui::Application::shared().setOutwardURLRecorder([](const std::string& url) { recordURL(url); });
#ifdef TINTORA_HOST_HAS_SERVICES
    services::StoreProductSheet::setPresentationRecorder(
        [](const Dictionary& parameters) { recordProductSheet(parameters); });
#endif
}

void OutwardLog::uninstall() {
    ui::Application::shared().setOutwardURLRecorder(nullptr);
#ifdef TINTORA_HOST_HAS_SERVICES
    services::StoreProductSheet::setPresentationRecorder(nullptr);
#endif
}

void OutwardLog::recordURL(const std::string& url) {
    appendOutwardLine(Dictionary{{"kind", Value("url")}, {"url", Value(url)}});
}

void OutwardLog::recordProductSheet(const Dictionary& parameters) {
    appendOutwardLine(Dictionary{{"kind", Value("productSheet")}, {"parameters", Value(parameters)}});
}

} // namespace platform::host
