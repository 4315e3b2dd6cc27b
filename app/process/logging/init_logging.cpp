#include "app/process/logging/init_logging.h"

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

#include "app/process/logging/daily_log_files.h"
#include "app/process/logging/log.h"
#include "app/process/logging/log_outputs.h"
#include "shared/utf8.h"

namespace tavrik {

// Lines queue here (at most 128,000; more are dropped) and one thread writes them.
class BackgroundLogWriter final : public LogLineSink {
public:
    static constexpr std::size_t kMostQueued = 128000;

    explicit BackgroundLogWriter(std::filesystem::path folder) : files_(std::move(folder)) {
        thread_ = std::thread([this] { loop(); });
    }
    ~BackgroundLogWriter() override { stop(); }

    void push(const std::string& line, std::chrono::system_clock::time_point at) override {
        std::lock_guard guard(lock_);
        if (stopping_ || queue_.size() >= kMostQueued) return;
        queue_.emplace_back(line, at);
        wake_.notify_one();
    }

    void stop() {
        {
            std::lock_guard guard(lock_);
            if (stopping_) return;
            stopping_ = true;
            wake_.notify_one();
        }
        if (thread_.joinable()) thread_.join();
    }

private:
    void loop() {
        std::unique_lock hold(lock_);
        for (;;) {
            wake_.wait(hold, [&] { return stopping_ || !queue_.empty(); });
            std::deque<std::pair<std::string, std::chrono::system_clock::time_point>> batch;
            batch.swap(queue_);
            bool last = stopping_;
            hold.unlock();
            for (const auto& [line, at] : batch) (void)files_.append(line, at);
            files_.flush();
            hold.lock();
            if (last && queue_.empty()) return;
        }
    }

    DailyLogFiles files_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<std::pair<std::string, std::chrono::system_clock::time_point>> queue_;
    bool stopping_ = false;
    std::thread thread_;
};

LoggingGuard::~LoggingGuard() {
    if (!writer_) return;
    clear_log_outputs();
    writer_->stop();
}

LoggingGuard init_logging(const std::optional<std::filesystem::path>& folder) {
    install_log_forwarding();
    std::shared_ptr<BackgroundLogWriter> writer;
    if (folder) {
        std::error_code ec;
        std::filesystem::create_directories(*folder, ec);
        if (!ec) {
            try {
                writer = std::make_shared<BackgroundLogWriter>(*folder);
            } catch (const std::system_error&) {
                writer.reset();
            }
        }
    }
    const char* value = std::getenv("TAVRIK_LOG");
    set_log_outputs(writer, value != nullptr && is_utf8(value));
    flush_early_log();
    return LoggingGuard(std::move(writer));
}

}  // namespace tavrik
