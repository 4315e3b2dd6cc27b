#pragma once
// Threads left to run on their own (a plugin's script, a socket or sign-in worker) are counted
// while they run, so that the end of the program can wait for them: static objects they may
// still read are destroyed when the program returns from main.

#include <chrono>

namespace tavrik {

// Counts one thread from its construction, before the thread starts, until it is destroyed,
// on the thread, as the thread ends. Moving it hands the count on.
class DetachedThreadTicket {
public:
    DetachedThreadTicket();
    DetachedThreadTicket(DetachedThreadTicket&& other) noexcept;
    DetachedThreadTicket& operator=(DetachedThreadTicket&& other) noexcept;
    DetachedThreadTicket(const DetachedThreadTicket&) = delete;
    DetachedThreadTicket& operator=(const DetachedThreadTicket&) = delete;
    ~DetachedThreadTicket();

private:
    bool held_ = true;
};

unsigned detached_threads_running();

// True once no counted thread runs; false if some still run at `until`.
bool wait_for_detached_threads(std::chrono::steady_clock::time_point until);

}  // namespace tavrik
