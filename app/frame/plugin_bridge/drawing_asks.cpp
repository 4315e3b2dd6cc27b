#include "app/frame/plugin_bridge/drawing_asks.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "app/frame/plugin_bridge/document_paths.h"
#include "app/notes/documents/document_files.h"
#include "app/notes/documents/note_names.h"
#include "app/notes/note_ops/new_files.h"
#include "app/plugins/plugin_table.h"
#include "app/process/record/app.h"
#include "core/excalidraw/drawing_file.h"
#include "core/excalidraw/element_edits.h"
#include "core/json/json_read.h"
#include "core/json/json_tree_builder.h"
#include "core/value/plain_json.h"
#include "editor/drawing/drawing_view.h"
#include "fs/vault_path.h"
#include "fs/fs_error.h"

namespace tavrik {

namespace {

namespace answer = script::answer;
namespace element_change = script::drawing_change;

OpenDrawing* plugin_open_drawing(App& app, const std::filesystem::path& path) {
    for (OpenDrawing& open : app.drawings) {
        if (open.editor && open.path == path) return &open;
    }
    return nullptr;
}

const OpenDrawing* plugin_open_drawing(const App& app, const std::filesystem::path& path) {
    return plugin_open_drawing(const_cast<App&>(app), path);
}

std::string no_drawing_named(const std::filesystem::path& path) {
    return "there's no drawing " + curly_quoted(file_stem_text(path));
}

std::string drawing_shown_path(const App& app, const std::filesystem::path& path) {
    std::optional<std::string> inside = path_in_vault(app, path);
    return inside ? *inside : path_component_text(path.filename());
}

// The drawing a change or a write starts from, and whether a file or tab had it.
struct FoundDrawing {
    Drawing drawing;
    bool existed = true;
};

// The text a change or a write starts from: the open tab's, else the file's; none for a missing
// file when that is a new drawing. A read-only tab and a file that can't be read are refused.
struct FoundText {
    std::optional<std::string> text;
    bool in_tab = false;
};

Result<FoundText> find_drawing_text(const App& app, const std::filesystem::path& path, bool missing_is_new) {
    if (const OpenDrawing* open = plugin_open_drawing(app, path)) {
        if (open->editor->read_only())
            return make_error("the drawing " + curly_quoted(file_stem_text(path)) + " is open read-only");
        return FoundText{open->editor->write_text(), true};
    }
    FsResult<std::string> text = read_text_anywhere(app, path);
    if (!text) {
        if (missing_is_new && text.kind() == FsErrorKind::not_found) return FoundText{};
        if (text.kind() == FsErrorKind::not_found) return make_error(no_drawing_named(path));
        return make_error(no_drawing_named(path) + ": " + text.error());
    }
    return FoundText{std::move(*text), false};
}

// A file's drawing that lost elements on reading is refused, so a write never drops what
// another program put in it.
Result<void> refuse_dropped(const std::filesystem::path& path, const FoundText& found, std::size_t dropped) {
    if (found.in_tab || dropped == 0) return {};
    return make_error("the drawing " + curly_quoted(file_stem_text(path)) +
                      " holds elements tavrik can't read, so it isn't changed");
}

Result<FoundDrawing> find_script_drawing(const App& app, const std::filesystem::path& path, bool missing_is_new) {
    Result<FoundText> found = find_drawing_text(app, path, missing_is_new);
    if (!found) return std::move(found).take_error();
    if (!found->text) return FoundDrawing{Drawing{}, false};
    Result<DrawingRead> read = read_drawing_or_empty(*found->text);
    if (!read) return std::move(read).take_error();
    if (Result<void> whole = refuse_dropped(path, *found, read->dropped); !whole) return std::move(whole).take_error();
    return FoundDrawing{std::move(read->drawing), true};
}

// Writes the drawing into the open tab (one undo step) or its file.
script::AskAnswer put_drawing(App& app, std::string_view plugin, const std::filesystem::path& path,
                              const Drawing& after) {
    const std::string text = write_drawing(after);
    if (OpenDrawing* open = plugin_open_drawing(app, path)) {
        // One undo step in the tab; the tab saves it as it saves every edit.
        open->editor->reload(text);
        plugin_log(app, plugin, 2, "Changed the open drawing " + drawing_shown_path(app, path));
        return answer::Done{};
    }
    if (Result<void> written = write_plugin_document(app, path, text); !written) return answer::Failed{written.error()};
    plugin_log(app, plugin, 2, "Changed " + drawing_shown_path(app, path));
    return answer::Done{};
}

script::AskAnswer commit_drawing(App& app, std::string_view plugin, const std::filesystem::path& path,
                         const FoundDrawing& before, const Drawing& after) {
    if (before.existed && before.drawing == after) return answer::Done{};
    return put_drawing(app, plugin, path, after);
}

std::optional<std::string> repeated_element_id(const std::vector<DrawingElement>& elements) {
    std::unordered_set<std::string_view> seen;
    seen.reserve(elements.size());
    for (const DrawingElement& e : elements) {
        if (!seen.insert(e.id).second) return e.id;
    }
    return std::nullopt;
}

Result<std::vector<DrawingElement>> read_script_elements(const JsonValue::array_t& values) {
    std::vector<DrawingElement> out;
    out.reserve(values.size());
    for (const JsonValue& value : values) {
        Result<DrawingElement> e = element_from_value(value);
        if (!e) return std::move(e).take_error();
        out.push_back(std::move(*e));
    }
    return out;
}

}  // namespace

PlainData drawing_for_script(const Drawing& drawing) {
    JsonValue elements = JsonValue::array();
    for (const DrawingElement& e : drawing.elements) elements.push_back(write_element(e));
    JsonValue whole = JsonValue::object();
    whole["elements"] = std::move(elements);
    if (drawing.viewBackgroundColor) whole["background"] = *drawing.viewBackgroundColor;
    return json_to_data(whole).value_or(PlainData(ValueMap{}));
}

namespace {

// The tree of what `drawings::write` gives, but for the items of its "elements" list: each is
// made an element as it ends and taken out, so that no tree of them all is built. The first
// that can't be one is noted; what is reported first is decided once the whole text is read.
class ScriptDrawingReader : public JsonTreeBuilder<ScriptDrawingReader> {
    using Base = JsonTreeBuilder<ScriptDrawingReader>;

public:
    std::vector<DrawingElement> elements;
    std::optional<std::string> refused;  // the first item that is no element
    std::size_t items = 0;

