#include "editor/code/ts_highlight.h"

#include <re2/re2.h>
#include <tree_sitter/api.h>

#include <chrono>
#include <limits>

namespace tavrik {

namespace {

const std::vector<std::string> capture_name_list = {
    "attribute", "boolean",  "comment",         "constant",  "constant.builtin",
    "constructor", "embedded", "escape",        "function",  "function.builtin",
    "function.macro", "keyword", "keyword.function", "label", "module",
    "number",    "operator", "property",        "punctuation", "string",
    "string.special", "tag",  "type",           "type.builtin", "variable.builtin",
    "variable.parameter",
};

constexpr std::optional<SyntaxClass> class_table[] = {
    SyntaxClass::Property, SyntaxClass::Number,   SyntaxClass::Comment,  SyntaxClass::Number,
    SyntaxClass::Number,   SyntaxClass::Type,     std::nullopt,          SyntaxClass::Number,
    SyntaxClass::Function, SyntaxClass::Function, SyntaxClass::Function, SyntaxClass::Keyword,
    SyntaxClass::Keyword,  SyntaxClass::Property, SyntaxClass::Type,     SyntaxClass::Number,
    SyntaxClass::Punctuation, SyntaxClass::Property, SyntaxClass::Punctuation, SyntaxClass::String,
    SyntaxClass::String,   SyntaxClass::Keyword,  SyntaxClass::Type,     SyntaxClass::Type,
    SyntaxClass::Keyword,  std::nullopt,
};

std::vector<std::string_view> split_dots(std::string_view s) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = s.find('.', start);
        parts.push_back(s.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return parts;
}

}  // namespace

// Parts of HighlightConfig, which the header declares: not private to this file.
struct QueryTextPredicate {
    enum class Kind : std::uint8_t { EqString, EqCapture, Match, AnyOf };
    Kind kind = Kind::EqString;
    std::uint32_t capture = 0;
    std::uint32_t other = 0;
    std::string text;
    std::shared_ptr<const re2::RE2> regex;
    std::vector<std::string> values;
    bool positive = true;
};

struct QueryProperty {
    std::string key;
    std::optional<std::string> value;
    std::optional<std::uint32_t> capture;
};

namespace {

struct PropertyPredicate {
    QueryProperty property;
    bool positive = true;
};

}  // namespace

const std::vector<std::string> CAPTURE_NAMES = capture_name_list;

std::optional<SyntaxClass> capture_class(std::uint32_t highlight) {
    if (highlight >= std::size(class_table)) return std::nullopt;
    return class_table[highlight];
}

std::optional<std::uint32_t> recognised_highlight(std::string_view capture_name,
                                                  const std::vector<std::string>& recognised) {
    const auto capture_parts = split_dots(capture_name);
    std::optional<std::uint32_t> best;
    std::size_t best_len = 0;
    for (std::size_t i = 0; i < recognised.size(); ++i) {
        std::size_t len = 0;
        bool matches = true;
        for (const auto part : split_dots(recognised[i])) {
            ++len;
            if (std::find(capture_parts.begin(), capture_parts.end(), part) == capture_parts.end()) {
                matches = false;
                break;
            }
        }
        if (matches && len > best_len) {
            best = static_cast<std::uint32_t>(i);
            best_len = len;
        }
    }
    return best;
}

struct HighlightConfig {
    const TSLanguage* language = nullptr;
    TSQuery* query = nullptr;
    std::uint32_t locals_pattern_index = 0;
    std::uint32_t highlights_pattern_index = 0;
    std::vector<std::vector<QueryTextPredicate>> text_predicates;
    std::vector<std::vector<QueryProperty>> settings;
    std::vector<bool> non_local_variable_patterns;
    std::optional<std::uint32_t> local_scope_capture;
    std::optional<std::uint32_t> local_def_capture;
    std::optional<std::uint32_t> local_def_value_capture;
    std::optional<std::uint32_t> local_ref_capture;
    std::vector<std::optional<std::uint32_t>> highlight_indices;

