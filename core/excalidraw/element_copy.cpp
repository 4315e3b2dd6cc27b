#include "core/excalidraw/element_copy.h"

#include <algorithm>
#include <unordered_map>

#include "core/excalidraw/element_id.h"

namespace tavrik {
namespace {

using IdMap = std::unordered_map<std::string, std::string>;

const std::string* mapped(const IdMap& map, const JsonValue& id) {
    if (!id.is_string()) return nullptr;
    auto it = map.find(id.get<std::string>());
    return it == map.end() ? nullptr : &it->second;
}

void repoint_bound_elements(JsonObject& extra, const IdMap& ids) {
    auto it = extra.find("boundElements");
    if (it == extra.end() || !it->second.is_array()) return;
    JsonValue kept = JsonValue::array();
    for (JsonValue& entry : it->second) {
        if (!entry.is_object()) continue;
        auto id = entry.find("id");
        if (id == entry.end()) continue;
        if (const std::string* to = mapped(ids, *id)) {
            entry["id"] = *to;
            kept.push_back(std::move(entry));
        }
    }
    it->second = std::move(kept);
}

void repoint_binding(JsonObject& extra, std::string_view key, const IdMap& ids) {
    auto it = extra.find(key);
    if (it == extra.end()) return;
    if (it->second.is_object()) {
        if (auto id = it->second.find("elementId"); id != it->second.end()) {
            if (const std::string* to = mapped(ids, *id)) {
                *id = *to;
                return;
            }
        }
    }
    extra.erase(it);
}

void repoint_frame(JsonObject& extra, const IdMap& ids) {
    auto it = extra.find("frameId");
    if (it == extra.end() || it->second.is_null()) return;
    const std::string* to = mapped(ids, it->second);
    it->second = to ? JsonValue(*to) : JsonValue(nullptr);
}

}  // namespace

std::vector<DrawingElement> copy_elements(const std::vector<DrawingElement>& elements) {
    std::vector<std::string> fresh;
    fresh.reserve(elements.size());
    for (std::size_t i = 0; i < elements.size(); ++i) fresh.push_back(new_element_id());
    IdMap ids;
    for (std::size_t i = 0; i < elements.size(); ++i) ids.emplace(elements[i].id, fresh[i]);
    IdMap groups;
    std::vector<DrawingElement> out;
    out.reserve(elements.size());
    for (std::size_t i = 0; i < elements.size(); ++i) {
        DrawingElement copy = elements[i];
        copy.id = fresh[i];
        copy.seed = seed_of_id(copy.id);
        if (copy.containerId) {
            auto it = ids.find(*copy.containerId);
            copy.containerId = it == ids.end() ? std::nullopt : std::optional<std::string>(it->second);
        }
        for (std::string& group : copy.groupIds) {
            auto [it, added] = groups.try_emplace(group);
            if (added) it->second = new_element_id();
            group = it->second;
        }
        copy.read_form = {};  // a new element, written whole
        copy.extra.erase("version");
        copy.extra.erase("versionNonce");
        copy.extra.erase("updated");
        repoint_bound_elements(copy.extra, ids);
        repoint_binding(copy.extra, "startBinding", ids);
        repoint_binding(copy.extra, "endBinding", ids);
        repoint_frame(copy.extra, ids);
        out.push_back(std::move(copy));
    }
    return out;
}

}  // namespace tavrik
