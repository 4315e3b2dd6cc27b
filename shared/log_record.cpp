#include "shared/log_record.h"

#include <algorithm>

namespace tavrik {

LogRecord log_record_from_fields(std::uint8_t level, std::string_view target, double time,
                                 const std::vector<LogField>& fields) {
    LogRecord record;
    record.level = level;
    record.target = std::string(target);
    record.time = time > 0.0 ? time : 0.0;
    for (const LogField& field : fields) {
        if (field.name == "message") record.message = field.value;
        else if (field.name == "plugin") record.plugin = field.value;
        else if (!field.name.starts_with("log.")) record.fields.emplace_back(field.name, field.value);
    }
    return record;
}

void RecentLog::add(LogRecord record) {
    std::lock_guard guard(lock_);
    record.serial = next_serial_++;
    records_.push_back(std::move(record));
    while (records_.size() > capacity_) records_.pop_front();
}

std::vector<LogRecord> RecentLog::snapshot() const {
    std::lock_guard guard(lock_);
    return {records_.begin(), records_.end()};
}

void RecentLog::read(const std::function<void(const std::deque<LogRecord>&)>& reader) const {
    std::lock_guard guard(lock_);
    reader(records_);
}

std::vector<LogRecord> RecentLog::newest_of_plugin(std::string_view plugin, std::size_t count) const {
    std::lock_guard guard(lock_);
    std::vector<LogRecord> out;
    for (auto it = records_.rbegin(); it != records_.rend() && out.size() < count; ++it) {
        if (it->plugin && *it->plugin == plugin) out.push_back(*it);
    }
    std::reverse(out.begin(), out.end());
    return out;
}

void RecentLog::forget_plugin(std::string_view plugin) {
    std::lock_guard guard(lock_);
    std::erase_if(records_, [&](const LogRecord& r) { return r.plugin && *r.plugin == plugin; });
    // The numbering moves on too, so a reader that keeps the newest number sees the change.
    ++next_serial_;
}

void capture_log_event(LogRecord record) { recent_log().add(std::move(record)); }

RecentLog& recent_log() {
    static RecentLog* store = new RecentLog(kRecentLogCapacity);  // outlives every logging thread
    return *store;
}

}  // namespace tavrik
