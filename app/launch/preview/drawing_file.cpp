#include "app/launch/preview/drawing_file.h"

#include <random>

#include <nlohmann/json.hpp>

namespace tavrik {
namespace {

using Json = nlohmann::ordered_json;

std::mt19937_64& generator() {
    thread_local std::mt19937_64 random(std::random_device{}());
    return random;
}

// Excalidraw keeps seeds and nonces as positive 31-bit numbers.
std::uint32_t random_seed() { return static_cast<std::uint32_t>(generator()() % 2'147'483'646 + 1); }

std::string random_id() {
    static constexpr std::string_view kDigits = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string id;
    for (int i = 0; i < 20; ++i) id += kDigits[generator()() % kDigits.size()];
    return id;
}

bool is_linear(std::string_view type) { return type == "arrow" || type == "line"; }

Json optional_json(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

Json element_json(const DrawingElement& e) {
    Json j;
    j["id"] = e.id;
    j["type"] = e.type;
    j["x"] = e.x;
    j["y"] = e.y;
    j["width"] = e.width;
    j["height"] = e.height;
    j["angle"] = e.angle;
    j["strokeColor"] = e.stroke_color;
    j["backgroundColor"] = e.background_color;
    j["fillStyle"] = e.fill_style;
    j["strokeWidth"] = e.stroke_width;
    j["strokeStyle"] = e.stroke_style;
    j["roughness"] = e.roughness;
    j["opacity"] = e.opacity;
    j["groupIds"] = Json::array();
    j["frameId"] = nullptr;
    j["roundness"] = nullptr;
    j["seed"] = e.seed;
    j["version"] = e.version;
    j["versionNonce"] = e.version_nonce;
    j["isDeleted"] = false;
    j["boundElements"] = nullptr;
    j["link"] = nullptr;
    j["locked"] = false;
    if (is_linear(e.type)) {
        Json points = Json::array();
        for (const auto& [px, py] : e.points) points.push_back(Json::array({px, py}));
        j["points"] = std::move(points);
        j["lastCommittedPoint"] = nullptr;
        j["startBinding"] = nullptr;
        j["endBinding"] = nullptr;
        j["startArrowhead"] = optional_json(e.start_arrowhead);
        j["endArrowhead"] = optional_json(e.end_arrowhead);
    }
    if (e.type == "text") {
        j["text"] = e.text;
        j["originalText"] = e.text;
        j["fontSize"] = e.font_size;
        j["fontFamily"] = 1;
        j["textAlign"] = "left";
        j["verticalAlign"] = "top";
        j["containerId"] = nullptr;
        j["lineHeight"] = 1.25;
    }
    return j;
}

}  // namespace

DrawingElement new_element(std::string_view type, double x, double y, double width, double height) {
    DrawingElement e;
    e.id = random_id();
    e.type = std::string(type);
    e.x = x;
    e.y = y;
    e.width = width;
    e.height = height;
    e.seed = random_seed();
    e.version_nonce = random_seed();
    return e;
}

std::string write_drawing(const Drawing& drawing) {
    Json file;
    file["type"] = "excalidraw";
    file["version"] = 2;
    file["source"] = "tavrik";
    Json elements = Json::array();
    for (const DrawingElement& e : drawing.elements) elements.push_back(element_json(e));
    file["elements"] = std::move(elements);
    file["appState"] = Json{{"viewBackgroundColor", drawing.view_background}};
    file["files"] = Json::object();
    return file.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace tavrik
