#include "core/board/canvas_read.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <utility>

#include <fmt/format.h>

#include "core/board/board_id.h"
#include "core/board/canvas_write.h"
#include "core/json/json_read.h"
#include "core/markdown/unicode_text.h"
#include "shared/json_sax.h"

namespace tavrik {
namespace {

constexpr std::string_view kNotCanvas = "it isn't a canvas file";

// Takes the key out of the object when it holds a text; otherwise it stays.
std::optional<std::string> take_text(JsonObject& object, std::string_view key) {
    auto it = object.find(key);
    if (it == object.end() || !it->second.is_string()) return std::nullopt;
    std::string text = std::move(it->second.get_ref<std::string&>());
    object.erase(it);
    return text;
}

// Owned keys left in `extra` (a value of the wrong type) that the writer replaces by a field.
template <typename Item>
std::size_t shadowed_keys(const Item& item) {
    if (item.extra.empty()) return 0;
    const std::vector<std::string_view> written = canvas_field_keys(item);
    return static_cast<std::size_t>(std::count_if(
        written.begin(), written.end(),
        [&](std::string_view key) { return item.extra.find(key) != item.extra.end(); }));
}

// A card's members as they are read: the texts and numbers that can become its fields held
// apart, by their last value, and every other member as the JSON object would hold it. Which
// texts become fields depends on the card's type, which may come after them.
class CardMembers {
public:
    // A member read; a later one of the same key replaces it.
    void set(std::string key, JsonValue value) {
        if (value.is_string()) {
            set_text(std::move(key), std::move(value.get_ref<std::string&>()));
            return;
        }
        if (value.is_number()) {
            const double number = value.get<double>();
            set_number(std::move(key), number, std::move(value));
            return;
        }
        if (std::optional<std::string>* slot = text_slot(key)) slot->reset();
        if (std::optional<double>* slot = coordinate_slot(key)) slot->reset();
        rest_.insert_or_assign(std::move(key), std::move(value));
    }

    void set_text(std::string key, std::string text) {
        if (std::optional<std::string>* slot = text_slot(key)) {
            rest_.erase(key);
            *slot = std::move(text);
            return;
        }
        if (std::optional<double>* slot = coordinate_slot(key)) slot->reset();
        rest_.insert_or_assign(std::move(key), JsonValue(std::move(text)));
    }

    void set_number(std::string key, double number, JsonValue value) {
        std::optional<double>* slot = coordinate_slot(key);
        // A coordinate or size past the board's range is kept as a value the card can't take.
        if (slot && !(std::fabs(number) <= kMaxBoardCoordinate)) {
            slot->reset();
            rest_.insert_or_assign(std::move(key), std::move(value));
            return;
        }
        if (slot) {
            rest_.erase(key);
            *slot = number;
            return;
        }
        if (std::optional<std::string>* slot = text_slot(key)) slot->reset();
        rest_.insert_or_assign(std::move(key), std::move(value));
    }

    BoardNode card(CanvasLosses* losses) && {
        BoardNode node;
        node.id = id_ ? std::move(*id_) : new_board_id();
        id_.reset();
        node.kind = take_kind();
        if (x_) node.x = static_cast<float>(*x_);
        if (y_) node.y = static_cast<float>(*y_);
        if (width_) node.width = static_cast<float>(*width_);
        if (height_) node.height = static_cast<float>(*height_);
        node.color = std::exchange(color_, std::nullopt);
        // Texts the card's type has no field for stay as members.
        for (const auto& [key, slot] : text_slots())
            if (slot->has_value()) rest_.insert_or_assign(std::string(key), JsonValue(std::move(**slot)));
        node.extra = std::move(rest_);
        if (losses) losses->dropped_values += shadowed_keys(node);
        return node;
    }

private:
    NodeKind take_kind() {
        std::optional<std::string> type = std::exchange(type_, std::nullopt);
        if (!type || *type == "text") return TextCard{std::exchange(text_, std::nullopt).value_or("")};
        if (*type == "file") {
            FileCard file{std::exchange(file_, std::nullopt).value_or(""), std::nullopt};
            file.subpath = std::exchange(subpath_, std::nullopt);
            return file;
        }
        if (*type == "link") return LinkCard{std::exchange(url_, std::nullopt).value_or("")};
        if (*type == "group") {
            GroupCard group;
            group.label = std::exchange(label_, std::nullopt);
            group.background = std::exchange(background_, std::nullopt);
            group.background_style = std::exchange(background_style_, std::nullopt);
            return group;
        }
        return OtherCard{std::move(*type)};
    }

