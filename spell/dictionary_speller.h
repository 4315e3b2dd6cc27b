#pragma once
// A Hunspell-format dictionary (an `.aff` file and the `.dic` beside it) as a `Speller`.
// The files are read whole and decoded here, so Hunspell is handed UTF-8 texts only: they
// travel to it as in-memory files whose SET line says UTF-8, and nothing lands on disk.
// Made on a loader thread, then used by one thread at a time; made and freed on any thread.

#include "shared/result.h"
#include "spell/speller.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class Hunspell;

namespace tavrik {

inline constexpr std::size_t kMaxSuggestWordBytes = 360;

class DictionarySpeller final : public Speller {
public:
    DictionarySpeller(std::string language, std::string name, std::unique_ptr<Hunspell> dictionary,
                      int aff_file);
    ~DictionarySpeller() override;
    DictionarySpeller(const DictionarySpeller&) = delete;
    DictionarySpeller& operator=(const DictionarySpeller&) = delete;

    std::string language() const override { return language_; }
    std::string name() const override { return name_; }
    std::vector<bool> check_words(const std::vector<std::string>& words) override;
    std::vector<std::string> suggest(const std::string& word) override;
    // Joins the in-memory word list as one `.dic` line (flags after "/" work); always false:
    // the word is not kept beyond this speller's life.
    bool add_word(const std::string& word) override;

private:
    std::string language_;
    std::string name_;
    std::unique_ptr<Hunspell> dictionary_;
    int aff_file_;  // Hunspell reads the affix file again for each added word list
};

// Reads `<stem>.aff` at `aff_path` and the `.dic` beside it: a speller whose language is
// `stem` and whose name is the `.aff`'s folder, or a "path: reason" message.
Result<std::unique_ptr<DictionarySpeller>> read_dictionary_text(const std::string& stem,
                                                                const std::string& aff_path);

// The affix text Hunspell is given: every "SET" line dropped and "SET UTF-8" put first.
// When the file was not UTF-8 and names no flag type, its one-byte flags became characters,
// so "FLAG UTF-8" keeps each of them one flag (an "é" and an "è" would otherwise share their
// first byte).
std::string affix_text_as_utf8(std::string_view decoded_aff, bool decoded_from_other_encoding = false);

// Why Hunspell would refuse this decoded word list without saying so, or nothing: an empty
// list, or a first line that is not a positive word count.
std::optional<std::string> word_list_problem(std::string_view decoded_dic);

}  // namespace tavrik
