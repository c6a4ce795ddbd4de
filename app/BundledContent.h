#pragma once
// The app's own copy of the content server's files: the image loader answers the bundled
// database's "mainBase" location from resources/content/, so every filter look shows
// without a network. Any other content base is fetched for real.

namespace tintora {

class BundledContent {
public:
    // Maps the bundled snapshot's "mainBase" to the packaged folder; installs the
    // connection monitor's no-connection alert.
    static void install();
};

} // namespace tintora
