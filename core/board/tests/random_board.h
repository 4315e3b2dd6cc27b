#pragma once
// Random boards for the writer's tests: every card kind and arrow field, and kept keys at
// every level (nested, non-ASCII, integers at their ends, floats) inside and beside
// "styleAttributes". With spec_fields_only, only the fields a JSON Canvas 1.0 file defines.

#include <random>

#include "core/board/board.h"
#include "core/json/tests/json_oracle.h"

namespace tavrik::board_testing {

inline std::string random_word(std::mt19937_64& rng) {
    std::string text = json_oracle::random_json_text(rng);
    // Kept keys named like an owned key would be replaced by the field on writing.
    return "k" + text;
}

inline std::optional<std::string> maybe_text(std::mt19937_64& rng) {
    if (rng() % 2) return std::nullopt;
    return json_oracle::random_json_text(rng);
}

inline JsonObject random_extra(std::mt19937_64& rng, bool with_styles) {
    JsonObject extra;
    const std::size_t n = rng() % 3;
    for (std::size_t i = 0; i < n; ++i) extra[random_word(rng)] = json_oracle::random_json(rng);
    if (with_styles && rng() % 2) {
        JsonValue styles = JsonValue::object();
        styles["path"] = "dotted";
        styles[random_word(rng)] = json_oracle::random_json(rng);
        extra["styleAttributes"] = std::move(styles);
    }
    return extra;
}

inline float random_coordinate(std::mt19937_64& rng, bool whole) {
    const float v = static_cast<float>(static_cast<std::int64_t>(rng() % 200001) - 100000);
    return whole ? v : v / 8.0f;
}

inline Board random_board(std::mt19937_64& rng, bool spec_fields_only = false,
                          bool whole_coordinates = true) {
    static const char* const kBackgroundStyles[] = {"cover", "ratio", "repeat"};
    Board board;
    const std::size_t cards = rng() % 6;
    for (std::size_t i = 0; i < cards; ++i) {
        BoardNode n;
        n.id = "n" + std::to_string(i) + json_oracle::random_json_text(rng);
        switch (rng() % (spec_fields_only ? 4 : 5)) {
            case 0:
                n.kind = TextCard{json_oracle::random_json_text(rng)};
                break;
            case 1:
                n.kind = FileCard{"notes/" + json_oracle::random_json_text(rng) + ".md",
                                  maybe_text(rng)};
                break;
            case 2:
                n.kind = LinkCard{"https://example.org/" + json_oracle::random_json_text(rng)};
                break;
            case 3: {
                GroupCard g{maybe_text(rng), maybe_text(rng), std::nullopt};
                if (rng() % 2) g.background_style = kBackgroundStyles[rng() % 3];
                n.kind = g;
                break;
            }
            default:
                n.kind = OtherCard{json_oracle::random_json_text(rng)};
        }
        n.x = random_coordinate(rng, whole_coordinates);
        n.y = random_coordinate(rng, whole_coordinates);
        n.width = random_coordinate(rng, whole_coordinates);
        n.height = random_coordinate(rng, whole_coordinates);
        if (rng() % 2) n.color = std::to_string(1 + rng() % 6);
        if (!spec_fields_only) n.extra = random_extra(rng, true);
        board.nodes.push_back(std::move(n));
    }
    const std::size_t arrows = cards == 0 ? 0 : rng() % 5;
    for (std::size_t i = 0; i < arrows; ++i) {
        auto side = [&]() -> std::optional<BoardSide> {
            if (rng() % 2) return std::nullopt;
            return static_cast<BoardSide>(rng() % 4);
        };
        BoardEdge e;
        e.id = "e" + std::to_string(i);
        e.from_node = board.nodes[rng() % cards].id;
        e.to_node = board.nodes[rng() % cards].id;
        e.from_side = side();
        e.to_side = side();
        e.from_arrowhead = rng() % 2;
        e.to_arrowhead = rng() % 2;
        e.color = maybe_text(rng);
        e.label = maybe_text(rng);
        if (!spec_fields_only) e.extra = random_extra(rng, true);
        board.edges.push_back(std::move(e));
    }
    if (!spec_fields_only) board.extra = random_extra(rng, false);
    return board;
}

}  // namespace tavrik::board_testing
