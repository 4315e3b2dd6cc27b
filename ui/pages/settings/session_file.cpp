#include "ui/pages/settings/session_file.h"

#include <array>

#include "core/vault/state_writer.h"
#include "fs/disk_fs.h"
#include "fs/vault_path.h"
#include "shared/config_dir.h"
#include "ui/pages/settings/config_file.h"
#include "core/history/history_fields.h"
#include "ui/pages/settings/setting_number.h"
#include "ui/pages/settings/workspace_file.h"

namespace tavrik {
namespace {

constexpr std::string_view kViewPrefix = "view:";

std::string escape_state(std::string_view state) {
    std::string out;
    out.reserve(state.size());
    for (char c : state) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out += c;
        }
    }
    return out;
}

std::string unescape_state(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        char next = text[++i];
        out += next == 't' ? '\t' : next == 'n' ? '\n' : next;
    }
    return out;
}

std::optional<bool> read_flag(std::string_view value) {
    if (value == "true") return true;
    if (value == "false") return false;
    return std::nullopt;
}

std::optional<SessionWindow> read_window(std::string_view value) {
    std::vector<std::string_view> f = tab_fields(value);
    if (f.size() != 5) return std::nullopt;
    std::optional<float> w = read_finite_setting_number(f[0], 1.0f, kLargestWindowSide);
    std::optional<float> h = read_finite_setting_number(f[1], 1.0f, kLargestWindowSide);
    if (!w || !h) return std::nullopt;
    SessionWindow out;
    out.width = *w;
    out.height = *h;
    std::optional<float> x = read_finite_setting_number(f[2], -kLargestWindowSide, kLargestWindowSide);
    std::optional<float> y = read_finite_setting_number(f[3], -kLargestWindowSide, kLargestWindowSide);
    if (x && y) {
        out.x = *x;
        out.y = *y;
        out.position_read = true;
    }
    out.maximised = f[4] == "true";
    return out;
}

}  // namespace

namespace session {

std::optional<std::size_t> chosen_tab(const TabGroup& group) {
    if (group.current && *group.current < group.entries.size()) return group.current;
    return std::nullopt;
}

std::string write_group_lines(const TabGroup& group) {
    std::string out = group.current ? std::to_string(*group.current) : std::string("-");
    out += '\t';
    for (std::size_t i = 0; i < group.entries.size(); ++i) {
        if (i) out += '\t';
        if (const auto* path = std::get_if<std::filesystem::path>(&group.entries[i])) {
            out += path->string();
        } else {
            const ViewEntry& view = std::get<ViewEntry>(group.entries[i]);
            out += kViewPrefix;
            out += view.id;
            out += '=';
            out += escape_state(view.state);
        }
    }
    return out;
}

TabGroup parse_group_line(std::string_view value) {
    TabGroup group;
    std::vector<std::string_view> fields = tab_fields(value);
    group.current = read_setting_index(fields[0]);
    for (std::size_t i = 1; i < fields.size(); ++i) {
        std::string_view field = fields[i];
        while (!field.empty() && field.back() == '\r') field.remove_suffix(1);
        if (field.empty()) continue;
        if (field.starts_with(kViewPrefix)) {
            std::string_view rest = field.substr(kViewPrefix.size());
            if (std::size_t eq = rest.find('='); eq != std::string_view::npos) {
                group.entries.emplace_back(ViewEntry{std::string(rest.substr(0, eq)), unescape_state(rest.substr(eq + 1))});
                continue;
            }
        }
        group.entries.emplace_back(std::filesystem::path(std::string(field)));
    }
    return group;
}

}  // namespace session

namespace {

// The value of an "outside_tab" line: group, position, current, top line, offset, caret anchor
// and head, then the absolute path; none when any of them doesn't read.
std::optional<OutsideTab> read_outside_tab(std::string_view value) {
    std::array<std::string_view, 7> f;
    for (std::string_view& field : f) {
        const std::size_t tab = value.find('\t');
        if (tab == std::string_view::npos) return std::nullopt;
        field = value.substr(0, tab);
        value.remove_prefix(tab + 1);
    }
    const std::filesystem::path path{std::string(value)};
    const std::optional<std::size_t> group = read_setting_index(f[0]), position = read_setting_index(f[1]),
                                     line = read_setting_index(f[3]), anchor = read_setting_index(f[5]),
                                     head = read_setting_index(f[6]);
    const std::optional<float> offset = read_finite_setting_number(f[4], 0.0f, kLargestScrollOffset);
    if (!group || !position || !line || !offset || !anchor || !head || (f[2] != "0" && f[2] != "1") ||
        !path.is_absolute() || has_control_character(path.string()))
        return std::nullopt;
    return OutsideTab{path, *group, *position, f[2] == "1", *line, *offset, *anchor, *head};
}

}  // namespace

