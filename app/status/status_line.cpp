#include "app/status/status_line.h"

#include "app/app.h"
#include "app/logging/log.h"

namespace tavrik {

void set_status_line(StatusLine& status, std::string text, double now) {
    if (log_enabled(LogLevel::Debug)) log_at(LogLevel::Debug, "tavrik::notices", text);
    status.text = std::move(text);
    status.set_at = now;
}

void set_status(App& app, std::string text, double now) { set_status_line(app.status, std::move(text), now); }

void set_status_str(App& app, std::string_view text, double now) {
    set_status_line(app.status, std::string(text), now);
}

std::optional<std::string_view> shown_status(const StatusLine& status, double now) {
    if (!status.text || now - status.set_at >= kStatusShownFor) return std::nullopt;
    return std::string_view(*status.text);
}

}  // namespace tavrik