    ~HighlightConfig() {
        if (query) ts_query_delete(query);
    }
};

void HighlightConfigDeleter::operator()(HighlightConfig* config) const { delete config; }

namespace {

std::string_view query_string(const TSQuery* q, std::uint32_t id) {
    std::uint32_t len = 0;
    const char* s = ts_query_string_value_for_id(q, id, &len);
    return {s, len};
}

std::string_view capture_name(const TSQuery* q, std::uint32_t id) {
    std::uint32_t len = 0;
    const char* s = ts_query_capture_name_for_id(q, id, &len);
    return {s, len};
}

std::optional<QueryProperty> parse_property(const TSQuery* q, const std::vector<TSQueryPredicateStep>& args) {
    if (args.empty() || args.size() > 3) return std::nullopt;
    QueryProperty p;
    bool has_key = false;
    for (const auto& arg : args) {
        if (arg.type == TSQueryPredicateStepTypeCapture) {
            if (p.capture) return std::nullopt;
            p.capture = arg.value_id;
        } else if (!has_key) {
            p.key = std::string(query_string(q, arg.value_id));
            has_key = true;
        } else if (!p.value) {
            p.value = std::string(query_string(q, arg.value_id));
        } else {
            return std::nullopt;
        }
    }
    if (!has_key) return std::nullopt;
    return p;
}

Result<void> read_predicates(HighlightConfig& config) {
    const TSQuery* q = config.query;
    const std::uint32_t patterns = ts_query_pattern_count(q);
    config.text_predicates.resize(patterns);
    config.settings.resize(patterns);
    config.non_local_variable_patterns.assign(patterns, false);
    for (std::uint32_t i = 0; i < patterns; ++i) {
        std::uint32_t count = 0;
        const TSQueryPredicateStep* steps = ts_query_predicates_for_pattern(q, i, &count);
        std::vector<TSQueryPredicateStep> pred;
        for (std::uint32_t s = 0; s < count; ++s) {
            if (steps[s].type != TSQueryPredicateStepTypeDone) {
                pred.push_back(steps[s]);
                continue;
            }
            if (pred.empty() || pred[0].type != TSQueryPredicateStepTypeString) {
                pred.clear();
                continue;
            }
            const std::string_view op = query_string(q, pred[0].value_id);
            const std::vector<TSQueryPredicateStep> args(pred.begin() + 1, pred.end());
            pred.clear();
            if (op == "eq?" || op == "not-eq?") {
                if (args.size() != 2 || args[0].type != TSQueryPredicateStepTypeCapture)
                    return Error{"wrong arguments to #" + std::string(op)};
                QueryTextPredicate t;
                t.positive = op == "eq?";
                t.capture = args[0].value_id;
                if (args[1].type == TSQueryPredicateStepTypeCapture) {
                    t.kind = QueryTextPredicate::Kind::EqCapture;
                    t.other = args[1].value_id;
                } else {
                    t.kind = QueryTextPredicate::Kind::EqString;
                    t.text = std::string(query_string(q, args[1].value_id));
                }
                config.text_predicates[i].push_back(std::move(t));
            } else if (op == "match?" || op == "not-match?") {
                if (args.size() != 2 || args[0].type != TSQueryPredicateStepTypeCapture ||
                    args[1].type != TSQueryPredicateStepTypeString)
                    return Error{"wrong arguments to #" + std::string(op)};
                QueryTextPredicate t;
                t.kind = QueryTextPredicate::Kind::Match;
                t.positive = op == "match?";
                t.capture = args[0].value_id;
                re2::RE2::Options options;
                options.set_log_errors(false);
                const std::string_view pattern = query_string(q, args[1].value_id);
                t.regex = std::make_shared<const re2::RE2>(
                    re2::StringPiece(pattern.data(), pattern.size()), options);
                if (!t.regex->ok()) return Error{"bad pattern in #match?: " + t.regex->error()};
                config.text_predicates[i].push_back(std::move(t));
            } else if (op == "any-of?" || op == "not-any-of?") {
                if (args.size() < 2 || args[0].type != TSQueryPredicateStepTypeCapture)
                    return Error{"wrong arguments to #" + std::string(op)};
                QueryTextPredicate t;
                t.kind = QueryTextPredicate::Kind::AnyOf;
                t.positive = op == "any-of?";
                t.capture = args[0].value_id;
                for (std::size_t a = 1; a < args.size(); ++a) {
                    if (args[a].type != TSQueryPredicateStepTypeString)
                        return Error{"wrong arguments to #" + std::string(op)};
                    t.values.emplace_back(query_string(q, args[a].value_id));
                }
                config.text_predicates[i].push_back(std::move(t));
            } else if (op == "set!") {
                auto p = parse_property(q, args);
                if (!p) return Error{"wrong arguments to #set!"};
                config.settings[i].push_back(std::move(*p));
            } else if (op == "is?" || op == "is-not?") {
                auto p = parse_property(q, args);
                if (!p) return Error{"wrong arguments to #" + std::string(op)};
                if (op == "is-not?" && p->key == "local") config.non_local_variable_patterns[i] = true;
            }
            // Any other predicate (#offset! among them) is kept by the library and ignored here.
        }
    }
    return {};
}

}  // namespace

Result<HighlightConfigPtr> make_highlight_config(const TSLanguage* language,
                                                   std::string_view highlights,
                                                   std::string_view injections,
                                                   std::string_view locals) {
    std::string source;
    source.reserve(injections.size() + locals.size() + highlights.size());
    source.append(injections);
    const std::size_t locals_offset = source.size();
    source.append(locals);
    const std::size_t highlights_offset = source.size();
    source.append(highlights);
    std::uint32_t error_offset = 0;
    TSQueryError error = TSQueryErrorNone;
    TSQuery* query = ts_query_new(language, source.data(), static_cast<std::uint32_t>(source.size()),
                                  &error_offset, &error);
    if (!query)
        return Error{"the query does not compile at byte " + std::to_string(error_offset) +
                     " (error " + std::to_string(static_cast<int>(error)) + ")"};
    HighlightConfigPtr config(new HighlightConfig);
    config->language = language;
    config->query = query;
    const std::uint32_t patterns = ts_query_pattern_count(query);
    for (std::uint32_t i = 0; i < patterns; ++i) {
        const std::uint32_t offset = ts_query_start_byte_for_pattern(query, i);
        if (offset < highlights_offset) {
            ++config->highlights_pattern_index;
            if (offset < locals_offset) ++config->locals_pattern_index;
        }
    }
    if (auto read = read_predicates(*config); !read) return std::move(read).take_error();
    // Combined injections would need a query of their own; their patterns take no part here.
    for (std::uint32_t i = 0; i < config->locals_pattern_index; ++i)
        for (const auto& s : config->settings[i])
            if (s.key == "injection.combined") ts_query_disable_pattern(query, i);
    const std::uint32_t captures = ts_query_capture_count(query);
    for (std::uint32_t c = 0; c < captures; ++c) {
        const std::string_view name = capture_name(query, c);
        if (name == "local.scope") config->local_scope_capture = c;
        else if (name == "local.definition") config->local_def_capture = c;
        else if (name == "local.definition-value") config->local_def_value_capture = c;
        else if (name == "local.reference") config->local_ref_capture = c;
        config->highlight_indices.push_back(recognised_highlight(name, CAPTURE_NAMES));
    }
    return config;
}

struct TsHighlighter::Impl {
    TSParser* parser = ts_parser_new();
    TSQueryCursor* cursor = ts_query_cursor_new();
    ~Impl() {
        ts_query_cursor_delete(cursor);
        ts_parser_delete(parser);
    }
};

TsHighlighter::TsHighlighter() : impl_(std::make_unique<Impl>()) {}
TsHighlighter::~TsHighlighter() = default;

namespace {

struct Capture {
    std::uint32_t match_id = 0;
    std::uint16_t pattern = 0;
    std::vector<TSQueryCapture> captures;
    std::uint32_t index = 0;
    TSNode node() const { return captures[index].node; }
};

bool same_node(TSNode a, TSNode b) { return a.id == b.id; }

// The capture stream of one text: text predicates applied, one capture of look-ahead.
class CaptureStream {
public:
    CaptureStream(TSQueryCursor* cursor, const HighlightConfig& config, std::string_view text)
        : cursor_(cursor), config_(config), text_(text) {}