    bool key(string_t& k) {
        if (stack_.size() == 1) {
            elements_key_ = k == "elements";
            if (elements_key_) {  // a repeated key replaces the earlier list
                list_ = nullptr;
                elements.clear();  // keeps its room
                refused.reset();
                items = 0;
            }
        }
        return Base::key(k);
    }
    bool start_array(std::size_t n) {
        const bool list = stack_.size() == 1 && elements_key_;
        elements_key_ = false;
        if (!Base::start_array(n)) return false;
        if (list) list_ = stack_.back();
        return true;
    }
    bool start_object(std::size_t n) {
        elements_key_ = false;
        return Base::start_object(n);
    }
    bool end_array() { return settle(Base::end_array()); }
    bool end_object() { return settle(Base::end_object()); }
    bool null() { return settle(Base::null()); }
    bool boolean(bool v) { return settle(Base::boolean(v)); }
    bool string(string_t& v) { return settle(Base::string(v)); }
    bool number_integer(number_integer_t v) { return settle(Base::number_integer(v)); }
    bool number_unsigned(number_unsigned_t v) { return settle(Base::number_unsigned(v)); }
    bool number_float(number_float_t v, const string_t& text) { return settle(Base::number_float(v, text)); }

    // The list the root's "elements" holds, emptied of its items, when it is the last one read.
    bool listed(const JsonValue& root) const {
        if (!root.is_object()) return false;
        auto it = root.find("elements");
        return it != root.end() && it->is_array() && &*it == list_;
    }

private:
    // An item of the list that is whole: made an element while none failed and the list is
    // within its limit, then taken out.
    bool settle(bool ok) {
        if (!ok || !list_ || stack_.size() != 2 || stack_.back() != list_) return ok;
        auto& list = *list_->get_ptr<JsonValue::array_t*>();
        if (list.empty()) return true;
        ++items;
        if (!refused && items <= kMaxScriptDrawingElements) {
            Result<DrawingElement> e = element_from_value(list.back());
            if (e) elements.push_back(std::move(*e));
            else refused = e.error();
        }
        list.clear();
        return true;
    }

