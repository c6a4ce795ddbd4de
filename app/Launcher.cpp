// NewTintora's launcher: starts the app's program (NewTintora-app, beside it) with the heap set up
// for photo-sized memory (LaunchEnvironment.h), passing its arguments on unchanged. It loads only
// the C and C++ runtimes, so it costs about a millisecond before the program's own start.

#include "app/LaunchEnvironment.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    (void)argc;
    char self[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) {
        std::fprintf(stderr, "NewTintora: cannot find its own folder: %s\n", std::strerror(errno));
        return 127;
    }
    self[n] = '\0';
    std::string program(self);
    program = program.substr(0, program.rfind('/') + 1) + "NewTintora-app";
    const std::string tunables =
        tintora::launch::tunablesWith(std::getenv(tintora::launch::kTunablesVariable));
    ::setenv(tintora::launch::kTunablesVariable, tunables.c_str(), 1);
    ::execv(program.c_str(), argv);
    std::fprintf(stderr, "NewTintora: cannot start %s: %s\n", program.c_str(), std::strerror(errno));
    return 127;
}