    const Capture* peek() {
        if (!peeked_) peeked_ = fetch();
        return peeked_ ? &*peeked_ : nullptr;
    }
    std::optional<Capture> next() {
        if (!peeked_) return fetch();
        auto out = std::move(peeked_);
        peeked_.reset();
        return out;
    }
    void remove(const Capture& c) { ts_query_cursor_remove_match(cursor_, c.match_id); }

private:
    std::optional<Capture> fetch() {
        TSQueryMatch m;
        std::uint32_t index = 0;
        while (ts_query_cursor_next_capture(cursor_, &m, &index)) {
            Capture c{m.id, m.pattern_index, {m.captures, m.captures + m.capture_count}, index};
            if (satisfies(c)) return c;
            ts_query_cursor_remove_match(cursor_, m.id);
        }
        return std::nullopt;
    }

    std::optional<std::string_view> first_text(const Capture& c, std::uint32_t capture) const {
        for (const auto& cap : c.captures)
            if (cap.index == capture) return node_text(cap.node);
        return std::nullopt;
    }
    std::string_view node_text(TSNode node) const {
        const std::uint32_t s = std::min<std::uint32_t>(ts_node_start_byte(node), text_.size());
        const std::uint32_t e = std::min<std::uint32_t>(ts_node_end_byte(node), text_.size());
        return text_.substr(s, e > s ? e - s : 0);
    }

