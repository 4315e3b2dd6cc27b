#pragma once
// The recent log records behind the logs page: at most 5000, in arrival order, numbered as
// they come. The record type belongs to the logging layer; the buffer needs only its optional
// `source` name and its `sequence` number.

#include <algorithm>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tavrik {

template <typename Record>
class LogBuffer {
public:
    static constexpr std::size_t kLimit = 5000;

    void push(Record record) {
        std::lock_guard lock(mutex_);
        if (records_.size() >= kLimit) records_.pop_front();
        record.sequence = counter_++;
        records_.push_back(std::move(record));
    }

    void remove_source(std::string_view name) {
        std::lock_guard lock(mutex_);
        records_.erase(std::remove_if(records_.begin(), records_.end(),
                                      [&](const Record& r) { return r.source && *r.source == name; }),
                       records_.end());
        ++counter_;
    }

    std::vector<std::string> sources() const {
        std::lock_guard lock(mutex_);
        std::vector<std::string> out;
        for (const Record& r : records_) {
            if (r.source) out.push_back(*r.source);
        }
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    }

    std::vector<Record> records() const {
        std::lock_guard lock(mutex_);
        return {records_.begin(), records_.end()};
    }

private:
    mutable std::mutex mutex_;
    std::deque<Record> records_;
    std::uint64_t counter_ = 0;
};

}  // namespace tavrik