    std::array<std::pair<std::string_view, std::optional<std::string>*>, 10> text_slots() {
        return {{{"id", &id_},
                 {"type", &type_},
                 {"text", &text_},
                 {"file", &file_},
                 {"subpath", &subpath_},
                 {"url", &url_},
                 {"label", &label_},
                 {"background", &background_},
                 {"backgroundStyle", &background_style_},
                 {"color", &color_}}};
    }

    std::optional<std::string>* text_slot(std::string_view key) {
        for (const auto& [name, slot] : text_slots())
            if (name == key) return slot;
        return nullptr;
    }

    std::optional<double>* coordinate_slot(std::string_view key) {
        if (key == "x") return &x_;
        if (key == "y") return &y_;
        if (key == "width") return &width_;
        if (key == "height") return &height_;
        return nullptr;
    }

    JsonObject rest_;
    std::optional<std::string> id_, type_, text_, file_, subpath_, url_, label_, background_, background_style_, color_;
    std::optional<double> x_, y_, width_, height_;
};

// "fromSide" and "toSide": a word naming no side is dropped.
std::optional<BoardSide> take_side(JsonObject& object, std::string_view key, std::size_t& dropped) {
    std::optional<std::string> word = take_text(object, key);
    if (!word) return std::nullopt;
    std::optional<BoardSide> side = board_side_from_word(*word);
    if (!side) ++dropped;
    return side;
}

// "fromEnd" and "toEnd": "arrow" or "none"; another word is dropped and the default holds.
bool take_end(JsonObject& object, std::string_view key, bool fallback, std::size_t& dropped) {
    std::optional<std::string> word = take_text(object, key);
    if (!word) return fallback;
    if (*word == "arrow") return true;
    if (*word == "none") return false;
    ++dropped;
    return fallback;
}

// The value under a list key, taken out: absent or null gives an empty list, another
// non-list value the list error.
Result<JsonValue::array_t> take_list(JsonObject& object, std::string_view key) {
    auto it = object.find(key);
    if (it == object.end()) return JsonValue::array_t{};
    JsonValue value = std::move(it->second);
    object.erase(it);
    if (value.is_null()) return JsonValue::array_t{};
    if (!value.is_array()) return make_error(fmt::format("its “{}” isn't a list", key));
    return std::move(value.get_ref<JsonValue::array_t&>());
}

// One pass over a list: the entries that read, in order; the others skipped and counted.
template <typename Item, typename Read>
std::vector<Item> read_entries(JsonValue::array_t values, CanvasLosses& losses, Read read,
                               std::size_t& skipped) {
    std::vector<Item> items;
    items.reserve(values.size());
    for (JsonValue& value : values) {
        if (std::optional<Item> item = read(std::move(value), &losses))
            items.push_back(std::move(*item));
        else
            ++skipped;
    }
    return items;
}


// The whole file in one pass of the SAX reader. The cards of the top-level "nodes" list are
// made member by member as they are read (CardMembers), without a JSON object for each; every
// other value is built as read_json builds it, under the same nesting limit.
class CanvasSax : public JsonSaxTypes {
public:

    JsonValue root;  // without "nodes" when its last value was a list, read into `cards`
    std::optional<std::vector<BoardNode>> cards;
    CanvasLosses card_losses;
    std::string error;

    bool null() { return scalar(JsonValue(nullptr)); }
    bool boolean(bool v) { return scalar(JsonValue(v)); }
    bool number_integer(number_integer_t v) { return number(static_cast<double>(v), JsonValue(v)); }
    bool number_unsigned(number_unsigned_t v) { return number(static_cast<double>(v), JsonValue(v)); }
    bool number_float(number_float_t v, const string_t&) { return number(v, JsonValue(v)); }
    bool string(string_t& v) {
        if (at_card()) {
            card_->set_text(std::move(key_), std::move(v));
            return true;
        }
        return scalar(JsonValue(std::move(v)));
    }
    bool binary(binary_t&) { return fail("binary values aren't JSON"); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        return fail(json_error_text(e));
    }

