#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <variant>

#include "app/process/counting_allocator.h"
#include "app/process/command_line/parse_cli.h"
#include "app/process/logging/log_outputs.h"
#include "app/launch/run.h"
#include "shared/detached_threads.h"

#if defined(__GLIBC__)
#include <malloc.h>
#include <pthread.h>
#include <sys/resource.h>
#endif

// The program's entry: read the command line, then run the window.
int main(int argc, char** argv) {
    // Each thread's heap grows by 64 MB at a time rather than a page: opening a large vault
    // fills a million-note index on several threads, and growing their heaps page by page took
    // a system call each, holding up the other threads' page faults. Untouched pages of the
    // pad cost no memory.
    // Under a limit on the address space (ulimit -v) each thread's arena would take 64 MB of it
    // and each thread's stack 8 MB, used or not, and threads and mappings then fail long before
    // memory runs out: all threads share two arenas, heaps grow as they did, and a thread
    // started without a size of its own gets 2 MB of stack.
#if defined(__GLIBC__)
    rlimit space{};
    if (getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY) {
        mallopt(M_ARENA_MAX, 2);
        pthread_attr_t small;
        if (pthread_attr_init(&small) == 0) {
            if (pthread_attr_setstacksize(&small, std::size_t{2} << 20) == 0) (void)pthread_setattr_default_np(&small);
            pthread_attr_destroy(&small);
        }
    } else {
        mallopt(M_TOP_PAD, 64 << 20);
    }
#endif
    tavrik::install_counting_allocator();
    // Libraries that log through spdlog never print into a subcommand's output.
    tavrik::install_log_forwarding();
    auto parsed = tavrik::parse_cli(argc, argv);
    if (auto* exit = std::get_if<tavrik::CliExit>(&parsed)) return exit->code;
    const int code = tavrik::run(std::move(std::get<tavrik::RunOptions>(parsed)));
    // Quitting stops plugins' scripts without waiting for them; one still in a call when the
    // window is gone gets a moment to end. Past that the process ends without destroying the
    // static objects such a thread may still read.
    if (tavrik::detached_threads_running() > 0 &&
        !tavrik::wait_for_detached_threads(std::chrono::steady_clock::now() + std::chrono::seconds(1))) {
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}
