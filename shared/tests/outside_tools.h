#pragma once
// Tests that need an outside program, font or file-system feature: when it is missing the
// test is skipped with the reason, except under CI=true, where it fails, so an oracle never
// stops running unnoticed. scripts/setup installs what they need.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace tavrik::testing_ci {

inline bool running_in_ci() {
    const char* value = std::getenv("CI");
    return value && std::string_view(value) == "true";
}

}  // namespace tavrik::testing_ci

// Fails under CI=true, skips elsewhere; returns from the test (or SetUp) either way.
#define TAVRIK_MISSING_TOOL(reason)                                                      \
    do {                                                                                 \
        if (::tavrik::testing_ci::running_in_ci()) {                                     \
            FAIL() << (reason) << " (CI=true runs every oracle: run scripts/setup)";     \
        } else {                                                                         \
            GTEST_SKIP() << (reason);                                                    \
        }                                                                                \
    } while (0)