    bool key(string_t& k) {
        if (at_card()) {
            key_ = std::move(k);
            return true;
        }
        JsonObject& object = *stack_.back()->get_ptr<JsonObject*>();
        if (in_list_ == List::None && stack_.size() == 1 && k == "nodes") {
            // A later "nodes" replaces an earlier one, whatever either holds.
            object.erase("nodes");
            cards.reset();
            chunks_.clear();
            card_losses = {};
            nodes_pending_ = true;
            return true;
        }
        member_ = &object[k];
        *member_ = nullptr;
        return true;
    }

    bool start_object(std::size_t) {
        if (at_list()) {
            if (!room()) return false;
            card_.emplace();
            in_list_ = List::Card;
            return true;
        }
        return open(JsonValue::object());
    }
    bool end_object() {
        if (at_card()) {
            if (chunks_.empty() || chunks_.back().size() == kChunk) chunks_.emplace_back().reserve(kChunk);
            chunks_.back().push_back(std::move(*card_).card(&card_losses));
            card_.reset();
            in_list_ = List::Cards;
            return true;
        }
        return close();
    }
    bool start_array(std::size_t) {
        if (nodes_pending_) {
            nodes_pending_ = false;
            if (!room()) return false;
            cards.emplace();
            in_list_ = List::Cards;
            floor_ = stack_.size();
            return true;
        }
        return open(JsonValue::array());
    }
    bool end_array() {
        if (at_list()) {
            in_list_ = List::None;
            std::size_t count = 0;
            for (const std::vector<BoardNode>& chunk : chunks_) count += chunk.size();
            cards->reserve(count);
            for (std::vector<BoardNode>& chunk : chunks_) std::move(chunk.begin(), chunk.end(), std::back_inserter(*cards));
            chunks_.clear();
            return true;
        }
        return close();
    }

private:
    enum class List : std::uint8_t { None, Cards, Card };

    // Directly inside the "nodes" list, or directly inside one of its cards.
    bool at_list() const { return in_list_ == List::Cards && stack_.size() == floor_; }
    bool at_card() const { return in_list_ == List::Card && stack_.size() == floor_; }

    std::size_t open_count() const {
        return stack_.size() + (in_list_ == List::None ? 0 : 1) + (in_list_ == List::Card ? 1 : 0);
    }
    bool room() {
        if (open_count() >= kMaxJsonDepth)
            return fail(fmt::format("arrays and objects nest deeper than {} levels", kMaxJsonDepth));
        return true;
    }
    bool fail(std::string message) {
        if (error.empty()) error = std::move(message);
        return false;
    }

    bool number(double as_double, JsonValue value) {
        if (at_card()) {
            card_->set_number(std::move(key_), as_double, std::move(value));
            return true;
        }
        return scalar(std::move(value));
    }
    bool scalar(JsonValue value) {
        if (at_list()) {
            ++card_losses.skipped_nodes;  // an entry that is no object is no card
            return true;
        }
        if (at_card()) {
            card_->set(std::move(key_), std::move(value));
            return true;
        }
        *slot() = std::move(value);
        return true;
    }

    // Where the next value goes: the root, the end of an open list, the member just keyed, or,
    // inside the cards, a value built apart and handed over when it closes.
    JsonValue* slot() {
        if (at_list() || at_card()) return &apart_;
        if (stack_.empty()) return &root;
        JsonValue& top = *stack_.back();
        if (top.is_array()) {
            top.get_ptr<JsonValue::array_t*>()->emplace_back();
            return &top.get_ptr<JsonValue::array_t*>()->back();
        }
        if (nodes_pending_) {
            nodes_pending_ = false;
            member_ = &(*top.get_ptr<JsonObject*>())["nodes"];
        }
        return member_;
    }
    bool open(JsonValue container) {
        if (!room()) return false;
        JsonValue* at = slot();
        *at = std::move(container);
        stack_.push_back(at);
        return true;
    }
    bool close() {
        stack_.pop_back();
        if (in_list_ != List::None && stack_.size() == floor_) {
            // A value inside the cards list is complete.
            if (in_list_ == List::Cards) ++card_losses.skipped_nodes;  // a list is no card
            else card_->set(std::move(key_), std::move(apart_));
            apart_ = JsonValue();
        }
        return true;
    }

