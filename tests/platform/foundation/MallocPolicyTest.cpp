// Memory a background thread frees goes back to the system, as the main thread's does: a
// photo-sized buffer made and dropped on a worker (the GL thread makes many) must not stay
// resident once the allocator has been asked to trim.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <malloc.h>
#include <thread>
#include <unistd.h>

namespace {

[[maybe_unused]] double residentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Writes every page of a block and frees it; the compiler may not drop the pair.
[[maybe_unused]] void touchAndFree(void* block, std::size_t size) {
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, size);
    asm volatile("" : : "r"(block) : "memory");
    std::free(block);
}

TEST(MallocPolicyTest, BuffersFreedOnAWorkerThreadLeaveNothingResident) {
#if !defined(__GLIBC__) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "about glibc's own allocator";
#else
    constexpr std::size_t kLarge = 24u << 20, kPhoto = 16u << 20;
    malloc_trim(0);
    const double before = residentMegabytes();
    std::thread([&] {
        // Freeing a large mapped block raises the allocator's thresholds, so the next
        // photo-sized block comes from the heap of whichever arena serves this thread.
        touchAndFree(std::malloc(kLarge), kLarge);
        touchAndFree(std::malloc(kPhoto), kPhoto);
    }).join();
    malloc_trim(0);
    EXPECT_LT(residentMegabytes() - before, 4.0);
#endif
}

} // namespace
