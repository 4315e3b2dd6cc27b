#include "app/logging/init_logging.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include "app/logging/log.h"

#include <ctime>
#include <string>

namespace tavrik {
namespace {

std::string log_file_name() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char date[16];
    std::strftime(date, sizeof date, "%Y-%m-%d", &utc);
    return std::string("tavrik.") + date + ".log";
}

}  // namespace

LoggingGuard::~LoggingGuard() {
    if (active_) spdlog::default_logger()->flush();
}

LoggingGuard init_logging(const std::optional<std::filesystem::path>& folder) {
    std::shared_ptr<spdlog::logger> logger;
    if (folder) {
        std::error_code ec;
        std::filesystem::create_directories(*folder, ec);
        try {
            auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>((*folder / log_file_name()).string());
            logger = std::make_shared<spdlog::logger>("tavrik", sink);
        } catch (const spdlog::spdlog_ex&) {
            logger.reset();
        }
    }
    if (!logger) logger = std::make_shared<spdlog::logger>("tavrik", std::make_shared<spdlog::sinks::stderr_sink_mt>());
    logger->set_pattern("%Y-%m-%dT%H:%M:%S.%eZ %l %v", spdlog::pattern_time_type::utc);
    logger->set_level(spdlog::level::debug);
    logger->flush_on(spdlog::level::info);
    spdlog::set_default_logger(logger);
    flush_early_log();
    LoggingGuard guard;
    guard.active_ = true;
    return guard;
}

}  // namespace tavrik
