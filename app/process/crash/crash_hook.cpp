#include "app/process/crash/crash_hook.h"

#include <dirent.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <exception>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/process/crash/crash_reports.h"
#include "app/process/logging/log.h"
#include "shared/version.h"
#include "core/vault/state_writer.h"
#include "shared/utf8.h"
#include "ui/views/diagrams/diagram_registry.h"
#include "ui/views/math/formula.h"

namespace tavrik {
namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr std::size_t kLogLines = 60;

// Prepared at installation; read by the handler only.
struct Prepared {
    char home[4096] = {};
    char crashes[4096] = {};
    char logs[4096] = {};
    char header_tail[512] = {};  // the "On:" and "Loaded at:" lines
    long utc_offset = 0;         // seconds east of UTC
    struct sigaction previous[32] = {};
    pid_t main_tid = 0;
    char process_name[16] = {};
};
Prepared prepared;
bool installed = false;
std::terminate_handler previous_terminate = nullptr;
std::atomic<int> in_handler{0};
char pending_description[2048] = {};  // an exception's text, handed from terminate to SIGABRT
// The handler runs here: its texts and the unwinder take tens of kilobytes, several times that
// under sanitizers; overflowing it would write over the paths prepared above.
alignas(16) char alternate_stack[512 * 1024];
char tail[256 * 1024];
// Set while a formula is laid out or a drawing is made on this thread: a fault there is only
// logged, and the code that ran it catches what it can.
bool drawing_or_formula() { return math::in_formula_layout() || drawing_flag(); }

// A fixed buffer for the few short texts the handler composes.
struct Text {
    char data[8192];
    std::size_t n = 0;
    void add(const char* s, std::size_t len) {
        for (std::size_t i = 0; i < len && n < sizeof data; ++i) data[n++] = s[i];
    }
    void add(const char* s) { add(s, std::strlen(s)); }
    void number(std::uint64_t v, int width = 0) {
        char digits[24];
        int k = 0;
        do {
            digits[k++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v > 0);
        for (int pad = k; pad < width; ++pad) add("0", 1);
        while (k > 0) add(&digits[--k], 1);
    }
    void hex(std::uintptr_t v) {
        char digits[24];
        int k = 0;
        do {
            digits[k++] = "0123456789abcdef"[v % 16];
            v /= 16;
        } while (v > 0);
        add("0x");
        while (k > 0) add(&digits[--k], 1);
    }
};

void write_all(int fd, const char* data, std::size_t len) {
    while (len > 0) {
        ssize_t n = ::write(fd, data, len);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        data += n;
        len -= static_cast<std::size_t>(n);
    }
}
void write_text(int fd, const Text& t) { write_all(fd, t.data, t.n); }

// Civil date from days since 1970 (Howard Hinnant's algorithm): no locks, no time zone files.
void civil(std::int64_t days, int& y, unsigned& m, unsigned& d) {
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(days - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
}

struct LocalTime {
    int year;
    unsigned month, day, hour, minute, second;
};

LocalTime local_now() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::int64_t seconds = now.tv_sec + prepared.utc_offset;
    std::int64_t days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
    std::int64_t rest = seconds - days * 86400;
    LocalTime t{};
    civil(days, t.year, t.month, t.day);
    t.hour = static_cast<unsigned>(rest / 3600);
    t.minute = static_cast<unsigned>(rest % 3600 / 60);
    t.second = static_cast<unsigned>(rest % 60);
    return t;
}

const char* signal_text(int sig) {
    switch (sig) {
    case SIGSEGV: return "SIGSEGV: it read or wrote memory it may not";
    case SIGBUS: return "SIGBUS: a bad memory access";
    case SIGFPE: return "SIGFPE: an arithmetic fault";
    case SIGILL: return "SIGILL: an illegal instruction";
    case SIGABRT: return "SIGABRT: it stopped itself";
    default: return "a fatal signal";
    }
}

void describe_signal(Text& what, int sig, const siginfo_t* info) {
    if (sig == SIGABRT && pending_description[0] != '\0') {
        what.add(pending_description);
        return;
    }
    what.add(signal_text(sig));
    if (info && (sig == SIGSEGV || sig == SIGBUS)) {
        what.add(" (at address ");
        what.hex(reinterpret_cast<std::uintptr_t>(info->si_addr));
        what.add(")");
    }
}

// The last lines of the newest log file.
void write_log_tail(int out) {
    int dir = ::open(prepared.logs, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    char newest[256] = {};
    if (dir >= 0) {
        alignas(8) static char entries[8192];
        // One batch of names at a time, the newest so far first: a tie keeps the later.
        // (A record takes at least 24 bytes.)
        static std::string_view names[sizeof entries / 24 + 2];
        for (;;) {
            long n = ::syscall(SYS_getdents64, dir, entries, sizeof entries);
            if (n <= 0) break;
            std::size_t count = 0;
            if (newest[0] != '\0') names[count++] = newest;
            for (long at = 0; at < n && count < std::size(names);) {
                auto* e = reinterpret_cast<struct dirent64*>(entries + at);
                at += e->d_reclen;
                const std::string_view name(e->d_name);
                if (name.size() < sizeof newest) names[count++] = name;
            }
            const std::optional<std::size_t> best = newest_log_file(std::span<const std::string_view>(names, count));
            if (best && names[*best].data() != newest) {
                std::memcpy(newest, names[*best].data(), names[*best].size());
                newest[names[*best].size()] = '\0';
            }
        }
        ::close(dir);
    }
    std::size_t have = 0;
    bool readable = false;
    if (newest[0] != '\0') {
        int logs = ::open(prepared.logs, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        int file = logs >= 0 ? ::openat(logs, newest, O_RDONLY | O_CLOEXEC) : -1;
        if (logs >= 0) ::close(logs);
        struct stat st {};
        if (file >= 0 && ::fstat(file, &st) == 0) {
            off_t start = st.st_size > static_cast<off_t>(sizeof tail) ? st.st_size - static_cast<off_t>(sizeof tail) : 0;
            readable = true;
            while (have < sizeof tail) {
                ssize_t n = ::pread(file, tail + have, sizeof tail - have, start + static_cast<off_t>(have));
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) readable = false;
                if (n <= 0) break;
                have += static_cast<std::size_t>(n);
            }
            std::size_t skip = 0;
            if (start > 0) {  // a cut first line isn't a line
                while (skip < have && tail[skip] != '\n') ++skip;
                if (skip < have) ++skip;
            }
            if (readable && !is_utf8(std::string_view(tail + skip, have - skip))) readable = false;
            if (readable) {
                std::size_t end = have;
                if (end > skip && tail[end - 1] == '\n') --end;
                std::size_t begin = end, lines = 0;
                while (begin > skip) {
                    if (tail[begin - 1] == '\n' && ++lines == kLogLines) break;
                    --begin;
                }
                if (end > begin) {
                    write_all(out, tail + begin, end - begin);
                    write_all(out, "\n", 1);
                }
            }
        }
        if (file >= 0) ::close(file);
    }
    if (!readable) write_all(out, "(no log)\n", 9);
}

// The date with hyphens, `between` before the time, `within` between its fields.
void add_time(Text& out, const LocalTime& t, const char* between, const char* within) {
    out.number(static_cast<std::uint64_t>(t.year), 4);
    out.add("-");
    out.number(t.month, 2);
    out.add("-");
    out.number(t.day, 2);
    out.add(between);
    out.number(t.hour, 2);
    out.add(within);
    out.number(t.minute, 2);
    out.add(within);
    out.number(t.second, 2);
}

void write_crash_report(const Text& what) {
    ::mkdir(prepared.home, 0700);
    ::mkdir(prepared.crashes, 0700);
    LocalTime t = local_now();
    static Text path;
    path.n = 0;
    path.add(prepared.crashes);
    path.add("/crash-");
    add_time(path, t, "-", "");  // %Y-%m-%d-%H%M%S
    path.add(".txt");
    path.add("\0", 1);
    int fd = ::open(path.data, O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) {
        static Text message;
        message.n = 0;
        message.add("tavrik: it crashed, and couldn't write down what happened: ");
        message.add(strerrordesc_np(errno));
        message.add("\n");
        write_text(2, message);
        return;
    }
    static Text head;
    head.n = 0;
    head.add("tavrik ");
    head.add(kVersion);
    head.add(" crashed.\n\nWhen: ");
    add_time(head, t, " ", ":");  // %Y-%m-%d %H:%M:%S
    head.add(prepared.utc_offset < 0 ? " -" : " +");
    long offset = prepared.utc_offset < 0 ? -prepared.utc_offset : prepared.utc_offset;
    head.number(static_cast<std::uint64_t>(offset / 3600), 2);
    head.number(static_cast<std::uint64_t>(offset % 3600 / 60), 2);
    head.add("\n");
    head.add(prepared.header_tail);
    head.add("What: ");
    head.add(what.data, what.n);
    head.add("\n\nBacktrace:\n");
    write_text(fd, head);
    void* frames[64];
    int count = ::backtrace(frames, 64);
    ::backtrace_symbols_fd(frames, count, fd);
    write_all(fd, "\nThe log's last lines:\n", 23);
    write_log_tail(fd);
    ::close(fd);
    static Text message;
    message.n = 0;
    message.add("tavrik: it crashed; what happened is in ");
    message.add(path.data);
    message.add("\n");
    write_text(2, message);
}

void pass_on(int sig) {
    if (sig > 0 && sig < 32) ::sigaction(sig, &prepared.previous[sig], nullptr);
    ::raise(sig);
}

void crash_handler(int sig, siginfo_t* info, void*) {
    if (in_handler.exchange(1) != 0) {
        ::signal(sig, SIG_DFL);
        ::raise(sig);
        return;
    }
    static Text what;  // the handler runs once: kept off a thread's small signal stack
    what.n = 0;
    describe_signal(what, sig, info);
    if (drawing_or_formula()) {
        static Text warning;
        warning.n = 0;
        warning.add("WARN tavrik::math: a formula couldn't be laid out: ");
        warning.add(what.data, what.n);
        warning.add("\n");
        write_text(2, warning);
    } else if (static_cast<pid_t>(::syscall(SYS_gettid)) != prepared.main_tid) {
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        static Text line;
        line.n = 0;
        line.add("ERROR tavrik::panic: ");
        line.add(what.data, what.n);
        line.add(" thread=");
        line.add(name[0] == '\0' || std::strcmp(name, prepared.process_name) == 0 ? "unnamed" : name);
        line.add("\n");
        write_text(2, line);
        // The signal ends the whole process, not the thread alone: it is written down too.
        write_crash_report(what);
    } else {
        write_crash_report(what);
    }
    pass_on(sig);
}

std::string thread_name() {
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    if (name[0] == '\0' || std::strcmp(name, prepared.process_name) == 0) return "unnamed";
    return name;
}

// The report's description of an exception nobody caught, set before anything that may need
// memory: a failed allocation is often what went uncaught.
void note_uncaught(const char* what) {
    static constexpr char kLead[] = "an exception nobody caught: ";
    std::size_t n = 0;
    for (const char* c = kLead; *c != '\0' && n + 1 < sizeof pending_description; ++c) pending_description[n++] = *c;
    for (const char* c = what; *c != '\0' && n + 1 < sizeof pending_description; ++c) pending_description[n++] = *c;
    pending_description[n] = '\0';
}

void on_terminate() {
    std::optional<std::string> what;
    if (std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& e) {
            note_uncaught(e.what());
            try {
                what = e.what();
            } catch (...) {
            }
        } catch (...) {
        }
    }
    // An exception carries no source place.
    std::string message;
    try {
        message = describe_panic(what, std::nullopt);
    } catch (...) {
    }
    if (drawing_or_formula()) {
        log_at(LogLevel::Warn, "tavrik::math", "a formula couldn't be laid out: " + message);
    } else if (static_cast<pid_t>(::syscall(SYS_gettid)) != prepared.main_tid) {
        try {
            log_event(LogLevel::Error, "tavrik::panic", {{"message", message}, {"thread", thread_name()}});
        } catch (...) {
        }
        if (pending_description[0] == '\0') note_uncaught("an exception that isn't one of the standard library's");
    } else {
        // The state-file writer gets a second to finish what it holds.
        (void)wait_for_state_writes(std::chrono::steady_clock::now() + std::chrono::seconds(1));
        if (!message.empty()) note_uncaught(message.c_str());
        else if (pending_description[0] == '\0') note_uncaught("an exception that isn't one of the standard library's");
    }
    if (previous_terminate) previous_terminate();
    std::abort();
}

int list_program(struct dl_phdr_info* info, size_t, void* data) {
    *static_cast<std::uintptr_t*>(data) = info->dlpi_addr;
    return 1;  // the first entry is the program itself
}

void copy_path(char (&to)[4096], const std::filesystem::path& from) {
    std::string s = from.string();
    std::size_t n = std::min(s.size(), sizeof to - 1);
    std::memcpy(to, s.data(), n);
    to[n] = '\0';
}

}  // namespace


void install_panic_hook(const std::filesystem::path& config_home) {
    if (installed) return;
    installed = true;
    copy_path(prepared.home, config_home);
    copy_path(prepared.crashes, config_home / "crashes");
    copy_path(prepared.logs, config_home / "logs");
    prepared.main_tid = static_cast<pid_t>(::syscall(SYS_gettid));
    pthread_getname_np(pthread_self(), prepared.process_name, sizeof prepared.process_name);
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    prepared.utc_offset = local.tm_gmtoff;
    std::uintptr_t base = 0;
    dl_iterate_phdr(list_program, &base);
#if defined(__aarch64__)
    const char* cpu = "aarch64";
#elif defined(__x86_64__)
    const char* cpu = "x86_64";
#else
    const char* cpu = "unknown";
#endif
    Text tail_lines;
    tail_lines.add("On: linux ");
    tail_lines.add(cpu);
    tail_lines.add("\nLoaded at: ");
    tail_lines.hex(base);
    tail_lines.add("\n");
    std::memcpy(prepared.header_tail, tail_lines.data, std::min(tail_lines.n, sizeof prepared.header_tail - 1));
    // backtrace() loads its unwinder on first use; do that now, not in the handler.
    void* warm[2];
    (void)::backtrace(warm, 2);

    stack_t stack{};
    stack.ss_sp = alternate_stack;
    stack.ss_size = sizeof alternate_stack;
    ::sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_sigaction = crash_handler;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int sig : kSignals) ::sigaction(sig, &action, &prepared.previous[sig]);
    previous_terminate = std::set_terminate(on_terminate);
}

std::optional<std::size_t> newest_log_file(std::span<const std::string_view> names) {
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!names[i].starts_with("tavrik")) continue;
        if (!best || names[i] >= names[*best]) best = i;
    }
    return best;
}

}  // namespace tavrik
