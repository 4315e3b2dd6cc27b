#pragma once
// This computer's spell checker on Linux: Hunspell over the dictionaries installed in
// /usr/share/hunspell (a tag "en-US" is served by en_US.aff and en_US.dic). The main speller
// is chosen on the UI thread from the files that exist, but its dictionary is read on a
// "tavrik-spell" loader thread; until it arrives the words asked about wait.

#include "spell/spell_service.h"
#include "spell/speller.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrik {

inline constexpr std::string_view kSystemDictionaryFolder = "/usr/share/hunspell";

class DictionarySpeller;

class SystemSpeller final : public Speller {
public:
    SystemSpeller(std::string language, std::string name, std::unique_ptr<DictionarySpeller> dictionary);
    ~SystemSpeller() override;

    std::string language() const override { return language_; }
    std::string name() const override { return name_; }
    std::vector<bool> check_words(const std::vector<std::string>& words) override;
    std::vector<std::string> suggest(const std::string& word) override;
    // False: the word is not kept beyond this run, so the caller keeps it.
    bool add_word(const std::string& word) override;

private:
    std::string language_;
    std::string name_;
    std::unique_ptr<DictionarySpeller> dictionary_;
};

struct SystemSpellOptions {
    std::string dictionary_folder = std::string(kSystemDictionaryFolder);
    // Reads an environment variable; the process environment when not set.
    std::function<std::optional<std::string>(const char*)> environment;
    // Asks for a frame once the dictionary has been read (or couldn't be).
    std::function<void()> wake;
};

// "de_DE.UTF-8" → "de-DE"; nothing for "", "C" and "POSIX".
std::optional<std::string> locale_language_tag(std::string_view locale);

// The setting when not empty, else the first of LC_ALL, LC_MESSAGES, LANG that is set and
// names a language, else "en-US".
std::string wanted_spell_tag(const std::optional<std::string>& setting, const SystemSpellOptions& options);

// Whether both dictionary files of the tag are in the folder. Only letters, digits, "-"
// and "_" make a tag, so a setting can never name a file elsewhere.
bool system_tag_supported(const std::string& folder, std::string_view tag);

// The installed languages: the stems of the folder's `.dic` files that have an `.aff`, as
// tags ("en_US" → "en-US"), in file-name order.
std::vector<std::string> system_spelling_languages(std::string_view folder);

// A service whose main speller is this computer's dictionary for the tag (the setting, else
// the locale) or for "en-US"; failed, with a message naming a package to install, when
// neither is installed.
SpellService system_spell_service(const std::optional<std::string>& tag, SystemSpellOptions options = {},
                                  DictionaryLoaderStart start_loader = {});

}  // namespace tavrik
