#include "app/plugins/board_card_kind.h"

#include <cmath>

#include <imgui.h>
#include <imgui_internal.h>

#include "app/plugins/plugin_table.h"
#include "app/plugins/views/view_requests.h"
#include "app/process/record/app.h"
#include "core/board/board_id.h"
#include "core/board/canvas_write.h"
#include "core/json/json_read.h"
#include "core/value/plain_json.h"
#include "shared/sip_hash.h"
#include "ui/kit/gui/id.h"
#include "ui/kit/gui/region.h"
#include "ui/views/view_parts/plugin_views.h"

namespace tavrik {

JsonValue card_for_script(const BoardNode& card) {
    Result<JsonValue> read = read_json(write_canvas_node(card));
    JsonValue json = read ? std::move(*read) : JsonValue::object();
    auto mark = card.extra.find(std::string(kPluginCardKey));
    if (mark != card.extra.end() && mark->second.is_object()) {
        auto data = mark->second.find("data");
        if (data != mark->second.end()) json["data"] = *data;
    }
    return json;
}

std::string board_card_view_id(std::string_view kind, std::string_view card) {
    return "board/" + std::string(kind) + "/" + std::string(card);
}

std::uint64_t board_card_stamp(const BoardNode& card) { return sip_hash(write_canvas_node(card), 0, 0, 1, 3); }

std::optional<std::pair<std::string, std::string>> card_of_plugin_data(const JsonValue& data) {
    if (!data.is_object()) return std::nullopt;
    const auto own = data.find(kPluginCardKey);
    if (own == data.end() || !own->is_object()) return std::nullopt;
    const auto card = own->find("card");
    if (card == own->end() || !card->is_string()) return std::nullopt;
    const std::string& text = card->get_ref<const std::string&>();
    const std::size_t slash = text.find('/');
    if (slash == std::string::npos) return std::nullopt;
    return std::make_pair(text.substr(0, slash), text.substr(slash + 1));
}

std::optional<BoardCardKind> board_card_kind_of(const App& app, const BoardNode& card) {
    // Asked for every text card in every frame: no copy of the card's other keys.
    if (!app.plugins || app.plugins->board_card_kinds.empty()) return std::nullopt;
    const auto mark = card.extra.find(std::string(kPluginCardKey));
    if (mark == card.extra.end()) return std::nullopt;
    JsonValue data = JsonValue::object();
    data[std::string(kPluginCardKey)] = mark->second;
    const std::optional<std::pair<std::string, std::string>> names = card_of_plugin_data(data);
    if (!names) return std::nullopt;
    for (const BoardCardKind& kind : app.plugins->board_card_kinds) {
        if (kind.plugin == names->first && kind.key == names->second) return kind;
    }
    return std::nullopt;
}

BoardNode new_plugin_card(const BoardCardKind& kind, float x, float y) {
    BoardNode card;
    card.id = new_board_id();
    card.kind = TextCard{kind.title};
    card.width = kind.width;
    card.height = kind.height;
    card.x = std::round(x - kind.width / 2);
    card.y = std::round(y - kind.height / 2);
    JsonObject mark;
    mark["card"] = kind.plugin + "/" + kind.key;
    JsonValue data = data_to_json_or_null(kind.data);
    if (!data.is_null()) mark["data"] = std::move(data);
    card.extra[std::string(kPluginCardKey)] = std::move(mark);
    return card;
}

void board_card_view(App& app, const std::filesystem::path& board, const BoardNode& card, const ImRect& area) {
    const std::optional<BoardCardKind> kind = board_card_kind_of(app, card);
    if (!kind) return;
    const PluginViewKey key{kind->plugin, board_card_view_id(kind->key, card.id), board};
    const KitContext kit{app.theme, app.face};
    (void)child_region(area, id_with(make_id("plugin-card"), key.id), RegionOptions{},
                       [&] { show_plugin_view(plugin_views(app), kit, key, board_card_stamp(card)); });
}

}  // namespace tavrik
