// The database snapshot and settings file that point the app's two server features at a
// test's ProcessingServer (its hosts, certificates and key), for walks that meet them.

#pragma once

#include "tests/e2e/E2eSupport.h"
#include "tests/support/ProcessingServer.h"

namespace e2e {

// Writes two files that lead the app to a running ProcessingServer: the bundled database with its
// two server sections replaced, and a property list with the hosts, certificate files and
// credentials. The writer takes the addresses from the server as it stands at the call, so the
// server has to exist first. It returns both paths, and arguments() turns them into command-line
// options for the run.
struct ServerConfiguration {
    fs::path snapshot, settings;
    // The app's arguments that read them.
    std::vector<std::string> arguments() const {
        return {"--database", snapshot.string(), "--settings", settings.string()};
    }
};

inline ServerConfiguration writeServerConfiguration(const test_support::ProcessingServer& server,
                                                    const fs::path& dir) {
    using test_support::ProcessingServer;
    const auto& c = test_support::TestCertificates::shared();
    auto db = json::parse(readAll(fs::path(TINTORA_RESOURCES_DIR) / "RealtimeDatabase.json"));
    // Assigning the whole section drops whatever the bundled snapshot held there. The maxRes of
    // 1024 is the picture size the colourisation test expects at the server.
    db["Colorization"] = {{"pingURL", "https://" + server.processingHost() + "/ping"},
                          {"modelURL", "https://" + server.processingHost() + "/predictions/colorization"},
                          {"maxRes", 1024}};
    // Widths and heights are strings here, while the test expects plain numbers in the request
    // body.
    db["AiArt"] = {
        {"BaseURL", server.textToImageEndpoint()},
        {"imageSize",
         {{"s1", {{"width", "512"}, {"height", "512"}}}, {"s2", {{"width", "768"}, {"height", "512"}}}}},
        {"promptStyle", {{"p1", {{"typeName", "Default"}}}, {"p2", {{"typeName", "anime"}}}}}};
    ServerConfiguration out;
    out.snapshot = dir / "database.json";
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the app reads it.
    std::ofstream(out.snapshot) << db.dump();
    out.settings = dir / "settings.plist";
    // Text goes in unescaped, so a value must not contain < or &.
    auto entry = [](const std::string& key, const std::string& value) {
        return "<key>" + key + "</key><string>" + value + "</string>";
    };
    std::ofstream(out.settings) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                                << entry("ProcessingServerHost", server.processingHost())
                                << entry("ProcessingServerCAFile", c.caFile.string())
                                << entry("ClientCertificateFile", c.clientP12.string())
                                << entry("ClientCertificatePassword", c.clientPassword)
                                << entry("TextToImageHost", server.textToImageHost())
                                << entry("TextToImageCAFile", c.caFile.string())
                                << entry("TextToImageAPIKey", ProcessingServer::kAPIKey)
                                << "</dict></plist>\n";
    return out;
}

} // namespace e2e
