#pragma once
// Inline constructs the CommonMark parser does not know: "%%" comments, bare web addresses,
// "#tags", "==" highlights and plugin syntaxes. Each rule styles one line in place and claims
// what it styles, so the first claim wins.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/markdown/parse_options.h"
#include "core/markdown/parsed_line.h"

namespace tavrik {

struct RuleLine {
    std::string_view text;
    std::span<StyleMask> mask;
    std::span<std::uint8_t> protect;  // the line's slice of the parse's protected bytes
};

enum class CalloutKind : std::uint8_t {
    note = 0,
    abstract = 1,
    info = 2,
    todo = 3,
    tip = 4,
    success = 5,
    question = 6,
    warning = 7,
    failure = 8,
    danger = 9,
    bug = 10,
    example = 11,
    quote = 12,
};

void comment_rule(RuleLine line);
void bare_link_rule(RuleLine line);
void tag_rule(RuleLine line);
// The end of the tag name after the "#" at `hash` when it makes a tag (not empty, not only
// digits, not a line reference like "L12"), else 0. Where the "#" may stand is tag_rule's.
std::size_t tag_name_end(std::string_view text, std::size_t hash);
void highlight_rule(RuleLine line);
void apply_syntax_rules(const ParseOptions& options, RuleLine line,
                        std::vector<InlineMark>& inline_marks);

// Puts the rule in the place of the one of the same name, or appends it; raises the generation.
void register_syntax_rule(SyntaxRuleRegistry& registry, std::shared_ptr<const SyntaxRule> rule);
// Drops every plugin rule (a name holding "/"; built-in names hold none), keeping the others in
// order; the generation goes up when any went. True when any went.
bool remove_plugin_syntax_rules(SyntaxRuleRegistry& registry);

// Normalised label -> (destination, title), from the definitions of a whole note.
using ReferenceMap = std::unordered_map<std::string, std::pair<std::string, std::string>>;

std::optional<std::pair<std::string, std::string>> lookup_column_reference(
    const ReferenceMap& map, std::string_view label);

CalloutKind callout_kind(std::string_view name);

}  // namespace tavrik
