// main() of every test program: runs the tests in the checkout, and leaves its absolute path in
// TAVRIK_SOURCE_DIR. The checkout's location is compiled in here only, so that test objects
// are the same in every clone (a compiler cache shares them); TAVRIK_SOURCE_DIR set in the
// environment overrides it.

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include <gtest/gtest.h>

#include "shared/detached_threads.h"

int main(int argc, char** argv) {
    const char* checkout = std::getenv("TAVRIK_SOURCE_DIR");
    if (!checkout || !*checkout) checkout = TAVRIK_CHECKOUT;
    char absolute[PATH_MAX];
    if (chdir(checkout) != 0 || !getcwd(absolute, sizeof absolute) ||
        setenv("TAVRIK_SOURCE_DIR", absolute, 1) != 0) {
        std::fprintf(stderr, "cannot enter the checkout %s: %s\n", checkout, std::strerror(errno));
        return 1;
    }
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // A plugin's script stopped by a test's end may still be in a call: the static objects it
    // reads are destroyed once main returns.
    if (!tavrik::wait_for_detached_threads(std::chrono::steady_clock::now() + std::chrono::seconds(60))) {
        std::fprintf(stderr, "threads left to run on their own were still running a minute after the tests\n");
        std::fflush(nullptr);
        std::_Exit(result == 0 ? 1 : result);
    }
    return result;
}
