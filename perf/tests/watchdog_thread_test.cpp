#include "perf/watchdog.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace tavrik {
namespace {

int threads_named(const std::string& name) {
    int count = 0;
    DIR* dir = opendir("/proc/self/task");
    if (dir == nullptr) return -1;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
        std::string line;
        std::getline(comm, line);
        if (line == name) ++count;
    }
    closedir(dir);
    return count;
}

TEST(Watchdog, StartsOneNamedThread) {
    start_watchdog([](const std::string&) {});
    start_watchdog([](const std::string&) {});
    for (int i = 0; i < 200 && threads_named("tavrik watchdog") == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(threads_named("tavrik watchdog"), 1);
}

}  // namespace
}  // namespace tavrik
