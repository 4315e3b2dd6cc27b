#pragma once
// What the editor's spelling pass asks of the spell service, which the application provides:
// the editor knows no dictionaries.

#include <cstdint>
#include <optional>
#include <string_view>

namespace tavrik {

enum class SpellAnswer : std::uint8_t { Correct = 0, Misspelt = 1, NotReady = 2 };

class WordChecker {
public:
    virtual ~WordChecker() = default;
    // NotReady while the dictionaries are still loading.
    virtual SpellAnswer check_word(std::string_view word) = 0;
    // Changes whenever the dictionaries or the personal words change.
    virtual std::uint64_t generation() const = 0;
    // Seconds after which the editor draws again to show answers still being worked out;
    // none when nothing waits.
    virtual std::optional<double> repaint_delay() const { return std::nullopt; }
};

}  // namespace tavrik
