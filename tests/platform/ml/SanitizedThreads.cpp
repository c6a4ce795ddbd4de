// Under ThreadSanitizer, OpenCV runs its loops on the calling thread. Its TBB workers are
// joined through TBB's own synchronisation, which the sanitizer cannot see (neither library
// is built with it): once a loop body on a worker has read the caller's stack, the caller's
// next use of that stack memory is reported as a race, and the worker's side of the report
// has often left the sanitizer's history, so no suppression can name it.

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

namespace {

#if defined(__SANITIZE_THREAD__)
class SerialOpenCvLoops : public ::testing::Environment {
public:
    void SetUp() override { cv::setNumThreads(1); }
};
const auto* const kSerialLoops = ::testing::AddGlobalTestEnvironment(new SerialOpenCvLoops);
#endif

} // namespace
