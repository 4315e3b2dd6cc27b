#include "app/launch/hooks/quit_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <mutex>
#include <thread>

#include "app/notes/documents/save_all.h"
#include "app/notes/quit.h"
#include "app/process/logging/log.h"
#include "app/process/record/app.h"
#include "app/process/repaint_waker.h"
#include "app/vaults/watch/gone_notes_kept.h"

namespace tavrik {
namespace {

constexpr int kHandled[] = {SIGTERM, SIGHUP, SIGINT};

// Written by the handlers, which may do nothing else: -1 while no pipe is there.
std::atomic<int> signal_pipe_in{-1};
std::atomic<int> taken_signal{0};
// Every unsaved text kept by the quit a signal asked for: a second SIGINT may end it at once.
std::atomic<bool> texts_kept_for_quit{false};
std::atomic<bool> words_lost{false};

std::mutex waker_lock;
std::shared_ptr<RepaintWaker> signal_waker;

extern "C" void on_quit_signal(int signal) {
    const int saved_errno = errno;
    const int fd = signal_pipe_in.load(std::memory_order_relaxed);
    if (fd >= 0) {
        const unsigned char byte = static_cast<unsigned char>(signal);
        (void)!::write(fd, &byte, 1);
    }
    errno = saved_errno;
}

void wake_window() {
    std::lock_guard guard(waker_lock);
    if (signal_waker) signal_waker->wake();
}

}  // namespace

struct QuitSignals::Held {
    int pipe_out = -1;
    int pipe_in = -1;
    struct sigaction before[std::size(kHandled)] = {};
    bool installed[std::size(kHandled)] = {};
    std::thread reader;
};

QuitSignals::QuitSignals() : held_(std::make_unique<Held>()) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        log_at(LogLevel::Warn, "tavrik_app", "A log-out can't be heard: no pipe for it");
        return;
    }
    held_->pipe_out = fds[0];
    held_->pipe_in = fds[1];
    signal_pipe_in.store(fds[1]);
    held_->reader = std::thread([out = fds[0]] {
        std::optional<std::chrono::steady_clock::time_point> last_interrupt;
        for (;;) {
            unsigned char byte = 0;
            const ssize_t n = ::read(out, &byte, 1);
            if (n < 0 && errno == EINTR) continue;
            // 0 is the word to stop; an end of the pipe stops too.
            if (n <= 0 || byte == 0) return;
            if (byte == SIGINT) {
                const auto at = std::chrono::steady_clock::now();
                if (last_interrupt &&
                    std::chrono::duration<double>(at - *last_interrupt).count() < kSecondInterruptWithin &&
                    texts_kept_for_quit.load()) {
                    log_at(LogLevel::Warn, "tavrik_app::app", "A second SIGINT: ending at once, the texts kept");
                    ::_exit(kInterruptedStatus);
                }
                last_interrupt = at;
            }
            int none = 0;
            (void)taken_signal.compare_exchange_strong(none, byte);
            wake_window();
        }
    });
    for (std::size_t k = 0; k < std::size(kHandled); ++k) {
        struct sigaction now{};
        if (::sigaction(kHandled[k], nullptr, &now) != 0) continue;
        // nohup asked for the hang-up to be ignored, a shell's background job for Ctrl+C.
        if ((kHandled[k] == SIGHUP || kHandled[k] == SIGINT) && now.sa_handler == SIG_IGN) continue;
        struct sigaction wanted{};
        wanted.sa_handler = on_quit_signal;
        sigemptyset(&wanted.sa_mask);
        wanted.sa_flags = SA_RESTART;
        held_->installed[k] = ::sigaction(kHandled[k], &wanted, &held_->before[k]) == 0;
    }
}

QuitSignals::~QuitSignals() {
    for (std::size_t k = 0; k < std::size(kHandled); ++k)
        if (held_->installed[k]) (void)::sigaction(kHandled[k], &held_->before[k], nullptr);
    signal_pipe_in.store(-1);
    if (held_->pipe_in >= 0) {
        const unsigned char stop = 0;
        (void)!::write(held_->pipe_in, &stop, 1);
    }
    if (held_->reader.joinable()) held_->reader.join();
    if (held_->pipe_in >= 0) ::close(held_->pipe_in);
    if (held_->pipe_out >= 0) ::close(held_->pipe_out);
    set_quit_signal_waker(nullptr);
}

void set_quit_signal_waker(std::shared_ptr<RepaintWaker> waker) {
    {
        std::lock_guard guard(waker_lock);
        signal_waker = std::move(waker);
    }
    // A signal that came while the window was being made.
    if (taken_signal.load() != 0) wake_window();
}

std::optional<int> take_quit_signal() {
    static std::atomic<bool> taken{false};
    const int signal = taken_signal.load();
    if (signal == 0 || taken.exchange(true)) return std::nullopt;
    return signal;
}

std::string quit_signal_name(int signal) {
    if (signal == SIGTERM) return "SIGTERM";
    if (signal == SIGHUP) return "SIGHUP";
    if (signal == SIGINT) return "SIGINT";
    return "signal " + std::to_string(signal);
}

void quit_on_signal(App& app, WindowFrame& frame, int signal, double now) {
    log_at(LogLevel::Info, "tavrik_app::app", "Quitting on " + quit_signal_name(signal) + ": saving everything");
    // Kept before any save, which may wait on a slow disk: nothing typed waits on it.
    keep_unsaved_texts(app, now, true, KeepWhich::every_unsaved);
    if (!texts_left_unkept(app, KeepWhich::every_unsaved)) texts_kept_for_quit.store(true);
    const std::vector<SaveFailure> failures = save_all(app, now);
    for (const SaveFailure& f : failures)
        log_at(LogLevel::Error, "tavrik_app::app",
               "Couldn't save " + f.path.string() + " while quitting on a signal: " + f.error);
    // The saved notes' kept texts go; the others' are brought up to date.
    keep_unsaved_texts(app, now, true);
    quit_now(app, frame);
}

void set_words_lost_at_exit() { words_lost.store(true); }
bool words_lost_at_exit() { return words_lost.load(); }

}  // namespace tavrik
