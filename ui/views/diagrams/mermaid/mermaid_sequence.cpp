#include <algorithm>
#include <map>
#include <variant>

#include "core/markdown/unicode_text.h"
#include "shared/ascii_trim.h"
#include "ui/views/diagrams/mermaid/mermaid.h"
#include "ui/views/diagrams/mermaid/mermaid_layout.h"

namespace tavrik::mermaid {

namespace {

constexpr double kActorWidth = 150.0;
constexpr double kActorHeight = 65.0;
constexpr double kActorGap = 50.0;
constexpr double kMessageStep = 34.0;
constexpr double kActivationWidth = 10.0;
constexpr double kBlockHeader = 34.0;
constexpr double kNoteWidth = 150.0;

struct Message {
    std::size_t from, to;
    std::string text;
    bool dotted;
    SeqMessage::End end;
    bool activate_target, deactivate_source;
};
struct Note {
    enum class Side : std::uint8_t { Left, Right, Over } side;
    std::size_t a, b;
    std::string text;
};
struct Activate {
    std::size_t who;
    bool on;
};
struct BlockStart {
    std::string kind, text;
};
struct BlockSplit {
    std::string text;
};
struct BlockEnd {};
using Event = std::variant<Message, Note, Activate, BlockStart, BlockSplit, BlockEnd>;

struct Parsed {
    std::vector<SeqActor> actors;
    std::map<std::string, std::size_t, std::less<>> by_id;
    std::vector<Event> events;
    bool autonumber = false;

    std::optional<std::size_t> actor(std::string_view id, bool person = false) {
        id = trim_ascii_space(id);
        if (id.empty()) return std::nullopt;
        if (auto it = by_id.find(id); it != by_id.end()) return it->second;
        if (actors.size() >= kMostMermaidItems) return std::nullopt;
        SeqActor a;
        a.id = std::string(id);
        a.label = {a.id};
        a.person = person;
        actors.push_back(std::move(a));
        by_id.emplace(std::string(id), actors.size() - 1);
        return actors.size() - 1;
    }
};

bool starts_word(std::string_view s, std::string_view word) {
    if (!mdtext::starts_with_ignore_ascii_case(s, word)) return false;
    return s.size() == word.size() || s[word.size()] == ' ' || s[word.size()] == '\t';
}

bool read_line(std::string_view s, Parsed& p, std::vector<std::string>& open) {
    if (starts_word(s, "participant") || starts_word(s, "actor")) {
        const bool person = starts_word(s, "actor");
        std::string_view rest = trim_ascii_space(s.substr(person ? 5 : 11));
        std::string_view label;
        if (const std::size_t as = rest.find(" as "); as != std::string_view::npos) {
            label = trim_ascii_space(rest.substr(as + 4));
            rest = trim_ascii_space(rest.substr(0, as));
        }
        const bool fresh = !p.by_id.contains(rest);
        const std::optional<std::size_t> a = p.actor(rest, person);
        if (!a) return false;
        if (!fresh) p.actors[*a].person = person;
        if (!label.empty()) p.actors[*a].label = label_lines(label);
        return true;
    }
    if (s == "autonumber") {
        p.autonumber = true;
        return true;
    }
    if (starts_word(s, "activate") || starts_word(s, "deactivate")) {
        const bool on = starts_word(s, "activate");
        const std::optional<std::size_t> a = p.actor(s.substr(on ? 8 : 10));
        if (!a) return false;
        p.events.push_back(Activate{*a, on});
        return true;
    }
    if (starts_word(s, "note")) {
        std::string_view rest = trim_ascii_space(s.substr(4));
        const std::size_t colon = rest.find(':');
        if (colon == std::string_view::npos) return false;
        const std::string text(trim_ascii_space(rest.substr(colon + 1)));
        rest = trim_ascii_space(rest.substr(0, colon));
        Note note{Note::Side::Over, 0, 0, text};
        if (mdtext::starts_with_ignore_ascii_case(rest, "left of ")) note.side = Note::Side::Left, rest.remove_prefix(8);
        else if (mdtext::starts_with_ignore_ascii_case(rest, "right of ")) note.side = Note::Side::Right, rest.remove_prefix(9);
        else if (mdtext::starts_with_ignore_ascii_case(rest, "over ")) rest.remove_prefix(5);
        else return false;
        const std::size_t comma = rest.find(',');
        const std::optional<std::size_t> a = p.actor(rest.substr(0, comma));
        if (!a) return false;
        note.a = note.b = *a;
        if (comma != std::string_view::npos) {
            // A note spans one or two participants, never more.
            if (note.side != Note::Side::Over || rest.find(',', comma + 1) != std::string_view::npos) return false;
            const std::optional<std::size_t> b = p.actor(rest.substr(comma + 1));
            if (!b) return false;
            note.b = *b;
        }
        p.events.push_back(std::move(note));
        return true;
    }
    for (std::string_view kind : {"loop", "alt", "opt", "par"}) {
        if (!starts_word(s, kind)) continue;
        if (open.size() >= kDeepestMermaidNesting) return false;
        open.emplace_back(kind);
        p.events.push_back(BlockStart{std::string(kind), std::string(trim_ascii_space(s.substr(kind.size())))});
        return true;
    }
    if (starts_word(s, "else") || starts_word(s, "and")) {
        const bool is_else = starts_word(s, "else");
        if (open.empty() || open.back() != (is_else ? "alt" : "par")) return false;
        p.events.push_back(BlockSplit{std::string(trim_ascii_space(s.substr(is_else ? 4 : 3)))});
        return true;
    }
    if (s == "end") {
        if (open.empty()) return false;
        open.pop_back();
        p.events.push_back(BlockEnd{});
        return true;
    }
    // A message: from, arrow, optional + or -, to, ":" and its text.
    struct Arrow {
        std::string_view token;
        bool dotted;
        SeqMessage::End end;
    };
    static constexpr Arrow arrows[] = {
        {"-->>", true, SeqMessage::End::Arrow}, {"->>", false, SeqMessage::End::Arrow},
        {"--x", true, SeqMessage::End::Cross},  {"-x", false, SeqMessage::End::Cross},
        {"-->", true, SeqMessage::End::None},   {"->", false, SeqMessage::End::None},
    };
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '-') continue;
        for (const Arrow& arrow : arrows) {
            if (!s.substr(i).starts_with(arrow.token)) continue;
            std::size_t j = i + arrow.token.size();
            bool activate = false, deactivate = false;
            if (j < s.size() && s[j] == '+') activate = true, ++j;
            else if (j < s.size() && s[j] == '-') deactivate = true, ++j;
            const std::size_t colon = s.find(':', j);
            if (colon == std::string_view::npos) return false;
            if (p.events.size() >= kMostMermaidItems) return false;
            const std::optional<std::size_t> from = p.actor(s.substr(0, i));
            const std::optional<std::size_t> to = p.actor(s.substr(j, colon - j));
            if (!from || !to) return false;
            p.events.push_back(Message{*from, *to, std::string(trim_ascii_space(s.substr(colon + 1))), arrow.dotted,
                                       arrow.end, activate, deactivate});
            return true;
        }
        return false;
    }
    return false;
}

}  // namespace