    bool elements_key_ = false;
    JsonValue* list_ = nullptr;
};

}  // namespace

Result<ScriptDrawing> drawing_from_script(std::string_view text) {
    ScriptDrawingReader reader;
    // Room for as many elements as the text could hold at about 32 bytes each, within the
    // limit: moving them all as the list grows cost more than reading them.
    reader.elements.reserve(std::min(kMaxScriptDrawingElements, text.size() / 32));
    if (!run_json_sax(text, reader, reader.error)) return make_error(reader.error);
    if (!reader.listed(reader.root)) return make_error("a drawing is #{ elements }, a list of them");
    if (reader.items > kMaxScriptDrawingElements)
        return make_error("a drawing a script writes holds at most " + std::to_string(kMaxScriptDrawingElements) +
                          " elements");
    if (reader.refused) return make_error(*reader.refused);
    if (std::optional<std::string> twice = repeated_element_id(reader.elements))
        return make_error("two elements are given the id " + curly_quoted(*twice));
    ScriptDrawing out{std::move(reader.elements), std::nullopt};
    if (auto background = reader.root.find("background"); background != reader.root.end() && background->is_string())
        out.background = background->get<std::string>();
    return out;
}

Result<std::vector<DrawingElement>> elements_from_script(std::string_view text, bool& listed) {
    Result<JsonValue> read = read_json(text);
    if (!read) return std::move(read).take_error();
    listed = read->is_array();
    if (!listed) {
        Result<DrawingElement> one = element_from_value(*read);
        if (!one) return std::move(one).take_error();
        return std::vector<DrawingElement>{std::move(*one)};
    }
    if (read->size() > kMaxAddedDrawingElements)
        return make_error("at most " + std::to_string(kMaxAddedDrawingElements) + " elements are added at once");
    return read_script_elements(read->get_ref<const JsonValue::array_t&>());
}

Result<PlainData> add_elements_to_drawing(std::vector<DrawingElement> elements, bool listed, Drawing& drawing) {
    if (std::optional<std::string> twice = repeated_element_id(elements))
        return make_error("two elements are given the id " + curly_quoted(*twice));
    for (const DrawingElement& e : elements) {
        if (find_element(drawing, e.id)) return make_error("the drawing has an element " + curly_quoted(e.id) + " already");
    }
    ValueList ids;
    for (const DrawingElement& e : elements) ids.emplace_back(e.id);
    drawing.elements.insert(drawing.elements.end(), std::make_move_iterator(elements.begin()),
                            std::make_move_iterator(elements.end()));
    if (!listed && ids.size() == 1) return std::move(ids.front());
    return PlainData(std::move(ids));
}

Result<void> update_drawing_element(std::string_view id, const JsonObject& changes, Drawing& drawing,
                                    std::uint64_t now_ms) {
    auto it = std::find_if(drawing.elements.begin(), drawing.elements.end(),
                           [&](const DrawingElement& e) { return e.id == id; });
    if (it == drawing.elements.end()) return make_error("the drawing has no element " + curly_quoted(id));
    Result<DrawingElement> changed = apply_element_changes(*it, changes);
    if (!changed) return std::move(changed).take_error();
    changed->id = it->id;
    touch_element(*changed, now_ms);
    *it = std::move(*changed);
    center_bound_text(drawing.elements);
    return {};
}

Result<Drawing> script_drawing_from_file(const App& app, const std::filesystem::path& path) {
    if (const OpenDrawing* open = plugin_open_drawing(app, path)) {
        Result<DrawingRead> read = read_drawing_or_empty(open->editor->write_text());
        if (!read) return std::move(read).take_error();
        return std::move(read->drawing);
    }
    FsResult<std::string> text = read_text_anywhere(app, path);
    if (!text) return make_error(no_drawing_named(path));
    Result<DrawingRead> read = read_drawing_or_empty(*text);
    if (!read) return std::move(read).take_error();
    return std::move(read->drawing);
}

bool drawing_exists(const App& app, const std::filesystem::path& path) {
    if (plugin_open_drawing(app, path)) return true;
    std::optional<std::string> inside = path_in_vault(app, path);
    return inside && app.fs && app.fs->exists(*inside);
}

script::AskAnswer write_drawing_for_plugin(App& app, std::string_view plugin, const std::filesystem::path& path,
                                           ScriptDrawing content) {
    Result<FoundText> found = find_drawing_text(app, path, true);
    if (!found) return answer::Failed{found.error()};
    center_bound_text(content.elements);
    // All but the elements, which the script's replace; the old ones are only compared.
    Drawing after;
    bool same = false;
    if (found->text) {
        Result<DrawingReplaced> read = read_drawing_replaced(*found->text, content.elements);
        if (!read) return answer::Failed{read.error()};
        if (Result<void> whole = refuse_dropped(path, *found, read->dropped); !whole) return answer::Failed{whole.error()};
        after = std::move(read->drawing);
        same = read->same && (!content.background || content.background == after.viewBackgroundColor);
    }
    if (same) return answer::Done{};
    after.elements = std::move(content.elements);
    if (content.background) after.viewBackgroundColor = std::move(content.background);
    return put_drawing(app, plugin, path, after);
}

script::AskAnswer pick_in_drawing(App& app, std::string_view path_text, const std::vector<std::string>& ids) {
    Result<std::filesystem::path> path = plugin_drawing_path(app, path_text);
    if (!path) return answer::Failed{path.error()};
    OpenDrawing* open = plugin_open_drawing(app, *path);
    if (!open) return answer::Failed{curly_quoted(path_text) + " isn't open, so nothing in it can be picked"};
    open->editor->select_by_ids(ids);
    return answer::Done{};
}

script::AskAnswer handle_drawing_ask(App& app, std::string_view plugin, const std::filesystem::path& path,
                                     const script::DrawingChange& asked, std::uint64_t now_ms) {
    std::vector<DrawingElement> added;
    bool listed = false;
    JsonObject changes;
    if (const auto* add = std::get_if<element_change::AddElements>(&asked)) {
        Result<std::vector<DrawingElement>> made = elements_from_script(add->elements, listed);
        if (!made) return answer::Failed{made.error()};
        added = std::move(*made);
    } else if (const auto* update = std::get_if<element_change::UpdateElement>(&asked)) {
        Result<JsonValue> read = read_json(update->changes);
        if (!read || !read->is_object()) return answer::Failed{"an element's fields are an object of them"};
        changes = std::move(read->get_ref<JsonObject&>());
    }

    Result<FoundDrawing> found = find_script_drawing(app, path, false);
    if (!found) return answer::Failed{found.error()};
    Drawing after = found->drawing;
    std::optional<PlainData> made;
    if (std::holds_alternative<element_change::AddElements>(asked)) {
        Result<PlainData> ids = add_elements_to_drawing(std::move(added), listed, after);
        if (!ids) return answer::Failed{ids.error()};
        made = std::move(*ids);
    } else if (const auto* update = std::get_if<element_change::UpdateElement>(&asked)) {
        if (Result<void> updated = update_drawing_element(update->id, changes, after, now_ms); !updated)
            return answer::Failed{updated.error()};
    } else if (const auto* remove = std::get_if<element_change::RemoveElements>(&asked)) {
        remove_drawing_elements(after.elements, remove->ids);
    }
    script::AskAnswer committed = commit_drawing(app, plugin, path, *found, after);
    if (made && std::holds_alternative<answer::Done>(committed)) return answer::Data{std::move(*made)};
    return committed;
}

}  // namespace tavrik
