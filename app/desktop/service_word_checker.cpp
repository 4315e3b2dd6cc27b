#include "app/desktop/service_word_checker.h"

#include <chrono>

namespace tavrik {

SpellAnswer spell_answer(WordVerdict verdict) {
    switch (verdict) {
        case WordVerdict::Right: return SpellAnswer::Correct;
        case WordVerdict::Wrong: return SpellAnswer::Misspelt;
        case WordVerdict::NotYetKnown: return SpellAnswer::NotReady;
    }
    return SpellAnswer::NotReady;
}

SpellAnswer ServiceWordChecker::check_word(std::string_view word) {
    return spell_answer(service_.check_word(word));
}

std::uint64_t ServiceWordChecker::generation() const {
    return service_.generation();
}

std::optional<double> ServiceWordChecker::repaint_delay() const {
    const std::optional<std::chrono::milliseconds> delay = service_.repaint_delay();
    if (!delay) return std::nullopt;
    return std::chrono::duration<double>(*delay).count();
}

}  // namespace tavrik
