#include "ui/kit/dialog/file_picker.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <system_error>

#include "core/vault/note_path.h"
#include "shared/utf8.h"
#include <imgui.h>
#include <imgui_internal.h>

#include "ui/kit/gui/gui_context.h"
#include "ui/kit/paint/icon_names.h"
#include "ui/kit/widgets/buttons.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/list_rows.h"
#include "ui/kit/widgets/text_input.h"

namespace tavrik {
namespace {

namespace fs = std::filesystem;

constexpr float kRowHeight = 28.0f;

bool offered(const FilePickerState& state, const fs::path& file) {
    if (state.extensions.empty()) return true;
    std::string ext = file.extension().string();
    if (ext.empty()) return false;
    ext.erase(0, 1);
    return std::any_of(state.extensions.begin(), state.extensions.end(),
                       [&](const std::string& e) { return vault::equals_ascii_nocase(e, ext); });
}

std::vector<PickerEntry> list_folder(const FilePickerState& state, const fs::path& folder) {
    std::vector<PickerEntry> folders;
    std::vector<PickerEntry> files;
    std::error_code ec;
    for (fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name.front() == '.') continue;
        std::error_code kind_ec;
        if (it->is_directory(kind_ec)) {
            folders.push_back({name, true});
        } else if (offered(state, it->path())) {
            files.push_back({name, false});
        }
    }
    const auto by_name = [](const PickerEntry& a, const PickerEntry& b) { return a.name < b.name; };
    std::sort(folders.begin(), folders.end(), by_name);
    std::sort(files.begin(), files.end(), by_name);
    folders.insert(folders.end(), files.begin(), files.end());
    return folders;
}

std::string with_slash(const fs::path& folder) {
    std::string text = folder.string();
    if (text.empty() || text.back() != '/') text += '/';
    return text;
}

// The rows that may be picked come first: every row, or a folder picker's folders.
std::size_t pickable(const FilePickerState& state) {
    if (state.mode != PickerMode::Folder) return state.entries.size();
    return static_cast<std::size_t>(std::count_if(state.entries.begin(), state.entries.end(),
                                                  [](const PickerEntry& e) { return e.folder; }));
}

bool begins_nocase(std::string_view text, std::string_view start) {
    return text.size() >= start.size() && vault::equals_ascii_nocase(text.substr(0, start.size()), start);
}

fs::path home_folder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    return "/";
}

// The field's path: "~" is the home folder, a relative path is under the folder entered.
fs::path field_path(const FilePickerState& state) {
    std::string text = state.field;
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    if (text.empty()) return state.base;
    if (text == "~" || text.starts_with("~/")) return home_folder() / text.substr(text == "~" ? 1 : 2);
    fs::path path(text);
    if (path.is_relative()) path = state.base / path;
    return path.lexically_normal();
}

