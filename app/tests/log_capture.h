#pragma once
// The events logged while a test captures, as "LEVEL target: message" lines, read from the
// process's store of recent records (the store every event that passes the threshold reaches).

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

#include "app/process/logging/log.h"
#include "shared/log_record.h"

namespace tavrik {

namespace log_capture_detail {

struct Capture {
    std::mutex lock;
    bool on = false;
    std::uint64_t after = 0;  // the serial of the last record already taken
};

inline Capture& capture() {
    static Capture c;
    return c;
}

inline std::uint64_t newest_serial() {
    std::uint64_t newest = 0;
    recent_log().read([&](const std::deque<LogRecord>& records) {
        if (!records.empty()) newest = records.back().serial;
    });
    return newest;
}

}  // namespace log_capture_detail

// Starts (or stops) capturing; what was logged before is not taken.
inline void capture_log_for_tests(bool on) {
    log_capture_detail::Capture& c = log_capture_detail::capture();
    std::lock_guard guard(c.lock);
    c.on = on;
    c.after = log_capture_detail::newest_serial();
}

// The events logged since capturing started or was last taken; nothing while not capturing.
inline std::string take_captured_log() {
    log_capture_detail::Capture& c = log_capture_detail::capture();
    std::lock_guard guard(c.lock);
    if (!c.on) return {};
    std::string out;
    recent_log().read([&](const std::deque<LogRecord>& records) {
        for (const LogRecord& record : records) {
            if (record.serial <= c.after) continue;
            c.after = record.serial;
            LogRecord bare;
            bare.time = record.time;
            bare.level = record.level;
            bare.target = record.target;
            bare.message = record.message;
            const std::string line = log_line(bare);  // "stamp LEVEL target: message"
            out += line.substr(line.find(' ') + 1) + "\n";
        }
    });
    return out;
}

}  // namespace tavrik
