#pragma once
// The crash hook of the window process. A fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGABRT) or an exception that reaches std::terminate on the main thread writes a crash
// report into the configuration home's "crashes" folder and names it on standard error, then
// hands the fault to what was installed before. The signal path uses async-signal-safe calls
// only: paths and fixed texts are prepared at installation, the report is streamed into
// the file from fixed buffers. Off the main thread a fault is only logged (under
// tavrik::panic, with the thread's name); inside formula or diagram layout only a warning
// under tavrik::math is given.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

namespace tavrik {

void install_panic_hook(const std::filesystem::path& config_home);

// Of the file names of one listing of the "logs" folder, in listing order, the place of the
// greatest (by bytes; the later of equal ones) that begins "tavrik"; none when no name does.
// Async-signal-safe: the crash report calls it.
std::optional<std::size_t> newest_log_file(std::span<const std::string_view> names);

}  // namespace tavrik
