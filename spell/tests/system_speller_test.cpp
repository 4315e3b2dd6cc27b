#include "spell/system_speller.h"

#include "spell/tests/dictionary_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <thread>

namespace tavrik {
namespace {

using SystemDictionaries = test::DictionaryFolder;

SystemSpellOptions options_with(const std::filesystem::path& folder, std::map<std::string, std::string> env) {
    SystemSpellOptions options;
    options.dictionary_folder = folder.string();
    options.environment = [env](const char* name) -> std::optional<std::string> {
        auto it = env.find(name);
        if (it == env.end()) return std::nullopt;
        return it->second;
    };
    return options;
}

TEST(SystemSpeller, LocaleTags) {
    EXPECT_EQ(locale_language_tag("de_DE.UTF-8"), "de-DE");
    EXPECT_EQ(locale_language_tag("sr_RS@latin"), "sr-RS");
    EXPECT_EQ(locale_language_tag("fr"), "fr");
    EXPECT_EQ(locale_language_tag("C"), std::nullopt);
    EXPECT_EQ(locale_language_tag("POSIX"), std::nullopt);
    EXPECT_EQ(locale_language_tag("C.UTF-8"), std::nullopt);
    EXPECT_EQ(locale_language_tag(""), std::nullopt);
}

TEST(SystemSpeller, WantedTagComesFromSettingThenEnvironment) {
    struct Case {
        std::optional<std::string> setting;
        std::map<std::string, std::string> env;
        const char* wanted;
    } cases[] = {
        {"fr-FR", {{"LANG", "de_DE.UTF-8"}}, "fr-FR"},
        {"", {{"LANG", "de_DE.UTF-8"}}, "de-DE"},
        {std::nullopt, {{"LC_ALL", "pt_BR.UTF-8"}, {"LC_MESSAGES", "es_ES"}, {"LANG", "de_DE"}}, "pt-BR"},
        {std::nullopt, {{"LC_ALL", ""}, {"LC_MESSAGES", "es_ES"}, {"LANG", "de_DE"}}, "es-ES"},
        {std::nullopt, {{"LC_ALL", "C"}, {"LANG", "de_DE"}}, "en-US"},
        {std::nullopt, {}, "en-US"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(wanted_spell_tag(c.setting, options_with("/nowhere", c.env)), c.wanted);
    }
}

TEST_F(SystemDictionaries, SupportedTagsAndTheLanguageList) {
    write_pair("en_US", "SET UTF-8\n", "1\nhello\n");
    write_pair("de_DE", "SET UTF-8\n", "1\nHaus\n");
    write("fr_FR.dic", "1\nmaison\n");         // no .aff: not offered
    write("notes.txt", "x");
    write_pair("hyph_de", "SET UTF-8\n", "1\nx\n");
    EXPECT_TRUE(system_tag_supported(folder.string(), "en-US"));
    EXPECT_TRUE(system_tag_supported(folder.string(), "de_DE"));
    EXPECT_FALSE(system_tag_supported(folder.string(), "fr-FR"));
    EXPECT_FALSE(system_tag_supported(folder.string(), "../" + folder.filename().string() + "/en_US"));
    EXPECT_FALSE(system_tag_supported(folder.string(), ""));
    EXPECT_EQ(system_spelling_languages(folder.string()), (std::vector<std::string>{"de-DE", "en-US", "hyph-de"}));
    EXPECT_TRUE(system_spelling_languages((folder / "missing").string()).empty());
}

TEST_F(SystemDictionaries, DictionaryIsReadOffTheUiThreadThenChecks) {
    write_pair("de_DE", "SET ISO8859-1\n", "2\nHaus\nStra\xDF" "e\n");
    // The loader is detached: it holds the count with its wake, past this test if need be.
    auto wakes = std::make_shared<std::atomic<int>>(0);
    SystemSpellOptions options = options_with(folder, {{"LANG", "de_DE.UTF-8"}});
    options.wake = [wakes] { ++*wakes; };
    SpellService service = system_spell_service(std::nullopt, options);
    EXPECT_EQ(service.spell_status().language, "de-DE");
    EXPECT_EQ(service.spell_status().name, folder.string());
    EXPECT_EQ(service.check_word("Straße"), WordVerdict::NotYetKnown);
    service.check_word("Strasse");
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (service.check_word("Straße") == WordVerdict::NotYetKnown && std::chrono::steady_clock::now() < until) {
        service.install_dictionaries();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(service.check_word("Straße"), WordVerdict::Right);
    EXPECT_EQ(service.check_word("Strasse"), WordVerdict::Wrong);
    // The dictionary is handed over before the wake: the wake may come a moment later.
    while (wakes->load() == 0 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    EXPECT_EQ(wakes->load(), 1);
    EXPECT_FALSE(service.add_personal_word("Tavrik"));  // kept by the caller, not the speller
}

TEST_F(SystemDictionaries, FallsBackToAmericanEnglish) {
    write_pair("en_US", "SET UTF-8\n", "1\nhello\n");
    SpellService service = system_spell_service(std::string("xx-YY"), options_with(folder, {}));
    EXPECT_TRUE(service.spell_status().ready);
    EXPECT_EQ(service.spell_status().language, "en-US");
}

TEST_F(SystemDictionaries, NoDictionaryNamesAPackage) {
    SpellService service = system_spell_service(std::string("de-DE"), options_with(folder, {}));
    const SpellStatus status = service.spell_status();
    ASSERT_FALSE(status.ready);
    EXPECT_NE(status.message.find("hunspell-de-de"), std::string::npos) << status.message;
    EXPECT_EQ(service.check_word("Hauss"), WordVerdict::Right);  // nothing is marked wrong
    SpellService odd = system_spell_service(std::string("../../etc/passwd"), options_with(folder, {}));
    EXPECT_FALSE(odd.spell_status().ready);
    EXPECT_NE(odd.spell_status().message.find("hunspell-en-us"), std::string::npos) << odd.spell_status().message;
}

TEST_F(SystemDictionaries, UnreadableDictionaryFailsTheMainSpeller) {
    write_pair("en_US", "SET UTF-8\n", "");  // an empty word list
    SpellService service = system_spell_service(std::string("en-US"), options_with(folder, {}));
    service.check_word("hello");
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (service.spell_status().ready && std::chrono::steady_clock::now() < until) {
        service.install_dictionaries();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const SpellStatus status = service.spell_status();
    ASSERT_FALSE(status.ready);
    EXPECT_EQ(status.message, "the spelling dictionary couldn't be read: " + (folder / "en_US.aff").string() +
                                  ": the word list is empty");
    EXPECT_EQ(service.check_word("hello"), WordVerdict::Right);
}

}  // namespace
}  // namespace tavrik
