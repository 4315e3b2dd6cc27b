#include "app/logging/log.h"

#include <spdlog/spdlog.h>

#include <atomic>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace tavrik {
namespace {

std::atomic<LogLevel> threshold{LogLevel::Info};
std::atomic<bool> capturing{false};
std::mutex captured_lock;
std::string captured;
std::atomic<bool> started{false};
std::mutex early_lock;
std::vector<std::pair<LogLevel, std::string>> early;

spdlog::level::level_enum to_spdlog(LogLevel level) {
    switch (level) {
    case LogLevel::Error: return spdlog::level::err;
    case LogLevel::Warn: return spdlog::level::warn;
    case LogLevel::Info: return spdlog::level::info;
    case LogLevel::Debug: return spdlog::level::debug;
    }
    return spdlog::level::info;
}

const char* level_word(LogLevel level) {
    switch (level) {
    case LogLevel::Error: return "ERROR";
    case LogLevel::Warn: return "WARN";
    case LogLevel::Info: return "INFO";
    case LogLevel::Debug: return "DEBUG";
    }
    return "INFO";
}

}  // namespace

bool log_enabled(LogLevel level) { return level <= threshold.load(std::memory_order_relaxed); }

void set_log_level(LogLevel level) {
    threshold.store(level, std::memory_order_relaxed);
    spdlog::set_level(to_spdlog(level));
}

void log_at(LogLevel level, std::string_view target, std::string_view message) {
    if (!log_enabled(level)) return;
    if (capturing.load(std::memory_order_relaxed)) {
        std::lock_guard guard(captured_lock);
        captured += std::string(level_word(level)) + " " + std::string(target) + ": " + std::string(message) + "\n";
    }
    if (!started.load(std::memory_order_acquire)) {
        std::lock_guard guard(early_lock);
        if (!started.load(std::memory_order_relaxed)) {
            early.emplace_back(level, std::string(target) + ": " + std::string(message));
            return;
        }
    }
    spdlog::log(to_spdlog(level), "{}: {}", target, message);
}

void flush_early_log() {
    std::lock_guard guard(early_lock);
    started.store(true, std::memory_order_release);
    for (const auto& [level, text] : early) spdlog::log(to_spdlog(level), "{}", text);
    early.clear();
}

void capture_log_for_tests(bool on) {
    capturing.store(on, std::memory_order_relaxed);
    std::lock_guard guard(captured_lock);
    captured.clear();
}

std::string take_captured_log() {
    std::lock_guard guard(captured_lock);
    return std::exchange(captured, std::string());
}

}  // namespace tavrik
