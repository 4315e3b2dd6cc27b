#pragma once
// Where log lines go once logging has started; init_logging sets them up. A sink takes
// each line with its time and must not block for long.

#include <chrono>
#include <memory>
#include <string>

namespace tavrik {

class LogLineSink {
public:
    virtual ~LogLineSink() = default;
    virtual void push(const std::string& line, std::chrono::system_clock::time_point at) = 0;
};

// Makes spdlog's default logger hand its events to this log (once per process).
void install_log_forwarding();
void set_log_outputs(std::shared_ptr<LogLineSink> files, bool to_stderr);
void clear_log_outputs();

}  // namespace tavrik
