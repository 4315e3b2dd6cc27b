#include "ui/shell/notices/notice.h"

#include <cmath>
#include <utility>

namespace tavrik {

Notice Notice::with_heading(std::string heading_text) && {
    heading = std::move(heading_text);
    return std::move(*this);
}

Notice Notice::with_action(std::string label, std::string command_id) && {
    actions.push_back({std::move(label), notice_action::RunCommand{std::move(command_id)}});
    return std::move(*this);
}

Notice Notice::with_open(std::string label, std::string path) && {
    actions.push_back({std::move(label), notice_action::Open{std::move(path)}});
    return std::move(*this);
}

Notice Notice::with_show_in_folder(std::string label, std::string path) && {
    actions.push_back({std::move(label), notice_action::ShowInFolder{std::move(path)}});
    return std::move(*this);
}

Notice Notice::with_put_back(std::string label, std::vector<std::string> items) && {
    actions.push_back({std::move(label), notice_action::PutBack{std::move(items)}});
    return std::move(*this);
}

Notice Notice::sticky() && {
    on_screen.reset();
    return std::move(*this);
}

std::string notice_log_text(const Notice& notice) {
    if (!notice.heading) return notice.text;
    return *notice.heading + ": " + notice.text;
}

std::string notice_age_text(double age_seconds) {
    const double whole = std::floor(std::max(0.0, age_seconds));
    // Halves go up: floor(x / unit + 0.5) on whole seconds.
    const auto rounded = [&](double unit) {
        const auto n = static_cast<std::uint64_t>(std::floor(whole / unit + 0.5));
        return std::to_string(std::max<std::uint64_t>(n, 1));
    };
    if (whole < 45.0) return "just now";
    if (whole < 5400.0) return rounded(60.0) + "m ago";
    return rounded(3600.0) + "h ago";
}

}  // namespace tavrik