AppSession parse_session(std::string_view text) {
    AppSession s;
    for (std::string_view line : text_lines(text)) {
        // Every carriage return at the line's end goes, so no value read ends with one that the
        // writer would put before its line feed.
        const std::optional<KeyedLine> keyed = keyed_line(line);
        if (!keyed) continue;
        const auto [key, value] = *keyed;
        if (key == "vault") {
            s.vault = std::filesystem::path(std::string(value));
        } else if (key == "tab") {
            s.tabs.emplace_back(std::string(value));
        } else if (key == "recent_vault") {
            s.recent_vaults.emplace_back(std::string(value));
        } else if (key == "sidebar_collapsed") {
            s.sidebar_collapsed.emplace_back(value);
        } else if (key == "group") {
            s.groups.push_back(session::parse_group_line(value));
        } else if (key == "layout") {
            s.layout = std::string(value);
        } else if (key == "focus") {
            s.focus = read_setting_index(value);
        } else if (key == "active") {
            s.active = read_setting_index(value);
        } else if (key == "sidebar_width") {
            s.sidebar_width = read_finite_setting_number(value, 0.0f, kLargestWindowSide);
        } else if (key == "panel_width") {
            s.panel_width = read_finite_setting_number(value, 0.0f, kLargestWindowSide);
        } else if (key == "shown_panel") {
            if (!value.empty()) s.shown_panel = std::string(value);
        } else if (key == "sidebar_visible") {
            s.sidebar_visible = read_flag(value);
        } else if (key == "window") {
            s.window = read_window(value);
        } else if (key == "outside_tab") {
            if (std::optional<OutsideTab> tab = read_outside_tab(value)) s.outside_tabs.push_back(std::move(*tab));
        }
    }
    return s;
}

std::string session_text(const AppSession& s) {
    std::string out;
    auto add = [&out](std::string_view key, std::string_view value) {
        out += key;
        out += '\t';
        out += value;
        out += '\n';
    };
    if (s.vault) add("vault", s.vault->string());
    for (const auto& tab : s.tabs) add("tab", tab.string());
    for (const session::TabGroup& group : s.groups) add("group", session::write_group_lines(group));
    for (const OutsideTab& t : s.outside_tabs) {
        // A path that would break its line is not kept: that tab simply doesn't come back.
        if (!t.path.is_absolute() || has_control_character(t.path.string())) continue;
        add("outside_tab", std::to_string(t.group) + "\t" + std::to_string(t.position) + "\t" + (t.current ? "1" : "0") +
                               "\t" + std::to_string(t.line) + "\t" + setting_number_text(t.offset) + "\t" +
                               std::to_string(t.anchor) + "\t" + std::to_string(t.head) + "\t" + t.path.string());
    }
    if (s.layout) add("layout", *s.layout);
    if (s.focus) add("focus", std::to_string(*s.focus));
    if (s.active) add("active", std::to_string(*s.active));
    if (s.sidebar_width) add("sidebar_width", setting_number_text(*s.sidebar_width));
    if (s.sidebar_visible) add("sidebar_visible", *s.sidebar_visible ? "true" : "false");
    if (s.panel_width) add("panel_width", setting_number_text(*s.panel_width));
    // An id that would break its line is not kept: the panel simply starts closed.
    if (s.shown_panel && !s.shown_panel->empty() && !has_control_character(*s.shown_panel)) add("shown_panel", *s.shown_panel);
    for (const std::string& folder : s.sidebar_collapsed) add("sidebar_collapsed", folder);
    if (s.window) {
        const SessionWindow& w = *s.window;
        std::string value = setting_number_text(w.width) + "\t" + setting_number_text(w.height) + "\t";
        value += w.position_read ? setting_number_text(w.x) + "\t" + setting_number_text(w.y) : std::string("-\t-");
        value += w.maximised ? "\ttrue" : "\tfalse";
        add("window", value);
    }
    for (const auto& vault : s.recent_vaults) add("recent_vault", vault.string());
    return out;
}

SessionRead read_session_from(Fs& home, std::chrono::system_clock::time_point now) {
    wait_for_state_writes();
    ConfigFileRead read = read_config_file(home, kSessionFileName, "session", now);
    if (!read.writable) session_write_refused().store(true);
    return SessionRead{read.text ? parse_session(*read.text) : AppSession{}, std::move(read.notice)};
}

void write_session_to(std::shared_ptr<Fs> home, const AppSession& session) {
    if (session_write_refused().load()) return;
    std::filesystem::path target = home->root() / std::string(kSessionFileName);
    queue_state_write(std::move(target), false, [home, text = session_text(session)]() -> Result<void> {
        FsResult<void> wrote = home->write(kSessionFileName, text);
        if (!wrote.ok()) return make_error(std::move(wrote).take_error().message);
        return {};
    });
}

SessionRead read_session_with_notice() {
    std::optional<std::filesystem::path> home = config_dir();
    if (!home) return SessionRead{};
    DiskFs fs(*home, OutsideLinks::followed);
    return read_session_from(fs, std::chrono::system_clock::now());
}

AppSession read_session_file() { return read_session_with_notice().session; }

std::atomic<bool>& session_write_refused() {
    static std::atomic<bool> refused{false};
    return refused;
}

void write_session_file(const AppSession& session) {
    std::optional<std::filesystem::path> home = config_dir();
    if (!home) return;
    write_session_to(std::make_shared<DiskFs>(*home, OutsideLinks::followed), session);
}

}  // namespace tavrik
