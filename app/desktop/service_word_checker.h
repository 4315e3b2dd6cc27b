#pragma once
// The editor's spelling pass asks the application's spell service through this: the
// editor knows no dictionaries, the service knows no editor. Only the editor's interface
// header is used, so the application needs none of the editor's code for it.

#include "editor/spelling/word_checker.h"
#include "spell/spell_service.h"

#include <cstdint>
#include <string_view>

namespace tavrik {

SpellAnswer spell_answer(WordVerdict verdict);

// Borrows the service for the length of a frame.
class ServiceWordChecker final : public WordChecker {
public:
    explicit ServiceWordChecker(SpellService& service) : service_(service) {}
    SpellAnswer check_word(std::string_view word) override;
    std::uint64_t generation() const override;
    std::optional<double> repaint_delay() const override;

private:
    SpellService& service_;
};

}  // namespace tavrik
