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

struct ParseOptions {
    std::vector<SyntaxEntry> syntax_rules;
    // Raised by every registration, so holders of parsed text know to parse again.
    std::uint64_t syntax_generation = 0;
    bool math_syntax = true;
    bool dollar_math = true;
};

}  // namespace tavrik
