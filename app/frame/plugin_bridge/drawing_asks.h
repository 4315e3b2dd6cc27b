#pragma once
// What plugin scripts may do with drawings: read one, write its elements whole, and add,
// change and remove elements. A drawing open in a tab is changed in the tab as one undo step;
// a closed drawing's file is written at once, and only when the change changed something.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/excalidraw/drawing.h"
#include "core/value/value.h"
#include "script/runtime/host_request.h"
#include "shared/result.h"

namespace tavrik {

struct App;

inline constexpr std::size_t kMaxAddedDrawingElements = 2000;
inline constexpr std::size_t kMaxScriptDrawingElements = 20000;

// { elements, background (only when the drawing has one) }.
PlainData drawing_for_script(const Drawing& drawing);

struct ScriptDrawing {
    std::vector<DrawingElement> elements;
    std::optional<std::string> background;
};
// What `drawings::write` gives: an object whose `elements` is a list of at most 20000.
Result<ScriptDrawing> drawing_from_script(std::string_view text);
// The elements `drawings::add` gives: one object, or a list of at most 2000.
Result<std::vector<DrawingElement>> elements_from_script(std::string_view text, bool& listed);

// Appends the new elements; the answer is the one id, or the list of ids when a list was given.
Result<PlainData> add_elements_to_drawing(std::vector<DrawingElement> elements, bool listed, Drawing& drawing);
// Applies the changes to the element with the id and marks it changed at now_ms.
Result<void> update_drawing_element(std::string_view id, const JsonObject& changes, Drawing& drawing,
                                    std::uint64_t now_ms);
// The open tab's drawing (unsaved changes included), else the file's; a blank file is empty.
Result<Drawing> script_drawing_from_file(const App& app, const std::filesystem::path& path);
// Whether a drawing tab is open on the path or its file exists.
bool drawing_exists(const App& app, const std::filesystem::path& path);

script::AskAnswer write_drawing_for_plugin(App& app, std::string_view plugin, const std::filesystem::path& path,
                                           ScriptDrawing content);
// `drawings::pick`: the open drawing tab on the path selects the elements with those ids;
// "“…” isn't open, so nothing in it can be picked" when no tab shows it.
script::AskAnswer pick_in_drawing(App& app, std::string_view path_text, const std::vector<std::string>& ids);
script::AskAnswer handle_drawing_ask(App& app, std::string_view plugin, const std::filesystem::path& path,
                                     const script::DrawingChange& change, std::uint64_t now_ms);

}  // namespace tavrik