bool is_folder_at(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

bool exists_at(const fs::path& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

// A field drawn in a child region at exactly `rect`.
void field_at(const char* name, const ImRect& rect, const std::function<void()>& draw) {
    ImGui::SetCursorScreenPos(rect.Min);
    ImGui::BeginChild(name, rect.GetSize(), ImGuiChildFlags_None,
                      ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoScrollWithMouse);
    draw();
    ImGui::EndChild();
}

// The field shows the row picked: a folder (with a save's file name in it) or a file.
void show_row(FilePickerState& state, const PickerEntry& entry) {
    if (!entry.folder) {
        state.field = (state.folder / entry.name).string();
        if (state.mode == PickerMode::Save) state.save_name = entry.name;
    } else if (state.mode == PickerMode::Save && !state.save_name.empty()) {
        state.field = (state.folder / entry.name / state.save_name).string();
    } else {
        state.field = with_slash(state.folder / entry.name);
    }
}

std::string shown(const fs::path& path) { return lossy_utf8(path.string()); }

// A folder whose listing can't be opened (no permission) would list as empty: it is
// neither entered nor chosen, and the message says why.
bool refused_unreadable(FilePickerState& state, const fs::path& folder) {
    std::error_code ec;
    const fs::directory_iterator listing(folder, ec);
    if (!ec) return false;
    // Its name only: the whole path is in the field, and a long one would not fit the line.
    const fs::path name = folder.filename();
    state.message = "The folder \u201c" + shown(name.empty() ? folder : name) + "\u201d can't be read.";
    return true;
}

std::optional<std::vector<fs::path>> choose_file(FilePickerState& state, const fs::path& file) {
    if (state.mode != PickerMode::Save) return std::vector<fs::path>{file};
    if (exists_at(file) && state.replace != file) {
        state.replace = file;
        state.message = "\u201c" + lossy_utf8(file.filename().string()) + "\u201d is there already: choose it again to replace it.";
        return std::nullopt;
    }
    return std::vector<fs::path>{file};
}

}  // namespace

FilePickerState open_file_picker(PickerMode mode, std::string title, std::optional<fs::path> folder,
                                 std::string_view file_name, std::vector<std::string> extensions) {
    FilePickerState state;
    state.mode = mode;
    state.title = std::move(title);
    state.extensions = std::move(extensions);
    fs::path start = folder && is_folder_at(*folder) ? *folder : home_folder();
    if (mode == PickerMode::Save) state.save_name = std::string(file_name);
    picker_enter(state, start);
    return state;
}

void picker_enter(FilePickerState& state, const fs::path& folder) {
    std::error_code ec;
    fs::path absolute = fs::absolute(folder, ec);
    if (ec) absolute = folder;
    absolute = absolute.lexically_normal();
    if (absolute.has_relative_path() && !absolute.has_filename()) absolute = absolute.parent_path();
    // A save's file name goes along to the new folder.
    const std::string name = state.mode == PickerMode::Save ? state.save_name : std::string();
    state.folder = absolute;
    state.base = absolute;
    state.entries = list_folder(state, absolute);
    state.selected.reset();
    state.first_row = 0;
    state.message.clear();
    state.replace.reset();
    state.field = name.empty() ? with_slash(absolute) : (absolute / name).string();
}

void picker_follow_field(FilePickerState& state) {
    const bool inside = state.field.empty() || state.field.back() == '/' || state.field == "~";
    const fs::path path = field_path(state);
    const fs::path folder = inside ? path : path.parent_path();
    if (folder.empty() || !is_folder_at(folder)) return;
    const std::string start = inside ? std::string() : path.filename().string();
    std::vector<PickerEntry> rows = list_folder(state, folder);
    std::erase_if(rows, [&](const PickerEntry& e) { return !begins_nocase(e.name, start); });
    state.folder = folder;
    state.entries = std::move(rows);
    state.selected.reset();
    state.first_row = 0;
}

void picker_tab(FilePickerState& state) {
    std::optional<fs::path> into;
    if (state.selected && *state.selected < state.entries.size()) {
        if (state.entries[*state.selected].folder) into = state.folder / state.entries[*state.selected].name;
    } else if (const fs::path path = field_path(state); is_folder_at(path) && path != state.base) {
        into = path;
    } else if (pickable(state) == 1 && state.entries.front().folder) {
        into = state.folder / state.entries.front().name;  // the only folder the typed name begins
    }
    if (into && !refused_unreadable(state, *into)) picker_enter(state, *into);
}

void picker_up(FilePickerState& state) {
    if (state.folder.has_parent_path() && state.folder.parent_path() != state.folder)
        picker_enter(state, state.folder.parent_path());
}

void picker_step(FilePickerState& state, int step) {
    if (pickable(state) == 0) return;
    const long count = static_cast<long>(pickable(state));
    long at = state.selected ? static_cast<long>(*state.selected) : -1;
    at = std::clamp(at + step, -1L, count - 1);
    state.message.clear();
    if (at < 0) {
        state.selected.reset();
        return;
    }
    state.selected = static_cast<std::size_t>(at);
    show_row(state, state.entries[*state.selected]);
}

bool picker_make_folder(FilePickerState& state, std::string_view name) {
    const std::string text(name);
    if (text.empty() || text == "." || text == ".." || text.find('/') != std::string::npos || text.find('\0') != std::string::npos) {
        state.message = "A folder's name can't be empty or hold \u201c/\u201d.";
        return false;
    }
    const fs::path made = state.folder / text;
    if (exists_at(made)) {
        state.message = "\u201c" + text + "\u201d is there already.";
        return false;
    }
    std::error_code ec;
    if (!fs::create_directory(made, ec) || ec) {
        state.message = "Couldn't make \u201c" + text + "\u201d: " + (ec ? ec.message() : std::string("it wasn't made"));
        return false;
    }
    picker_enter(state, made);
    return true;
}

std::optional<std::vector<fs::path>> picker_activate(FilePickerState& state) {
    if (state.selected && *state.selected < pickable(state)) {
        const PickerEntry entry = state.entries[*state.selected];
        if (entry.folder) {
            if (!refused_unreadable(state, state.folder / entry.name)) picker_enter(state, state.folder / entry.name);
            return std::nullopt;
        }
        return choose_file(state, state.folder / entry.name);
    }
    const fs::path path = field_path(state);
    if (is_folder_at(path)) {
        // A typed folder is the answer of a folder picker; the way into it is Tab or a click.
        if (state.mode == PickerMode::Folder)
            return refused_unreadable(state, path) ? std::nullopt : std::optional(std::vector<fs::path>{path});
        if (path != state.base) {
            if (!refused_unreadable(state, path)) picker_enter(state, path);
            return std::nullopt;
        }
        state.message = state.mode == PickerMode::Save ? "Type a name for the file." : "Pick a file.";
        return std::nullopt;
    }
    if (state.mode == PickerMode::Folder) {
        state.message = "There is no folder " + shown(path) + ".";
        return std::nullopt;
    }
    if (state.mode == PickerMode::Save) {
        if (!is_folder_at(path.parent_path())) {
            state.message = "There is no folder " + shown(path.parent_path()) + ".";
            return std::nullopt;
        }
        return choose_file(state, path);
    }
    if (!exists_at(path)) {
        state.message = "There is no file " + shown(path) + ".";
        return std::nullopt;
    }
    return choose_file(state, path);
}

std::optional<std::vector<fs::path>> picker_choose(FilePickerState& state) {
    if (state.mode != PickerMode::Folder) return picker_activate(state);
    const fs::path path = state.selected && *state.selected < pickable(state)
                              ? state.folder / state.entries[*state.selected].name
                              : field_path(state);
    if (is_folder_at(path)) {
        if (refused_unreadable(state, path)) return std::nullopt;
        return std::vector<fs::path>{path};
    }
    state.message = "There is no folder " + shown(path) + ".";
    return std::nullopt;
}

FilePickerAnswer file_picker(const KitContext& kit, FilePickerState& state, const ImRect& card) {
    GuiContext& g = gui();
    FilePickerAnswer answer;
    const auto chosen = [&](std::optional<std::vector<fs::path>> paths) {
        if (paths) {
            answer.kind = FilePickerAnswer::Kind::Chosen;
            answer.paths = std::move(*paths);
        }
    };
    const float x0 = card.Min.x + 22.0f;
    const float x1 = card.Max.x - 22.0f;
    float y = card.Min.y + 18.0f;
    ImDrawList* dl = ImGui::GetWindowDrawList();

    GalleyPtr title = face_text(kit, state.title, 16.0f, 600.0f, kit.theme.text, x1 - x0);
    draw_text(dl, title, {x0, y}, kit.theme.text);
    y += 32.0f;

    // Up, the path field, New folder.
    const Id field_id = make_id("file-picker-field");
    const Id name_id = make_id("file-picker-new-name");
    if (kit_button(kit, ImRect(x0, y, x0 + 64.0f, y + 30.0f), make_id("file-picker-up"), *builtin_icon("arrow-up"), "Up",
                   Tone::Plain)
            .clicked)
        picker_up(state);
    if (kit_button(kit, ImRect(x1 - 118.0f, y, x1, y + 30.0f), make_id("file-picker-new"), *builtin_icon("new-folder"),
                   "New folder", Tone::Plain)
            .clicked) {
        state.new_folder = std::string();
        g.request_focus(name_id);
    }
    if (state.fresh) {
        g.request_focus(field_id);
        state.fresh = false;
    }
    const std::string before = state.field;
    field_at("##file-picker-path", ImRect(x0 + 72.0f, y - 3.0f, x1 - 126.0f, y + 33.0f), [&] {
        ImGui::SetCursorScreenPos({x0 + 75.0f, y});
        text_input(TextInputParams{.kit = kit, .id = field_id, .buffer = state.field, .placeholder = "A path", .height = 30.0f});
    });
    if (state.field != before) {
        if (state.mode == PickerMode::Save && !state.field.empty() && state.field.back() != '/')
            state.save_name = fs::path(state.field).filename().string();
        state.selected.reset();
        state.message.clear();
        state.replace.reset();
        picker_follow_field(state);
    }
    // Tab goes into a folder rather than to the next field.
    g.lock_focus(field_id, FocusLock{.tab = true});
    y += 40.0f;

    // The new folder's name, while one is being made.
    if (state.new_folder) {
        field_at("##file-picker-name", ImRect(x0 - 3.0f, y - 3.0f, x1 + 3.0f, y + 33.0f), [&] {
            ImGui::SetCursorScreenPos({x0, y});
            text_input(TextInputParams{.kit = kit, .id = name_id, .buffer = *state.new_folder,
                                       .placeholder = "The new folder's name", .height = 30.0f});
        });
        y += 38.0f;
    }

    // The list.
    const float list_bottom = card.Max.y - 64.0f;
    const std::size_t visible = static_cast<std::size_t>(std::max(1.0f, (list_bottom - y) / kRowHeight));
    if (state.selected) {
        if (*state.selected < state.first_row) state.first_row = *state.selected;
        if (*state.selected >= state.first_row + visible) state.first_row = *state.selected + 1 - visible;
    }
    const ImRect list_rect(x0, y, x1, list_bottom);
    if (ImGui::IsMouseHoveringRect(list_rect.Min, list_rect.Max)) {
        for (const InputEvent& e : g.events()) {
            if (e.kind != InputEvent::Kind::Scroll || e.delta.y == 0) continue;
            if (e.delta.y > 0 && state.first_row > 0) --state.first_row;
            if (e.delta.y < 0 && state.first_row + visible < state.entries.size()) ++state.first_row;
        }
    }
    if (state.entries.empty()) {
        GalleyPtr empty = face_text(kit, state.mode == PickerMode::Folder ? "Nothing in here." : "Nothing to pick in here.",
                                    13.0f, 400.0f, kit.theme.text_faint, x1 - x0);
        draw_text(dl, empty, {x0 + 8.0f, y + 6.0f}, kit.theme.text_faint);
    }
    const Icon folder_icon = *builtin_icon("folder");
    const Icon file_icon = *builtin_icon("file");
    const std::size_t pick_count = pickable(state);
    for (std::size_t i = state.first_row; i < state.entries.size() && i < state.first_row + visible; ++i) {
        const PickerEntry& entry = state.entries[i];
        const ImRect rect(x0, y, x1, y + kRowHeight);
        const Id row_id = id_with(make_id("file-picker-row"), i);
        // A folder picker's files are shown to tell the folder by, not to be picked.
        const bool can_pick = i < pick_count;
        const Response response = interact(rect, row_id, can_pick ? Sense::clicks() : Sense::hover());
        const bool lit = state.selected == i;
        const std::string label = lossy_utf8(entry.name);
        list_row(ListRow{.leading = Leading::of_icon(entry.folder ? folder_icon : file_icon), .kit = kit, .label = label,
                         .selected = lit, .muted = !can_pick},
                 rect, response, row_id, can_pick && (lit || response.hovered));
        if (can_pick && response.double_clicked) {
            state.selected = i;
            chosen(picker_activate(state));
        } else if (can_pick && response.clicked) {
            state.selected = i;
            show_row(state, entry);
            state.message.clear();
        }
        y += kRowHeight;
    }

    // The message and the buttons.
    const float bottom = card.Max.y - 16.0f;
    if (!state.message.empty()) {
        GalleyPtr why = face_text(kit, state.message, 12.5f, 450.0f, kit.theme.warning, x1 - x0 - 230.0f);
        draw_text(dl, why, {x0, bottom - 26.0f}, kit.theme.warning);
    }
    const std::string_view action = state.mode == PickerMode::Folder ? "Choose" : state.mode == PickerMode::Save ? "Save" : "Open";
    if (kit_button(kit, ImRect(x1 - 100.0f, bottom - 32.0f, x1, bottom), make_id("file-picker-choose"),
                   *builtin_icon(state.mode == PickerMode::Folder ? "folder-open" : "file"), action, Tone::Primary)
            .clicked)
        chosen(picker_choose(state));
    if (kit_button(kit, ImRect(x1 - 200.0f, bottom - 32.0f, x1 - 108.0f, bottom), make_id("file-picker-cancel"), Icon{},
                   "Cancel", Tone::Plain)
            .clicked)
        answer.kind = FilePickerAnswer::Kind::Cancel;

    // Keys.
    if (answer.kind != FilePickerAnswer::Kind::Nothing) return answer;
    if (g.consume_key(Key::Escape)) {
        if (state.new_folder) {
            state.new_folder.reset();
            g.request_focus(field_id);
        } else {
            answer.kind = FilePickerAnswer::Kind::Cancel;
        }
        return answer;
    }
    if (state.new_folder) {
        if (g.consume_key(Key::Enter) && picker_make_folder(state, *state.new_folder)) {
            state.new_folder.reset();
            g.request_focus(field_id);
        }
        return answer;
    }
    Modifiers alt;
    alt.alt = true;
    Modifiers ctrl_shift = Modifiers::ctrl_only();
    ctrl_shift.shift = true;
    if (g.consume_key(Key::ArrowUp, alt)) picker_up(state);
    else if (g.consume_key(Key::ArrowDown)) picker_step(state, 1);
    else if (g.consume_key(Key::ArrowUp)) picker_step(state, -1);
    else if (g.consume_key(Key::PageDown)) picker_step(state, static_cast<int>(visible));
    else if (g.consume_key(Key::PageUp)) picker_step(state, -static_cast<int>(visible));
    else if (g.consume_key(Key::N, ctrl_shift)) {
        state.new_folder = std::string();
        g.request_focus(name_id);
    } else if (g.has_focus(field_id) && g.consume_key(Key::Tab)) {
        picker_tab(state);
    } else if (g.consume_key(Key::Enter, Modifiers::ctrl_only())) {
        chosen(picker_choose(state));
    } else if (g.consume_key(Key::Enter)) {
        chosen(picker_activate(state));
    }
    if (!g.focused()) g.request_focus(field_id);
    return answer;
}

}  // namespace tavrik
