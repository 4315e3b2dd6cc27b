#pragma once
// What every parse is given: the plugin syntax rules and the two math flags.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/markdown/syntax.h"

namespace tavrik {

struct SyntaxEntry {
    std::shared_ptr<const SyntaxRule> rule;
    std::shared_ptr<const std::string> name;
    std::shared_ptr<const SyntaxStyle> style;
};

// The inline syntax rules in the order they apply, each with its name and style, and the
// generation every change raises, so holders of parsed text know to parse again.
struct SyntaxRuleRegistry {
    std::vector<SyntaxEntry> syntax_rules;
    std::uint64_t syntax_generation = 0;
};

struct ParseOptions : SyntaxRuleRegistry {
    bool math_syntax = true;
    bool dollar_math = true;
};

}  // namespace tavrik