std::optional<SequenceLayout> layout_sequence(std::string_view source) {
    Parsed p;
    std::vector<std::string> open;
    bool header = false;
    std::size_t from = 0;
    while (from <= source.size()) {
        const std::size_t cut = std::min(source.find('\n', from), source.size());
        const std::string_view whole = trim_ascii_space(source.substr(from, cut - from));
        from = cut + 1;
        if (whole.starts_with("%%")) continue;
        // As in Mermaid, a semicolon ends a statement as a line break does, message text included.
        for (std::size_t start = 0; start <= whole.size();) {
            const std::size_t end = std::min(whole.find(';', start), whole.size());
            const std::string_view line = trim_ascii_space(whole.substr(start, end - start));
            start = end + 1;
            if (line.empty()) continue;
            if (!header) {
                if (line != "sequenceDiagram") return std::nullopt;
                header = true;
                continue;
            }
            if (!read_line(line, p, open)) return std::nullopt;
        }
    }
    if (!header || !open.empty() || p.actors.empty()) return std::nullopt;

    SequenceLayout out;
    out.actors = std::move(p.actors);
    const std::size_t n = out.actors.size();
    // Columns: actor boxes, spread wider where a message's text needs the room.
    std::vector<double> width(n), centre(n);
    for (std::size_t i = 0; i < n; ++i) width[i] = std::max(kActorWidth, label_width(out.actors[i].label) + 20);
    std::vector<double> gap(n, kActorGap);
    for (const Event& ev : p.events) {
        if (const auto* m = std::get_if<Message>(&ev); m && m->from != m->to) {
            const std::size_t a = std::min(m->from, m->to), b = std::max(m->from, m->to);
            if (b == a + 1) {
                const double need = label_width(label_lines(m->text)) + 30 - (width[a] + width[b]) / 2;
                gap[a] = std::max(gap[a], need);
            }
        }
    }
    double x = 0;
    for (std::size_t i = 0; i < n; ++i) {
        centre[i] = x + width[i] / 2;
        x += width[i] + gap[i];
    }
    // Messages across several columns widen the last gap they cross.
    for (const Event& ev : p.events) {
        if (const auto* m = std::get_if<Message>(&ev)) {
            const std::size_t a = std::min(m->from, m->to), b = std::max(m->from, m->to);
            const double need = label_width(label_lines(m->text)) + 30;
            if (b > a + 1 && centre[b] - centre[a] < need) {
                const double extra = need - (centre[b] - centre[a]);
                for (std::size_t i = b; i < n; ++i) centre[i] += extra;
            }
        }
    }
    for (std::size_t i = 0; i < n; ++i) out.actors[i].top = Box{centre[i] - width[i] / 2, 0, width[i], kActorHeight};

    double y = kActorHeight + 20;
    std::vector<std::vector<double>> active(n);  // start y of each open activation
    struct OpenBlock {
        std::size_t index;
        std::size_t depth;
    };
    std::vector<OpenBlock> blocks;
    std::uint32_t number = 1;
    const double left = centre.front() - width.front() / 2 - 10;
    const double right = centre.back() + width.back() / 2 + 10;
    const auto close_activation = [&](std::size_t who, double at) {
        if (active[who].empty()) return false;
        const double start = active[who].back();
        active[who].pop_back();
        const double offset = static_cast<double>(active[who].size()) * kActivationWidth / 2;
        out.activations.push_back({Box{centre[who] - kActivationWidth / 2 + offset, start, kActivationWidth,
                                       std::max(at - start, 4.0)}});
        return true;
    };
    const auto edge_x = [&](std::size_t who, bool towards_right) {
        const double half = active[who].empty() ? 0.0 : kActivationWidth / 2 + (active[who].size() - 1) * kActivationWidth / 2;
        return centre[who] + (towards_right ? half : -half);
    };
    for (const Event& ev : p.events) {
        if (const auto* m = std::get_if<Message>(&ev)) {
            SeqMessage msg;
            msg.from = m->from;
            msg.to = m->to;
            msg.text = label_lines(m->text);
            msg.dotted = m->dotted;
            msg.end = m->end;
            if (p.autonumber) msg.number = number++;
            y += static_cast<double>(msg.text.size()) * kLineHeight;
            msg.y = y;
            const bool rightwards = m->to >= m->from;
            msg.x1 = edge_x(m->from, rightwards);
            if (m->deactivate_source && !close_activation(m->from, y)) return std::nullopt;
            if (m->activate_target) active[m->to].push_back(y);
            msg.x2 = m->from == m->to ? msg.x1 : edge_x(m->to, !rightwards);
            y += m->from == m->to ? kMessageStep + 16 : kMessageStep;
            out.messages.push_back(std::move(msg));
        } else if (const auto* note = std::get_if<Note>(&ev)) {
            SeqNote sn;
            sn.text = label_lines(note->text);
            const double tw = std::max(kNoteWidth, label_width(sn.text) + 20);
            const double h = static_cast<double>(sn.text.size()) * kLineHeight + 20;
            double x0 = 0, w = tw;
            if (note->side == Note::Side::Left) x0 = centre[note->a] - 25 - tw;
            else if (note->side == Note::Side::Right) x0 = centre[note->a] + 25;
            else {
                const double a = std::min(centre[note->a], centre[note->b]), b = std::max(centre[note->a], centre[note->b]);
                w = std::max(tw, b - a + 50);
                x0 = (a + b) / 2 - w / 2;
            }
            sn.box = Box{x0, y, w, h};
            y += h + 10;
            out.notes.push_back(std::move(sn));
        } else if (const auto* act = std::get_if<Activate>(&ev)) {
            if (act->on) active[act->who].push_back(y - kMessageStep + 4);
            else if (!close_activation(act->who, y - kMessageStep + 8)) return std::nullopt;
        } else if (const auto* start = std::get_if<BlockStart>(&ev)) {
            const double inset = static_cast<double>(blocks.size()) * 10;
            SeqBlock b;
            b.kind = start->kind;
            b.text = start->text;
            b.box = Box{left + inset, y, right - left - 2 * inset, 0};
            blocks.push_back({out.blocks.size(), blocks.size()});
            out.blocks.push_back(std::move(b));
            y += kBlockHeader;
        } else if (const auto* split = std::get_if<BlockSplit>(&ev)) {
            out.blocks[blocks.back().index].dividers.push_back({y, split->text});
            y += kBlockHeader - 8;
        } else {
            SeqBlock& b = out.blocks[blocks.back().index];
            b.box.h = y - b.box.y;
            blocks.pop_back();
            y += 12;
        }
    }
    y += 10;
    for (std::size_t i = 0; i < n; ++i)
        while (!active[i].empty()) close_activation(i, y);
    for (std::size_t i = 0; i < n; ++i) out.actors[i].bottom = Box{out.actors[i].top.x, y, width[i], kActorHeight};

    double x0 = left, x1 = right;
    for (const SeqNote& note : out.notes) x0 = std::min(x0, note.box.x), x1 = std::max(x1, note.box.x + note.box.w);
    for (const SeqMessage& m : out.messages)
        if (m.from == m.to) x1 = std::max(x1, m.x1 + 40 + label_width(m.text) / 2);
    out.bounds = Box{x0 - 10, -10, x1 - x0 + 20, y + kActorHeight + 20};
    return out;
}

}  // namespace tavrik::mermaid
