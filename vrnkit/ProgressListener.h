#pragma once
// Receives the progress of one queued request.

#include <string>

namespace vrnkit {

class ProgressListener {
public:
    virtual ~ProgressListener() = default;
    // 0...1.
    virtual void progressUpdate(double fraction) = 0;
    virtual void progressStart() {}
    virtual void progressEnd() {}
    // The request ended without a usable result (download, or what its owner did with it).
    virtual void progressFailed(const std::string& /*reason*/) {}
};

} // namespace vrnkit