    bool satisfies(const Capture& c) const {
        for (const QueryTextPredicate& p : config_.text_predicates[c.pattern]) {
            const auto text = first_text(c, p.capture);
            bool ok = true;
            switch (p.kind) {
                case QueryTextPredicate::Kind::EqString:
                    ok = !text || ((*text == p.text) == p.positive);
                    break;
                case QueryTextPredicate::Kind::EqCapture: {
                    const auto other = first_text(c, p.other);
                    ok = !text || !other || ((*text == *other) == p.positive);
                    break;
                }
                case QueryTextPredicate::Kind::Match:
                    ok = !text || (re2::RE2::PartialMatch(re2::StringPiece(text->data(), text->size()),
                                                          *p.regex) == p.positive);
                    break;
                case QueryTextPredicate::Kind::AnyOf: {
                    bool any = false;
                    for (const auto& cap : c.captures) {
                        if (cap.index != p.capture) continue;
                        const auto t = node_text(cap.node);
                        for (const auto& v : p.values) any = any || t == v;
                    }
                    ok = any == p.positive;
                    break;
                }
            }
            if (!ok) return false;
        }
        return true;
    }

    TSQueryCursor* cursor_;
    const HighlightConfig& config_;
    std::string_view text_;
    std::optional<Capture> peeked_;
};

struct LocalDef {
    std::string_view name;
    std::size_t value_end = 0;
    std::optional<std::uint32_t> highlight;
};

struct LocalScope {
    bool inherits = true;
    std::size_t end = 0;
    std::vector<LocalDef> defs;
};

}  // namespace

std::optional<std::vector<HighlightEvent>> TsHighlighter::events(const HighlightConfig& config,
                                                                 std::string_view text,
                                                                 const TsLimits& limits) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::microseconds(limits.budget_micros);
    TSParser* parser = impl_->parser;
    if (!ts_parser_set_language(parser, config.language)) return std::nullopt;
    ts_parser_set_timeout_micros(parser, limits.budget_micros);
    TSTree* tree = ts_parser_parse_string(parser, nullptr, text.data(), static_cast<std::uint32_t>(text.size()));
    if (!tree) {
        ts_parser_reset(parser);
        return std::nullopt;
    }
    struct TreeGuard {
        TSTree* t;
        ~TreeGuard() { ts_tree_delete(t); }
    } tree_guard{tree};

    TSQueryCursor* cursor = impl_->cursor;
    ts_query_cursor_set_match_limit(cursor, limits.match_limit);
    ts_query_cursor_exec(cursor, config.query, ts_tree_root_node(tree));
    CaptureStream captures(cursor, config, text);

    std::vector<HighlightEvent> events;
    std::size_t byte_offset = 0;
    std::vector<std::size_t> end_stack;
    std::vector<LocalScope> scopes{{false, std::numeric_limits<std::size_t>::max(), {}}};
    const auto emit = [&](std::size_t offset, std::optional<HighlightEvent> event) {
        if (byte_offset < offset) {
            events.push_back({HighlightEvent::Kind::Source, 0, byte_offset, offset});
            byte_offset = offset;
        }
        if (event) events.push_back(*event);
    };
    const HighlightEvent end_event{HighlightEvent::Kind::End, 0, 0, 0};
    // The single layer lives while it has a capture or an open highlight left.
    const auto alive = [&] { return captures.peek() != nullptr || !end_stack.empty(); };

