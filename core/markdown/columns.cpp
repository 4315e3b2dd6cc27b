#include "core/markdown/columns.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "core/markdown/unicode_text.h"

namespace tavrik {

using namespace mdtext;

namespace {

std::vector<std::string_view> split_white(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < s.size()) {
        std::size_t j = i;
        while (j < s.size()) {
            std::size_t k = j;
            if (is_white_space(decode_utf8(s, k))) break;
            j = k;
        }
        if (j > i) out.push_back(s.substr(i, j - i));
        if (j >= s.size()) break;
        std::size_t k = j;
        decode_utf8(s, k);
        i = k;
    }
    return out;
}

// The label after the colons: trimmed, trailing colons removed, trimmed at the end again.
std::string_view colon_rest(std::string_view line, std::size_t colons) {
    std::string_view rest = trim_white(line.substr(colons));
    while (!rest.empty() && rest.back() == ':') rest.remove_suffix(1);
    return trim_white_end(rest);
}

bool read_number(std::string_view s, double& out) {
    if (s.empty()) return false;
    std::string buf(s);
    // Plain decimal notation only: digits with an optional sign and fraction.
    std::size_t i = 0;
    if (buf[i] == '+' || buf[i] == '-') ++i;
    bool digit = false, dot = false;
    for (; i < buf.size(); ++i) {
        if (is_ascii_digit(buf[i])) digit = true;
        else if (buf[i] == '.' && !dot) dot = true;
        else return false;
    }
    if (!digit) return false;
    out = std::strtod(buf.c_str(), nullptr);
    return std::isfinite(out);
}

std::optional<std::uint8_t> read_width_percent(std::string_view value, bool& ok) {
    while (!value.empty() && (value.front() == '"' || value.front() == '\'')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == '"' || value.back() == '\'')) value.remove_suffix(1);
    ok = false;
    if (value.empty() || value.back() != '%') return std::nullopt;
    double v = 0;
    if (!read_number(trim_white(value.substr(0, value.size() - 1)), v) || !(v > 0)) return std::nullopt;
    ok = true;
    double r = std::round(v);
    if (r < 1) r = 1;
    if (r > 100) r = 100;
    return static_cast<std::uint8_t>(r);
}

bool is_blank_run(std::string_view s) {
    for (char c : s) {
        if (c != ' ' && c != '\t') return false;
    }
    return true;
}

}  // namespace

std::optional<std::uint8_t> alignment_from_word(std::string_view word) {
    const std::string w = lower_ascii(word);
    if (w == "left") return 1;
    if (w == "center" || w == "centre") return 2;
    if (w == "right") return 3;
    return std::nullopt;
}

std::optional<ColonFence> read_colon_fence(std::string_view line) {
    std::size_t n = 0;
    while (n < line.size() && line[n] == ':') ++n;
    if (n < 3) return std::nullopt;
    std::string_view rest = colon_rest(line, n);
    ColonFence out;
    if (rest.empty()) {
        out.kind = ColonFence::Kind::Close;
        return out;
    }
    std::optional<std::string_view> word;
    std::optional<std::uint8_t> width;
    if (rest.size() >= 2 && rest.front() == '{' && rest.back() == '}') {
        for (std::string_view piece : split_white(rest.substr(1, rest.size() - 2))) {
            if (piece[0] == '.' && !word) {
                std::string_view name = piece.substr(1);
                if (equals_ignore_ascii_case(name, "column") ||
                    equals_ignore_ascii_case(name, "columns") || alignment_from_word(name)) {
                    word = name;
                }
            } else if (piece.substr(0, 6) == "width=") {
                bool ok = false;
                width = read_width_percent(piece.substr(6), ok);
            }
        }
    } else {
        auto pieces = split_white(rest);
        if (!pieces.empty()) word = pieces[0];
        if (pieces.size() > 1 && pieces[1].back() == '%') {
            bool ok = false;
            width = read_width_percent(pieces[1], ok);
        }
    }
    if (word && equals_ignore_ascii_case(*word, "column")) {
        out.kind = ColonFence::Kind::Column;
        out.width = width;
    } else if (word && equals_ignore_ascii_case(*word, "columns")) {
        out.kind = ColonFence::Kind::Columns;
    } else if (word && alignment_from_word(*word)) {
        out.kind = ColonFence::Kind::Align;
        out.alignment = *alignment_from_word(*word);
    } else {
        out.kind = ColonFence::Kind::Other;
    }
    return out;
}

std::vector<ColumnBlock> find_column_blocks(std::size_t first, std::size_t end,
                                            const ParseState& state,
                                            const std::vector<std::uint8_t>& eligible) {
    std::vector<ColumnBlock> blocks;
    std::size_t i = first;
    while (i < end) {
        auto open = eligible[i] ? read_colon_fence(state.line_text(i)) : std::nullopt;
        if (!open || open->kind != ColonFence::Kind::Columns) {
            ++i;
            continue;
        }
        ColumnBlock block;
        block.open_line = i;
        bool inside = false;
        ColumnEntry current;
        bool done = false, abandoned = false;
        std::size_t j = i + 1;
        for (; j < end && !done && !abandoned; ++j) {
            auto fence = eligible[j] ? read_colon_fence(state.line_text(j)) : std::nullopt;
            if (!inside) {
                if (!fence) {
                    if (!is_blank_run(state.line_text(j))) abandoned = true;
                } else if (fence->kind == ColonFence::Kind::Column) {
                    inside = true;
                    current = ColumnEntry{j + 1, 0, fence->width};
                } else if (fence->kind == ColonFence::Kind::Close) {
                    block.close_line = j;
                    done = true;
                } else {
                    abandoned = true;
                }
            } else if (fence) {
                if (fence->kind == ColonFence::Kind::Close) {
                    current.close_line = j;
                    block.columns.push_back(current);
                    inside = false;
                } else {
                    abandoned = true;
                }
            }
        }
        if (done && !block.columns.empty()) {
            i = block.close_line + 1;
            blocks.push_back(std::move(block));
        } else {
            i = block.open_line + 1;
        }
    }
    return blocks;
}

void mark_colon_fence_line(ParseState& state, std::size_t line, LineRole role) {
    state.role[line] = role;
    std::string_view text = state.line_text(line);
    std::size_t n = 0;
    while (n < text.size() && text[n] == ':') ++n;
    std::vector<StyleRun> runs;
    if (n > 0) runs.push_back({0, n, SYNTAX});
    std::string_view label = colon_rest(text, n);
    if (!label.empty()) {
        std::size_t start = static_cast<std::size_t>(label.data() - text.data());
        runs.push_back({start, start + label.size(), INFO});
    }
    apply_line_runs(state, line, runs);
}

std::vector<float> column_shares(const ColumnBlock& block) {
    std::vector<float> shares;
    if (block.columns.empty()) return shares;
    float given = 0;
    std::size_t k = 0;
    for (const auto& c : block.columns) {
        if (c.width) {
            given += *c.width;
            ++k;
        }
    }
    const std::size_t n = block.columns.size();
    float rest;
    std::size_t sharing;
    if (given < 100) {
        rest = 100 - given;
        sharing = n - k;
    } else {
        rest = given;
        sharing = k;
    }
    if (sharing < 1) sharing = 1;
    float sum = 0;
    for (const auto& c : block.columns) {
        float s = c.width ? static_cast<float>(*c.width) : rest / static_cast<float>(sharing);
        shares.push_back(s);
        sum += s;
    }
    for (float& s : shares) s /= sum;
    return shares;
}

}  // namespace tavrik
