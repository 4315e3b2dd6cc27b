#pragma once
// One captured log event, and the process-wide store of recent ones that the logs page and
// the plugin pages read: fixed capacity, oldest dropped first, each record numbered as it
// arrives. Level codes: 0 error, 1 warn, 2 info, 3 debug, 4 trace.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavrik {

struct LogField {
    std::string name;
    std::string value;
};

struct LogRecord {
    std::uint64_t serial = 0;  // given by the store
    double time = 0.0;         // Unix seconds with the fraction; 0 before 1970
    std::uint8_t level = 2;
    std::string target;
    std::string message;
    std::optional<std::string> plugin;
    std::vector<std::pair<std::string, std::string>> fields;
};

// "message" and "plugin" fill their own members (a later one replaces an earlier); names
// beginning "log." are dropped; every other field is kept in order, repeats included.
LogRecord log_record_from_fields(std::uint8_t level, std::string_view target, double time,
                                 const std::vector<LogField>& fields);

class RecentLog {
public:
    explicit RecentLog(std::size_t capacity) : capacity_(capacity) {}
    void add(LogRecord record);
    std::vector<LogRecord> snapshot() const;
    // Runs `reader` over the records, oldest first, under the store's lock: keep it short and
    // copy out what outlives it.
    void read(const std::function<void(const std::deque<LogRecord>&)>& reader) const;
    // The newest `count` records of one plugin, oldest first.
    std::vector<LogRecord> newest_of_plugin(std::string_view plugin, std::size_t count) const;
    // Drops the plugin's records, the others keeping their order; the next record's number
    // skips one.
    void forget_plugin(std::string_view plugin);

private:
    mutable std::mutex lock_;
    std::deque<LogRecord> records_;
    std::size_t capacity_;
    std::uint64_t next_serial_ = 1;
};

inline constexpr std::size_t kRecentLogCapacity = 5000;

RecentLog& recent_log();
// An event's record into the store of recent records.
void capture_log_event(LogRecord record);

}  // namespace tavrik
