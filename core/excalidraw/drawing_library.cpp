#include "core/excalidraw/drawing_library.h"

#include <optional>

#include "core/document/edit_text.h"
#include "core/excalidraw/drawing_file.h"
#include "core/json/json_read.h"
#include "shared/ascii_upper.h"

namespace tavrik {
namespace {

constexpr std::string_view kNoItems = "this isn't an Excalidraw library: it has no libraryItems";

struct RawItem {
    std::optional<std::string> name;
    std::vector<DrawingElement> elements;
};

std::vector<DrawingElement> live_elements(const JsonValue& list) {
    std::vector<DrawingElement> out;
    for (const JsonValue& v : list) {
        if (std::optional<DrawingElement> e = read_element(v); e && !e->isDeleted) out.push_back(std::move(*e));
    }
    return out;
}

}  // namespace

Result<std::vector<DrawingLibraryItem>> read_drawing_library(std::string_view text) {
    Result<JsonValue> parsed = read_json(text);
    if (!parsed) return make_error("this isn't an Excalidraw library: " + parsed.error());
    if (!parsed->is_object() || parsed->empty()) return make_error(std::string(kNoItems));
    std::vector<RawItem> raw;
    const JsonValue& top = *parsed;
    if (auto items = top.find("libraryItems"); items != top.end() && items->is_array()) {
        for (const JsonValue& item : *items) {
            RawItem r;
            if (item.is_object()) {
                if (auto name = item.find("name"); name != item.end() && name->is_string() &&
                                                   !is_blank_text(name->get_ref<const std::string&>()))
                    r.name = name->get<std::string>();
                if (auto elements = item.find("elements"); elements != item.end() && elements->is_array())
                    r.elements = live_elements(*elements);
            }
            raw.push_back(std::move(r));
        }
    } else if (auto library = top.find("library"); library != top.end() && library->is_array()) {
        for (const JsonValue& item : *library) {
            RawItem r;
            if (item.is_array()) r.elements = live_elements(item);
            raw.push_back(std::move(r));
        }
    } else {
        return make_error(std::string(kNoItems));
    }
    std::vector<DrawingLibraryItem> out;
    for (RawItem& r : raw) {
        if (r.elements.empty() || r.elements.size() > kMaxLibraryItemElements) continue;
        DrawingLibraryItem item;
        item.name = r.name ? std::move(*r.name) : "Item " + std::to_string(out.size() + 1);
        item.elements = std::move(r.elements);
        out.push_back(std::move(item));
    }
    return out;
}

bool is_drawing_path(const std::filesystem::path& path) {
    const std::string name = path.filename().string();
    if (name.empty() || name == "." || name == "..") return false;
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return false;
    return ascii_uppercase(std::string_view(name).substr(dot + 1)) == "EXCALIDRAW";
}

}  // namespace tavrik
