#include "spell/spelling_threads.h"

#include "spell/dictionary_speller.h"
#include "spell/tests/dictionary_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace tavrik {
namespace {

using PluginDictionaries = test::DictionaryFolder;

TEST(SpellingThreads, Stems) {
    struct Case {
        const char* path;
        const char* stem;
    } cases[] = {
        {"/p/dicts/en_US.aff", "en_US"}, {"/p/.aff", ".aff"},   {"/", ""},
        {"en_GB.aff", "en_GB"},          {"/p/de", "de"},       {"/p/a.b.aff", "a.b"},
        {"/p/..", ""},                   {"/p/.", ""},          {"/p/dir/", "dir"},
        {"/p/x\xFF.aff", "x\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) EXPECT_EQ(dictionary_stem(c.path), c.stem) << c.path;
}

TEST(SpellingThreads, DisplayNames) {
    struct Case {
        const char* tag;
        const char* name;
    } cases[] = {
        {"en-US", "English (US)"},    {"pt_br", "Portuguese (BR)"}, {"DE", "German"},
        {"sr-Latn-RS", "Serbian"},    {"fil-PH", "fil-PH"},         {"x-klingon", "x-klingon"},
        {"zh-Hant-TW", "Chinese"},    {"nb-NO", "Norwegian Bokmål (NO)"}, {"", ""},
        {"en-", "English"},           {"xx-YY", "xx-YY"},
    };
    for (const auto& c : cases) EXPECT_EQ(language_display_name(c.tag), c.name) << c.tag;
}

TEST(SpellingThreads, LanguagesSortByNameKeepingListedOrder) {
    const SpellingLanguages named = name_spelling_languages({"fr-FR", "en-US", "de-DE", "EN-us", "xx"});
    EXPECT_EQ(named, (SpellingLanguages{{"en-US", "English (US)"},
                                        {"EN-us", "English (US)"},
                                        {"fr-FR", "French (FR)"},
                                        {"de-DE", "German (DE)"},
                                        {"xx", "xx"}}));
}

TEST(SpellingThreads, LanguageListIsKeptOnce) {
    // The process-wide list: the first one kept stays.
    const bool first = set_spelling_languages({{"en-US", "English (US)"}});
    EXPECT_FALSE(set_spelling_languages({{"de-DE", "German (DE)"}}));
    auto list = spelling_languages();
    ASSERT_TRUE(list.has_value());
    if (first) {
        EXPECT_EQ(list->front().first, "en-US");
    }
    // The loader thread is detached and may call back after this test: it holds its own counter.
    auto calls = std::make_shared<std::atomic<int>>(0);
    spawn_dictionary_loader([calls] { ++*calls; });  // the list is set: starts a thread that keeps nothing new
    spawn_dictionary_loader([calls] { ++*calls; });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_LE(calls->load(), 1);
    EXPECT_EQ(spelling_languages(), list);
}

TEST_F(PluginDictionaries, ThreeDictionariesSecondWithoutWords) {
    const std::string one = write_pair("one", "SET UTF-8\n", "1\nalpha\n");
    const std::string two = write("two.aff", "SET UTF-8\n");
    const std::string three = write_pair("three", "SET UTF-8\n", "1\ngamma\n");
    auto receiver = start_dictionary_loader({one, two, three});
    ASSERT_TRUE(receiver.has_value());
    Received<DictionaryBatch> got = receiver->recv_for(std::chrono::seconds(10));
    ASSERT_TRUE(got.has_value());
    ASSERT_EQ(got.value->spellers.size(), 2u);
    EXPECT_EQ(got.value->spellers[0]->language(), "one");
    EXPECT_EQ(got.value->spellers[1]->language(), "three");
    ASSERT_EQ(got.value->messages.size(), 1u);
    EXPECT_EQ(got.value->messages[0],
              "its dictionary couldn't be read: " + (folder / "two.dic").string() + ": No such file or directory");
    EXPECT_TRUE(receiver->recv_for(std::chrono::seconds(10)).disconnected());  // one batch, then the end
}

TEST_F(PluginDictionaries, ServiceInstallsWhatTheLoaderSends) {
    const std::string main_aff = write_pair("main", "SET UTF-8\n", "1\nhello\n");
    const std::string extra_aff = write_pair("extra", "SET UTF-8\n", "1\ntavrik\n");
    auto main = read_dictionary_text("main", main_aff);
    ASSERT_TRUE(main.ok());
    SpellService service = new_spell_service(MainSpellerReady{std::move(main.value())});
    service.set_plugin_spelling("a.plugin", {}, {extra_aff, (folder / "gone.aff").string()});
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
        service.check_word("tavrik");
        service.install_dictionaries();
        if (service.check_word("tavrik") == WordVerdict::Right) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(service.check_word("tavrik"), WordVerdict::Right);
    const auto problems = service.take_problems();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].plugin_id, "a.plugin");
    EXPECT_TRUE(problems[0].message.starts_with("its dictionary couldn't be read: " + (folder / "gone.aff").string()));
}

}  // namespace
}  // namespace tavrik
