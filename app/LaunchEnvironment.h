#pragma once
// The environment the app's program starts in, set by the launcher (Launcher.cpp) before the
// C library reads it.
//
// Photos, decode buffers and the GL driver's textures are tens of megabytes each, and every
// 4 KB page of fresh memory costs a fault when it is first written (about 14 µs on the machines
// we run on): opening an editor spent hundreds of milliseconds there, most of it inside the
// GL driver's texture stores, which our code never sees allocated. The C library's heap asks
// the kernel for 2 MB pages when its "glibc.malloc.hugetlb=1" tunable is set, and tunables are
// read only as a process starts: hence a launcher that sets it and starts the program.

#include <string>

namespace tintora::launch {

inline constexpr const char* kTunablesVariable = "GLIBC_TUNABLES";
inline constexpr const char* kHugePageHeap = "glibc.malloc.hugetlb=1";

// The tunables to start with, given those already set (null when none): ours added, unless the
// caller already chose a value for the same tunable.
inline std::string tunablesWith(const char* existing) {
    const std::string current = existing ? existing : "";
    if (current.find("glibc.malloc.hugetlb=") != std::string::npos) return current;
    return current.empty() ? std::string(kHugePageHeap) : current + ":" + kHugePageHeap;
}

} // namespace tintora::launch