    std::uint64_t steps = 0;
    while (alive()) {
        if (++steps % 100 == 0 && Clock::now() > deadline) return std::nullopt;
        const Capture* peeked = captures.peek();
        if (peeked) {
            const std::size_t start = ts_node_start_byte(peeked->node());
            if (!end_stack.empty() && end_stack.back() <= start) {
                const std::size_t end = end_stack.back();
                end_stack.pop_back();
                emit(end, end_event);
                continue;
            }
        } else {
            const std::size_t end = end_stack.back();
            end_stack.pop_back();
            emit(end, end_event);
            continue;
        }

        Capture match = *captures.next();
        TSNode node = match.node();
        const std::size_t start = ts_node_start_byte(node);
        const std::size_t end = ts_node_end_byte(node);

        if (match.pattern < config.locals_pattern_index) {
            // An injection: its region keeps this language's highlights only.
            captures.remove(match);
            continue;
        }

        while (start > scopes.back().end) scopes.pop_back();

        // The highlight of the definition a reference names, when that definition has one.
        std::optional<std::uint32_t> reference_highlight;
        bool has_definition = false;
        std::pair<std::size_t, std::size_t> definition{0, 0};  // (scope, def)
        bool next_capture = false;
        while (match.pattern < config.highlights_pattern_index) {
            const std::uint32_t ci = match.captures[match.index].index;
            if (ci == config.local_scope_capture) {
                has_definition = false;
                LocalScope scope{true, end, {}};
                for (const auto& s : config.settings[match.pattern])
                    if (s.key == "local.scope-inherits") scope.inherits = !s.value || *s.value == "true";
                scopes.push_back(std::move(scope));
            } else if (ci == config.local_def_capture) {
                reference_highlight.reset();
                has_definition = false;
                std::size_t value_end = 0;
                for (const auto& cap : match.captures)
                    if (cap.index == config.local_def_value_capture) value_end = ts_node_end_byte(cap.node);
                scopes.back().defs.push_back({text.substr(start, end - start), value_end, std::nullopt});
                definition = std::pair{scopes.size() - 1, scopes.back().defs.size() - 1};
                has_definition = true;
            } else if (ci == config.local_ref_capture && !has_definition) {
                const std::string_view name = text.substr(start, end - start);
                for (auto s = scopes.rbegin(); s != scopes.rend(); ++s) {
                    bool found = false;
                    for (auto d = s->defs.rbegin(); d != s->defs.rend(); ++d) {
                        if (d->name == name && start >= d->value_end) {
                            reference_highlight = d->highlight;
                            found = true;
                            break;
                        }
                    }
                    if (found || !s->inherits) break;
                }
            }
            const Capture* following = captures.peek();
            if (following && same_node(following->node(), node)) {
                match = *captures.next();
                continue;
            }
            next_capture = true;
            break;
        }
        if (next_capture) continue;

        const bool local = has_definition || reference_highlight.has_value();
        if (local && config.non_local_variable_patterns[match.pattern]) {
            bool resumed = false;
            while (config.non_local_variable_patterns[match.pattern]) {
                captures.remove(match);
                const Capture* following = captures.peek();
                if (following && same_node(following->node(), node)) {
                    match = *captures.next();
                    resumed = true;
                    continue;
                }
                resumed = false;
                break;
            }
            if (!resumed) continue;
        }

        while (const Capture* following = captures.peek()) {
            if (!same_node(following->node(), node)) break;
            captures.next();
        }

        const std::optional<std::uint32_t> current = config.highlight_indices[match.captures[match.index].index];
        if (has_definition) scopes[definition.first].defs[definition.second].highlight = current;
        std::optional<std::uint32_t> shown = current;
        if (reference_highlight) shown = reference_highlight;
        if (shown) {
            end_stack.push_back(end);
            emit(start, HighlightEvent{HighlightEvent::Kind::Start, *shown, 0, 0});
        }
    }
    if (ts_query_cursor_did_exceed_match_limit(cursor)) return std::nullopt;
    emit(text.size(), std::nullopt);
    return events;
}

std::optional<std::vector<RawSpan>> events_to_spans(const std::vector<HighlightEvent>& events) {
    std::vector<RawSpan> spans;
    std::vector<std::optional<SyntaxClass>> stack;
    for (const auto& e : events) {
        switch (e.kind) {
            case HighlightEvent::Kind::Start:
                stack.push_back(capture_class(e.highlight));
                break;
            case HighlightEvent::Kind::End:
                if (!stack.empty()) stack.pop_back();
                break;
            case HighlightEvent::Kind::Source:
                for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
                    if (*it) {
                        spans.push_back({e.start, e.end, **it});
                        break;
                    }
                }
                break;
        }
    }
    return spans;
}

}  // namespace tavrik
