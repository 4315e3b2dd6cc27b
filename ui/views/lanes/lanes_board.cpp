#include "ui/views/lanes/lanes_board.h"

#include <algorithm>
#include <string>

#include "ui/kit/paint/icon_kind.h"
#include "ui/kit/paint/layers.h"
#include "ui/kit/widgets/buttons.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/lanes_frame.h"
#include "ui/kit/widgets/placed_panels.h"
#include "ui/kit/widgets/text_fields.h"

namespace tavrik {

namespace {

constexpr float kGap = 14.0f;
constexpr float kHeader = 40.0f;

struct CardText {
    GalleyPtr title;
    GalleyPtr detail;  // null without one
    Color32 ink;
    bool strike = false;
};

bool blank_lane_text(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

std::size_t shown_cards(const Lane& lane) { return std::min(lane.cards.size(), max_lane_cards); }

struct Measured {
    LanesLayout layout;
    std::vector<std::vector<CardText>> texts;
    float height = 0.0f;
};

Measured measure(const KitContext& kit, const LanesBoardContext& b, std::size_t n, ImVec2 origin) {
    const Theme& t = kit.theme;
    const float lw = b.lane_width;
    const float wrap = std::max(lw - 70.0f, 1.0f);
    Measured m;
    m.layout.lane_width = lw;
    m.texts.resize(n);
    m.layout.cards.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const float left = origin.x + static_cast<float>(i) * (lw + kGap);
        m.layout.lane_lefts.push_back(left);
        float y = origin.y + kHeader;
        const Lane& lane = b.lanes[i];
        for (std::size_t c = 0; c < shown_cards(lane); ++c) {
            const LaneCard& card = lane.cards[c];
            CardText text;
            text.ink = card.done ? t.text_faint : t.text;
            text.strike = card.done && !blank_lane_text(card.text);
            text.title = layout_face_text(kit.face, card.text, text.ink, false, 13.5f, 420.0f, wrap);
            if (card.detail) text.detail = layout_plain_text(*card.detail, t.text_faint, 12.0f, wrap);
            float h = std::max(height_of(text.title), 18.0f) + 24.0f;
            if (text.detail) h += height_of(text.detail) + 4.0f;
            m.layout.cards[i].emplace_back(left + 10.0f, y, left + lw - 10.0f, y + h);
            y += h + 8.0f;
            m.texts[i].push_back(std::move(text));
        }
        const float bottom =
            m.layout.cards[i].empty() ? origin.y + kHeader + 64.0f : m.layout.cards[i].back().Max.y + 8.0f;
        const float lane_height = (b.adds ? 36.0f : 0.0f) + bottom - origin.y + 10.0f;
        m.height = std::max(m.height, lane_height);
    }
    return m;
}

void lane_header(const KitContext& kit, ImDrawList* dl, const Lane& lane, std::size_t count, float left, float lw,
                 float top) {
    const Theme& t = kit.theme;
    const float cy = top + kHeader / 2;
    const std::string number = std::to_string(count);
    GalleyPtr count_text = face_text(kit, number, 11.5f, 560.0f, t.text_muted, 200.0f);
    const float pill_w = width_of(count_text) + 16.0f;
    const float right = left + lw - 14.0f;
    const ImRect pill(right - pill_w, cy - 11.0f, right, cy + 11.0f);
    fill(dl, pill, 11.0f, t.hover);
    draw_text(dl, count_text, {pill.Min.x + 8.0f, cy - height_of(count_text) / 2}, t.text_muted);
    GalleyPtr title = layout_face_text(kit.face, lane.title, t.heading, false, 14.0f, 650.0f,
                                       std::max(lw - pill_w - 38.0f, 1.0f));
    draw_text(dl, title, {left + 14.0f, cy - height_of(title) / 2}, t.heading);
}

// The add row at `row`: "Add a card" until clicked, then the add field until it is left empty.
void add_row(const KitContext& kit, const LanesBoardContext& b, std::size_t lane, const ImRect& row) {
    GuiContext& g = gui();
    const Theme& t = kit.theme;
    const Id add_id = id_with(id_with(b.id, "add"), static_cast<std::uint64_t>(lane));
    const Id open_id = id_with(add_id, "open");
    bool open = g.memory().get_or_insert<bool>(open_id, false);
    if (!open) {
        Response r = interact(row, id_with(add_id, "button"), Sense::clicks());
        report_widget(r, {.role = AccessRole::Button, .label = std::string("Add a card")});
        ImDrawList* dl = region_painter();
        if (r.hovered) {
            fill(dl, row, 9.0f, t.hover);
            g.set_cursor(CursorIcon::PointingHand);
        }
        const Color32 ink = r.hovered ? t.text : t.text_muted;
        const float cy = row.GetCenter().y;
        kit_icon(t, dl, Icon(IconKind::Plus), centred({row.Min.x + 14.0f, cy}, 14.0f, 14.0f), ink);
        GalleyPtr label = face_text(kit, "Add a card", 13.0f, 500.0f, ink, std::max(row.GetWidth() - 34.0f, 1.0f));
        draw_text(dl, label, {row.Min.x + 28.0f, cy - height_of(label) / 2}, ink);
        if (r.clicked) {
            open = true;
            g.request_focus(add_id);
        }
    } else {
        std::optional<std::string> added;
        placed_ui(row, [&] { added = add_item_field(kit, add_id, *b.adds); });
        if (added) {
            b.events.push_back(lane_event::Add{lane, std::move(*added)});
        } else {
            const std::string* typed = g.memory().get<std::string>(add_id);
            if ((!typed || typed->empty()) && !g.has_focus(add_id)) open = false;
        }
    }
    g.memory().insert<bool>(open_id, open);
}

void lifted_card(const KitContext& kit, const ImRect& slot, const CardText& text, ImVec2 pointer) {
    const Theme& t = kit.theme;
    const float w = slot.GetWidth(), h = slot.GetHeight();
    const ImRect rect(pointer.x - w / 2, pointer.y - 16.0f, pointer.x + w / 2, pointer.y - 16.0f + h);
    ImDrawList* dl = layer_painter(Layer::Foreground);
    fill(dl, ImRect(rect.Min + ImVec2(0, 4), rect.Max + ImVec2(0, 4)), 9.0f, t.shadow);
    fill(dl, rect, 9.0f, t.raised.opaque());
    outline(dl, rect, 9.0f, 1.0f, t.accent);
    draw_text(dl, text.title, {rect.Min.x + 38.0f, rect.Min.y + 12.0f}, t.text);
}

}  // namespace

std::optional<LaneDrop> lane_drop_target(const LanesLayout& layout, ImVec2 pointer) {
    if (pointer.y < layout.board.Min.y || pointer.y > layout.board.Max.y) return std::nullopt;
    for (std::size_t i = 0; i < layout.lane_lefts.size(); ++i) {
        const float left = layout.lane_lefts[i];
        if (pointer.x < left - 7.0f || pointer.x > left + layout.lane_width + 7.0f) continue;
        const std::vector<ImRect>& cards = layout.cards[i];
        std::size_t index = cards.size();
        for (std::size_t c = 0; c < cards.size(); ++c) {
            if (cards[c].GetCenter().y > pointer.y) {
                index = c;
                break;
            }
        }
        return LaneDrop{i, index};
    }
    return std::nullopt;
}

std::optional<lane_event::Move> lane_move(HeldCard held, LaneDrop drop) {
    std::size_t to_card = drop.index;
    if (drop.lane == held.lane && held.card < drop.index) --to_card;
    if (drop.lane == held.lane && to_card == held.card) return std::nullopt;
    return lane_event::Move{held.lane, held.card, drop.lane, to_card};
}

void lanes_board(const KitContext& kit, const LanesBoardContext& b) {
    const std::size_t n = std::min(b.lanes.size(), max_lanes);
    if (n == 0) return;
    GuiContext& g = gui();
    const Theme& t = kit.theme;
    const float lw = b.lane_width;
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    Measured m = measure(kit, b, n, origin);
    const float content_w = (lw + kGap) * static_cast<float>(n) - kGap;
    const Response area = allocate_hover(content_w, m.height);
    m.layout.board = area.rect;
    const ImRect board = area.rect;

    const Id held_id = id_with(b.id, "held");
    std::optional<HeldCard> held;
    if (const HeldCard* kept = g.memory().get<HeldCard>(held_id)) held = *kept;
    const std::optional<ImVec2> pointer = pointer_position();
    const std::optional<LaneDrop> drop = held && pointer ? lane_drop_target(m.layout, *pointer) : std::nullopt;
    ImDrawList* dl = region_painter();

    for (std::size_t i = 0; i < n; ++i) {
        const Lane& lane = b.lanes[i];
        const float left = m.layout.lane_lefts[i];
        const bool target = drop && drop->lane == i;
        const ImRect lane_rect(left, board.Min.y, left + lw, board.Max.y);
        fill(dl, lane_rect, 12.0f, target ? t.accent_soft : t.chrome);
        outline(dl, lane_rect, 12.0f, 1.0f, target ? t.accent : t.border);
        const std::vector<ImRect>& cards = m.layout.cards[i];
        lane_header(kit, dl, lane, cards.size(), left, lw, board.Min.y);
        if (cards.empty()) {
            const ImRect box(left + 10.0f, board.Min.y + 40.0f, left + lw - 10.0f, board.Min.y + 96.0f);
            outline(dl, box, 9.0f, 1.0f, target ? t.accent.scaled(0.6f) : t.border);
            GalleyPtr none = face_text(kit, "No cards", 12.5f, 450.0f, t.text_faint, box.GetWidth());
            draw_text(dl, none, box.GetCenter() - ImVec2(width_of(none) / 2, height_of(none) / 2), t.text_faint);
        }
        const Id lane_id = id_with(id_with(b.id, "card"), static_cast<std::uint64_t>(i));
        for (std::size_t c = 0; c < cards.size(); ++c) {
            const LaneCard& card = lane.cards[c];
            const CardText& text = m.texts[i][c];
            const ImRect& rect = cards[c];
            const Id card_id = id_with(lane_id, static_cast<std::uint64_t>(c));
            ImRect sensed = rect;
            sensed.ClipWithFull(region_clip());
            // The tick box keeps its own clicks: the card does not sense under it.
            const ImRect tick_rect = centred({rect.Min.x + 20.0f, rect.Min.y + 21.0f}, 18.0f, 18.0f);
            const bool over_tick = pointer && tick_rect.Contains(*pointer) && !held;
            Response r = interact(sensed, card_id, over_tick ? Sense::hover() : Sense::click_and_drag());
            report_widget(r, {.role = AccessRole::ListItem,
                              .label = card.text,
                              .description = card.done ? std::optional<std::string>("done") : std::nullopt});
            if (held && *held == HeldCard{i, c}) {
                outline(dl, rect, 9.0f, 1.0f, t.border);
                continue;
            }
            // Cards out of view paint nothing: long lanes stay within the painter's vertex limit.
            if (!ImGui::IsRectVisible(rect.Min, rect.Max)) continue;
            const bool lit = r.hovered && !held;
            fill(dl, ImRect(rect.Min + ImVec2(0, 1), rect.Max + ImVec2(0, 1)), 9.0f, t.shadow);
            fill(dl, rect, 9.0f, lit ? t.hover : t.raised);
            outline(dl, rect, 9.0f, 1.0f, lit ? t.accent : t.border);
            bool done = card.done;
            const bool ticked = tick_box(kit, tick_rect, id_with(card_id, "tick"), done);
            if (ticked) b.events.push_back(lane_event::Tick{i, c});
            const float th = height_of(text.title);
            const ImVec2 at(rect.Min.x + 38.0f, rect.Min.y + 12.0f + std::max(0.0f, 18.0f - th) / 2);
            draw_text(dl, text.title, at, text.ink);
            if (text.strike) {
                const float y = at.y + std::min(th, 18.0f) / 2;
                line(dl, {at.x, y}, {at.x + width_of(text.title), y}, 1.0f, text.ink.scaled(0.8f));
            }
            if (text.detail)
                draw_text(dl, text.detail, {rect.Min.x + 38.0f, rect.Min.y + std::max(th, 18.0f) + 16.0f}, t.text_faint);
            if (lit) g.set_cursor(CursorIcon::Grab);
            if (r.drag_started) {
                held = HeldCard{i, c};
                g.memory().insert<HeldCard>(held_id, *held);
            } else if (r.clicked && !ticked) {
                b.events.push_back(lane_event::Click{i, c});
            }
        }
        if (b.adds) {
            const float below = cards.empty() ? board.Min.y + 96.0f : cards.back().Max.y;
            add_row(kit, b, i, ImRect(left + 10.0f, below + 8.0f, left + lw - 10.0f, below + 40.0f));
        }
    }

    if (!held) return;
    g.set_cursor(CursorIcon::Grabbing);
    g.request_repaint();
    const bool exists = held->lane < n && held->card < m.layout.cards[held->lane].size();
    const std::optional<LaneDrop> target = pointer ? lane_drop_target(m.layout, *pointer) : std::nullopt;
    if (exists && pointer) {
        if (target) {
            const std::vector<ImRect>& cards = m.layout.cards[target->lane];
            const float left = m.layout.lane_lefts[target->lane];
            const float y = cards.empty()                  ? board.Min.y + 68.0f
                            : target->index < cards.size() ? cards[target->index].Min.y - 4.0f
                                                           : cards.back().Max.y + 4.0f;
            line(dl, {left + 10.0f, y}, {left + lw - 10.0f, y}, 2.0f, t.accent);
        }
        lifted_card(kit, m.layout.cards[held->lane][held->card], m.texts[held->lane][held->card], *pointer);
    }
    if (!ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
        if (exists && pointer && target)
            if (auto move = lane_move(*held, *target)) b.events.push_back(*move);
        g.memory().remove<HeldCard>(held_id);
    }
}

std::vector<LaneEvent> lanes_scroll_area(const KitContext& kit, Id id, std::span<const Lane> lanes,
                                         std::optional<std::string_view> adds) {
    std::vector<LaneEvent> events;
    const std::size_t n = std::min(lanes.size(), max_lanes);
    if (n == 0) return events;
    lanes_frame(kit, id, n, [&](const KitContext& k, Id board_id, float lane_width, float board_width) {
        lanes_board(k, LanesBoardContext{board_id, lanes.first(n), adds, lane_width, board_width, events});
    });
    return events;
}

}  // namespace tavrik
