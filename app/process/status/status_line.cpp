#include "app/process/status/status_line.h"

#include "app/process/logging/log.h"

namespace tavrik {

void set_status_line(StatusLine& status, std::string text, double now) {
    if (log_enabled(LogLevel::Debug)) log_at(LogLevel::Debug, "tavrik::notices", text);
    status.text = std::move(text);
    status.set_at = now;
}

std::optional<std::string_view> shown_status(const StatusLine& status, double now) {
    if (!status.text || now - status.set_at >= kStatusShownFor) return std::nullopt;
    return std::string_view(*status.text);
}

}  // namespace tavrik
