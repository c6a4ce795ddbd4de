/*
 * Ties a test to servers of its own by writing their hosts, certificates and key into the
 * process-wide build settings. SetUp has to write them before colorize runs, because the module
 * takes the shared client unless the test passes one. colorize chains the health check to the
 * upload and gathers the answer in an Outcome. TearDown puts the shared state back, since the
 * settings, the client and the health flag outlive the fixture.
 */
#pragma once
// The app harness with the test's processing and text-to-image servers configured as the
// build settings name them, and a helper that runs one colourisation request to its end.

#include "tests/support/AppHarness.h"
#include "tests/support/ProcessingServer.h"

#include "platform/services/BuildSettings.h"
#include "serverprocessing/ColorizationFirebase.h"
#include "serverprocessing/ImageProcessingServerModule.h"

#include <gtest/gtest.h>

namespace tintora::testing {

using platform::services::BuildSettings;

class ServerFixture : public ::testing::Test {
protected:
    AppHarness harness;
    test_support::ProcessingServer server;

    void SetUp() override {
        ASSERT_TRUE(test_support::TestCertificates::shared().ok);
        configure();
    }
    // Runs after a failed assertion too, while the server member still exists, so a test may end
    // early without calling releaseHold itself.
    void TearDown() override {
        server.releaseHold();
        BuildSettings::shared().reload();
        NetworkClient::setShared(nullptr);
        ServerCommunicator::isServerHealthy = false;
    }

    // The settings of a correctly configured installation.
    void configure() {
        const auto& c = test_support::TestCertificates::shared();
        auto& s = BuildSettings::shared();
        s.setValue(BuildSettings::kProcessingServerHost, server.processingHost());
        s.setValue(BuildSettings::kProcessingServerCAFile, c.caFile.string());
        s.setValue(BuildSettings::kClientCertificateFile, c.clientP12.string());
        s.setValue(BuildSettings::kClientCertificatePassword, c.clientPassword);
        s.setValue(BuildSettings::kTextToImageHost, server.textToImageHost());
        s.setValue(BuildSettings::kTextToImageCAFile, c.caFile.string());
        s.setValue(BuildSettings::kTextToImageAPIKey, std::string(test_support::ProcessingServer::kAPIKey));
        // Comes after the host is written, because the node's default URLs are built on the
        // configured host.
        ColorizationFirebase::shared().reset();
        NetworkClient::setShared(nullptr);
    }

    // The status starts as success, so it means nothing until completions is 1. A count of 0 says
    // no answer came, and 2 would show a completion that ran twice.
    struct Outcome {
        int completions = 0;
        platform::graphics::ImagePtr image;
        ResponseStatus status = ResponseStatus::success;
        ResponseDetail detail;
    };

    // Health check, then upload, as the router runs them; settles (real network answers)
    // without moving the virtual clock. The outcome fills in when the completion comes.
    std::shared_ptr<Outcome> colorize(const ImageRequestModelPtr& model,
                                      std::shared_ptr<NetworkClient> client = nullptr, double pingTimeout = 5,
                                      std::function<void(ImageProcessingServerModule&)> started = {}) {
        auto outcome = std::make_shared<Outcome>();
        auto module = ImageProcessingServerModule::create(client ? client : NetworkClient::shared());
        module->serverComm->pingTimeout = pingTimeout;
        // The callback holds its own references to the module, the model and the outcome, so an
        // answer that arrives after colorize has returned still finds them alive. The upload call
        // is made for an unhealthy server too, and the module gets the flag.
        module->serverComm->checkServerStatus(
            model->pingURL.value_or(""), [module, model, outcome](bool healthy) {
                module->sendColorizationRequest(model, healthy, {}, {},
                                                [outcome](const platform::graphics::ImagePtr& image,
                                                          ResponseStatus status, const ResponseDetail& d) {
                                                    ++outcome->completions;
                                                    outcome->image = image;
                                                    outcome->status = status;
                                                    outcome->detail = d;
                                                });
            });
        // Called with the check already under way but before settling, so a test can act on a
        // running request.
        if (started) started(*module);
        harness.settle();
        return outcome;
    }

    // The first byte climbs from left to right and the second from top to bottom: with w = 3 the
    // columns get 0, 127 and 255. The max keeps a side of one pixel from dividing by zero.
    static platform::graphics::ImagePtr gradientPhoto(int w, int h) {
        std::vector<std::uint8_t> px(std::size_t(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                auto* p = &px[(std::size_t(y) * w + x) * 4];
                p[0] = std::uint8_t(255 * x / std::max(1, w - 1));
                p[1] = std::uint8_t(255 * y / std::max(1, h - 1));
                p[2] = 180;
                p[3] = 255;
            }
        return platform::graphics::Image::create(w, h, std::move(px));
    }
};

} // namespace tintora::testing
