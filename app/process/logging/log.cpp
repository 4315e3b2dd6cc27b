#include "app/process/logging/log.h"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "app/process/logging/log_outputs.h"
#include "shared/utf8.h"

namespace tavrik {
namespace {

using SystemClock = std::chrono::system_clock;

constexpr std::size_t kPluginMessageChars = 2000;
constexpr std::size_t kMostEarlyLines = 10000;

std::atomic<LogLevel> threshold{LogLevel::Info};

struct Outputs {
    std::mutex lock;
    bool started = false;
    std::vector<std::pair<std::string, SystemClock::time_point>> early;
    std::shared_ptr<LogLineSink> files;
    bool to_stderr = false;
};

Outputs& outputs() {
    static Outputs* o = new Outputs();  // outlives every logging thread
    return *o;
}

spdlog::level::level_enum to_spdlog(LogLevel level) {
    switch (level) {
    case LogLevel::Error: return spdlog::level::err;
    case LogLevel::Warn: return spdlog::level::warn;
    case LogLevel::Info: return spdlog::level::info;
    case LogLevel::Debug: return spdlog::level::debug;
    case LogLevel::Trace: return spdlog::level::trace;
    }
    return spdlog::level::info;
}

const char* level_word(std::uint8_t code) {
    static constexpr const char* words[] = {"ERROR", "WARN", "INFO", "DEBUG", "TRACE"};
    return words[std::min<std::uint8_t>(code, 4)];
}

double unix_seconds(SystemClock::time_point at) {
    return std::chrono::duration<double>(at.time_since_epoch()).count();
}

void write_stderr(const std::string& line) {
    std::string out = line + "\n";
    std::fwrite(out.data(), 1, out.size(), stderr);
}

void emit(LogLevel level, std::string_view target, const std::vector<LogField>& fields) {
    if (!log_enabled(level)) return;
    const SystemClock::time_point now = SystemClock::now();
    LogRecord record = log_record_from_fields(static_cast<std::uint8_t>(level), target, unix_seconds(now), fields);
    std::string line = log_line(record);
    {
        Outputs& o = outputs();
        std::lock_guard guard(o.lock);
        if (!o.started) {
            if (o.early.size() < kMostEarlyLines) o.early.emplace_back(std::move(line), now);
        } else {
            if (o.files) o.files->push(line, now);
            if (o.to_stderr) write_stderr(line);
        }
    }
    capture_log_event(std::move(record));
}

// spdlog's messages from the libraries below: "target: text" when the text starts with a
// module path, else the target "tavrik".
class ForwardSink final : public spdlog::sinks::base_sink<std::mutex> {
protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        std::string_view text(msg.payload.data(), msg.payload.size());
        std::string_view target = "tavrik";
        if (std::size_t colon = text.find(": "); colon != std::string_view::npos) {
            std::string_view head = text.substr(0, colon);
            if (head.find("::") != std::string_view::npos && head.find(' ') == std::string_view::npos) {
                target = head;
                text.remove_prefix(colon + 2);
            }
        }
        LogLevel level = LogLevel::Info;
        switch (msg.level) {
        case spdlog::level::critical:
        case spdlog::level::err: level = LogLevel::Error; break;
        case spdlog::level::warn: level = LogLevel::Warn; break;
        case spdlog::level::info: level = LogLevel::Info; break;
        case spdlog::level::debug: level = LogLevel::Debug; break;
        default: level = LogLevel::Trace; break;
        }
        emit(level, target, {{"message", std::string(text)}});
    }
    void flush_() override {}
};

}  // namespace

void install_log_forwarding() {
    static std::once_flag once;
    std::call_once(once, [] {
        auto logger = std::make_shared<spdlog::logger>("tavrik", std::make_shared<ForwardSink>());
        logger->set_level(to_spdlog(threshold.load()));
        spdlog::set_default_logger(std::move(logger));
    });
}

void set_log_outputs(std::shared_ptr<LogLineSink> files, bool to_stderr) {
    Outputs& o = outputs();
    std::lock_guard guard(o.lock);
    o.files = std::move(files);
    o.to_stderr = to_stderr;
}

void clear_log_outputs() {
    Outputs& o = outputs();
    std::lock_guard guard(o.lock);
    o.files.reset();
}

std::string log_line(const LogRecord& record) {
    const auto at = SystemClock::time_point(std::chrono::duration_cast<SystemClock::duration>(std::chrono::duration<double>(record.time)));
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(at.time_since_epoch()).count() % 1000000;
    std::time_t t = SystemClock::to_time_t(at);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char stamp[64];
    std::size_t n = std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &utc);
    std::snprintf(stamp + n, sizeof stamp - n, ".%06lldZ", static_cast<long long>(micros < 0 ? 0 : micros));
    std::string line = std::string(stamp) + " " + level_word(record.level) + " " + record.target + ": " + record.message;
    if (record.plugin) line += " plugin=" + *record.plugin;
    for (const auto& [name, value] : record.fields) line += " " + name + "=" + value;
    return line;
}

bool log_enabled(LogLevel level) {
    return level != LogLevel::Trace && level <= threshold.load(std::memory_order_relaxed);
}

void set_log_level(LogLevel level) {
    threshold.store(level, std::memory_order_relaxed);
    spdlog::set_level(to_spdlog(level));
}

LogLevel log_level_of_detail(int detail) {
    return static_cast<LogLevel>(std::clamp(detail, 0, 3));
}

void log_at(LogLevel level, std::string_view target, std::string_view message) {
    emit(level, target, {{"message", std::string(message)}});
}

void log_event(LogLevel level, std::string_view target, const std::vector<LogField>& fields) { emit(level, target, fields); }

void log_plugin_message(std::string_view plugin, int level_code, std::string_view message) {
    LogLevel level = level_code >= 0 && level_code <= 3 ? static_cast<LogLevel>(level_code) : LogLevel::Trace;
    std::string text = lossy_utf8(message);
    text.resize(utf8_byte_of_char(text, std::min(kPluginMessageChars, utf8_char_count(text))));
    emit(level, "tavrik::plugins", {{"message", std::move(text)}, {"plugin", std::string(plugin)}});
}

void flush_early_log() {
    Outputs& o = outputs();
    std::lock_guard guard(o.lock);
    o.started = true;
    for (const auto& [line, at] : o.early) {
        if (o.files) o.files->push(line, at);
        if (o.to_stderr) write_stderr(line);
    }
    o.early.clear();
}

}  // namespace tavrik