    std::vector<JsonValue*> stack_;
    JsonValue* member_ = nullptr;
    bool nodes_pending_ = false;  // the top-level key just read is "nodes"
    List in_list_ = List::None;
    std::size_t floor_ = 0;  // the open containers of `stack_` when the cards list began
    // The cards read so far, in chunks: one list grown a card at a time would be moved and
    // its memory faulted in again at every doubling.
    static constexpr std::size_t kChunk = 256;
    std::vector<std::vector<BoardNode>> chunks_;
    std::optional<CardMembers> card_;
    std::string key_;
    JsonValue apart_;
};

}  // namespace

std::optional<BoardNode> read_canvas_node(JsonValue value, CanvasLosses* losses) {
    if (!value.is_object()) return std::nullopt;
    CardMembers members;
    for (auto& [key, member] : value.get_ref<JsonObject&>()) members.set(key, std::move(member));
    return std::move(members).card(losses);
}

std::optional<BoardEdge> read_canvas_edge(JsonValue value, CanvasLosses* losses) {
    if (!value.is_object()) return std::nullopt;
    JsonObject& object = value.get_ref<JsonObject&>();
    auto from = object.find("fromNode");
    auto to = object.find("toNode");
    if (from == object.end() || !from->second.is_string() || to == object.end() ||
        !to->second.is_string())
        return std::nullopt;
    BoardEdge edge;
    edge.from_node = *take_text(object, "fromNode");
    edge.to_node = *take_text(object, "toNode");
    std::optional<std::string> id = take_text(object, "id");
    edge.id = id ? std::move(*id) : new_board_id();
    std::size_t dropped = 0;
    edge.from_side = take_side(object, "fromSide", dropped);
    edge.to_side = take_side(object, "toSide", dropped);
    edge.from_arrowhead = take_end(object, "fromEnd", false, dropped);
    edge.to_arrowhead = take_end(object, "toEnd", true, dropped);
    edge.color = take_text(object, "color");
    edge.label = take_text(object, "label");
    edge.extra = std::move(object);
    if (losses) losses->dropped_values += dropped + shadowed_keys(edge);
    return edge;
}

std::vector<BoardNode> read_canvas_nodes(JsonValue::array_t values, CanvasLosses& losses) {
    return read_entries<BoardNode>(std::move(values), losses, read_canvas_node,
                                   losses.skipped_nodes);
}

std::vector<BoardEdge> read_canvas_edges(JsonValue::array_t values, CanvasLosses& losses) {
    return read_entries<BoardEdge>(std::move(values), losses, read_canvas_edge,
                                   losses.skipped_edges);
}

Result<Board> read_canvas(std::string_view text) {
    if (mdtext::trim_white(text).empty()) return Board{};
    CanvasSax sax;
    if (!run_json_sax(text, sax, sax.error)) return make_error(fmt::format("{} ({})", kNotCanvas, sax.error));
    if (!sax.root.is_object()) return make_error(std::string(kNotCanvas));
    JsonObject& object = sax.root.get_ref<JsonObject&>();
    Board board;
    if (sax.cards) {
        board.nodes = std::move(*sax.cards);
        board.losses = sax.card_losses;
    } else {
        Result<JsonValue::array_t> nodes = take_list(object, "nodes");
        if (!nodes) return std::move(nodes).take_error();
        board.nodes = read_canvas_nodes(std::move(*nodes), board.losses);
    }
    Result<JsonValue::array_t> edges = take_list(object, "edges");
    if (!edges) return std::move(edges).take_error();
    board.edges = read_canvas_edges(std::move(*edges), board.losses);
    board.extra = std::move(object);
    return board;
}

}  // namespace tavrik
