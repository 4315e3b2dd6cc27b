#include "ui/kit/paint/icon_pictures.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <unordered_map>

#include "ui/kit/paint/icon_names.h"

namespace tavrik {
namespace {

struct PictureTable {
    std::mutex mutex;
    std::unordered_map<std::uint32_t, IconPicture> pictures;
};

PictureTable& table() {
    static auto* t = new PictureTable;  // lives until the process ends
    return *t;
}

std::string texture_name(std::uint32_t index) { return "icon-registered-" + std::to_string(index); }

}  // namespace

void set_custom_icon_picture(std::uint32_t index, IconPicture picture) {
    PictureTable& t = table();
    std::lock_guard lock(t.mutex);
    t.pictures.insert_or_assign(index, std::move(picture));
}

bool remove_custom_icon_picture(std::uint32_t index) {
    PictureTable& t = table();
    std::lock_guard lock(t.mutex);
    return t.pictures.erase(index) > 0;
}

bool custom_icon_picture_exists(std::uint32_t index) {
    PictureTable& t = table();
    std::lock_guard lock(t.mutex);
    return t.pictures.contains(index);
}

bool any_custom_icon_pictures() {
    PictureTable& t = table();
    std::lock_guard lock(t.mutex);
    return !t.pictures.empty();
}

std::vector<std::uint32_t> custom_icon_picture_indexes() {
    PictureTable& t = table();
    std::lock_guard lock(t.mutex);
    std::vector<std::uint32_t> out;
    out.reserve(t.pictures.size());
    for (const auto& [index, picture] : t.pictures) out.push_back(index);
    return out;
}

std::optional<IconPictureTexture> custom_icon_texture(std::uint32_t index, const FramePicker& pick_frame) {
    PictureTable& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.pictures.find(index);
    if (it == t.pictures.end()) return std::nullopt;
    if (auto* still = std::get_if<StillIconPicture>(&it->second)) {
        if (!still->texture) {
            still->texture = make_icon_texture(texture_name(index), still->pixels);
            if (!still->texture) return std::nullopt;
            still->pixels = {};
        }
        return IconPictureTexture{still->texture, still->tint};
    }
    if (auto* anim = std::get_if<AnimatedIconPicture>(&it->second)) {
        if (anim->frames.empty()) return std::nullopt;
        anim->textures.resize(anim->frames.size());
        std::size_t frame = pick_frame ? pick_frame(anim->frames.size(), anim->seconds, anim->loop) : 0;
        frame = std::min(frame, anim->frames.size() - 1);
        if (!anim->textures[frame]) {
            anim->textures[frame] = make_icon_texture(texture_name(index) + "-" + std::to_string(frame), anim->frames[frame]);
            if (!anim->textures[frame]) return std::nullopt;
        }
        return IconPictureTexture{anim->textures[frame], anim->tint};
    }
    return std::nullopt;
}

std::shared_ptr<const ScriptIconDrawing> custom_icon_drawing(std::uint32_t index) {
    PictureTable& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.pictures.find(index);
    if (it == t.pictures.end()) return nullptr;
    if (auto* drawing = std::get_if<std::shared_ptr<const ScriptIconDrawing>>(&it->second)) return *drawing;
    return nullptr;
}

std::vector<Icon> custom_icons(const IconPack& pack) {
    std::vector<Icon> icons;
    for (const auto& [icon, picture] : pack.pictures)
        if (icon.is_named()) icons.push_back(icon);
    for (std::uint32_t index : custom_icon_picture_indexes()) icons.push_back(Icon::named(index));
    std::vector<std::pair<std::string_view, Icon>> named;
    named.reserve(icons.size());
    for (Icon icon : icons) named.emplace_back(icon_name(icon), icon);
    std::sort(named.begin(), named.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second.custom < b.second.custom;
    });
    icons.clear();
    for (const auto& [name, icon] : named)
        if (icons.empty() || icons.back() != icon) icons.push_back(icon);
    return icons;
}

}  // namespace tavrik
