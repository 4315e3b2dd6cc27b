#include "spell/spell_service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tavrik {
namespace {

// Knows a fixed set of words; counts what it is asked.
struct FakeSpeller : Speller {
    std::set<std::string> known;
    std::vector<std::string> suggestions;
    bool keeps_added = false;
    std::vector<std::vector<std::string>>* asked = nullptr;

    explicit FakeSpeller(std::set<std::string> words, std::vector<std::string> offered = {})
        : known(std::move(words)), suggestions(std::move(offered)) {}
    std::string language() const override { return "en-US"; }
    std::string name() const override { return "fake"; }
    std::vector<bool> check_words(const std::vector<std::string>& words) override {
        if (asked) asked->push_back(words);
        std::vector<bool> out;
        for (const auto& w : words) out.push_back(known.count(w) > 0);
        return out;
    }
    std::vector<std::string> suggest(const std::string&) override { return suggestions; }
    bool add_word(const std::string& word) override {
        known.insert(word);
        return keeps_added;
    }
};

MainSpeller ready(std::set<std::string> words, std::vector<std::string> offered = {},
                  std::vector<std::vector<std::string>>* asked = nullptr) {
    auto speller = std::make_unique<FakeSpeller>(std::move(words), std::move(offered));
    speller->asked = asked;
    return MainSpellerReady{std::move(speller)};
}

// A loader start that hands out channels the test feeds by hand.
struct ManualLoaders {
    std::vector<Sender<DictionaryBatch>> senders;
    std::vector<std::vector<std::string>> paths;
    DictionaryLoaderStart start() {
        return [this](const std::vector<std::string>& p) -> std::optional<Receiver<DictionaryBatch>> {
            auto [tx, rx] = make_channel<DictionaryBatch>();
            senders.push_back(std::move(tx));
            paths.push_back(p);
            return std::move(rx);
        };
    }
};

DictionaryBatch batch_of(std::set<std::string> words, std::vector<std::string> messages = {},
                         std::vector<std::string> offered = {}) {
    DictionaryBatch batch;
    batch.spellers.push_back(std::make_unique<FakeSpeller>(std::move(words), std::move(offered)));
    batch.messages = std::move(messages);
    return batch;
}

TEST(SpellService, WordsOfAScriptTheDictionaryIsNotWrittenInAreNeverMarked) {
    SpellService service = new_spell_service(ready({"the"}));  // an English dictionary
    for (const char* word : {"漢字", "كتاب", "हिन्दी", "слово", "ひらがな"})
        EXPECT_EQ(service.check_word(word), WordVerdict::Right) << word;
    EXPECT_EQ(service.check_word("teh"), WordVerdict::NotYetKnown);  // Latin: the dictionary judges it
    EXPECT_EQ(service.check_word("42"), WordVerdict::NotYetKnown);   // no letters: as before
    EXPECT_TRUE(service.install_dictionaries());
    EXPECT_EQ(service.check_word("teh"), WordVerdict::Wrong);
}

TEST(SpellScripts, WordsAndLanguages) {
    const struct {
        const char* word;
        Script script;
    } words[] = {{"café", Script::Latin}, {"Ωμέγα", Script::Greek}, {"слово", Script::Cyrillic},
                 {"שלום", Script::Hebrew}, {"كتاب", Script::Arabic}, {"हिन्दी", Script::Devanagari},
                 {"漢字", Script::Han},    {"한국어", Script::Hangul}, {"'1234'", Script::Other}};
    for (const auto& c : words) EXPECT_EQ(word_script(c.word), c.script) << c.word;
    EXPECT_EQ(language_script("en_US"), Script::Latin);
    EXPECT_EQ(language_script("ru-RU"), Script::Cyrillic);
    EXPECT_EQ(language_script("de"), Script::Latin);
    EXPECT_EQ(language_script("el_GR"), Script::Greek);
}

TEST(SpellService, UnseenWordWaitsForOneBatch) {
    std::vector<std::vector<std::string>> asked;
    SpellService service = new_spell_service(ready({"the"}, {}, &asked));
    EXPECT_EQ(service.check_word("the"), WordVerdict::NotYetKnown);
    EXPECT_EQ(service.check_word("teh"), WordVerdict::NotYetKnown);
    EXPECT_EQ(service.check_word("teh"), WordVerdict::NotYetKnown);  // queued once
    EXPECT_EQ(service.repaint_delay(), std::chrono::milliseconds(0));
    const auto before = service.generation();
    EXPECT_TRUE(service.install_dictionaries());
    EXPECT_GT(service.generation(), before);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].size(), 2u);
    EXPECT_EQ(service.check_word("the"), WordVerdict::Right);
    EXPECT_EQ(service.check_word("teh"), WordVerdict::Wrong);
    EXPECT_EQ(service.repaint_delay(), std::nullopt);
    EXPECT_FALSE(service.install_dictionaries());  // nothing waiting, nothing changed
    EXPECT_EQ(asked.size(), 1u);
}

TEST(SpellService, ThousandWordsTakeThreeFrames) {
    std::vector<std::vector<std::string>> asked;
    SpellService service = new_spell_service(ready({}, {}, &asked));
    for (int i = 0; i < 1000; ++i) service.check_word("w" + std::to_string(i));
    for (std::size_t expected : {400u, 400u, 200u}) {
        EXPECT_TRUE(service.install_dictionaries());
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.back().size(), expected);
    }
    EXPECT_EQ(service.pending_count(), 0u);
    EXPECT_EQ(asked.size(), 3u);
    for (int i = 0; i < 1000; ++i) EXPECT_EQ(service.check_word("w" + std::to_string(i)), WordVerdict::Wrong);
}

TEST(SpellService, FailedMainSpellerMarksNothingAndQueuesNothing) {
    SpellService service = new_spell_service(MainSpellerFailed{"no checker here"});
    EXPECT_EQ(service.check_word("zzqx"), WordVerdict::Right);
    EXPECT_EQ(service.pending_count(), 0u);
    EXPECT_EQ(service.repaint_delay(), std::nullopt);
    service.add_personal_words({"tavrik"});
    EXPECT_EQ(service.check_word("tavrik"), WordVerdict::Right);
    EXPECT_FALSE(service.add_personal_word("another"));
    const SpellStatus status = service.spell_status();
    EXPECT_FALSE(status.ready);
    EXPECT_EQ(status.message, "no checker here");
}

TEST(SpellService, SuggestionsEmptyWithFailedMainEvenWithPluginDictionaries) {
    ManualLoaders loaders;
    SpellService service = new_spell_service(MainSpellerFailed{"none"}, loaders.start());
    service.set_plugin_spelling("a.p", {"colour"}, {"/x/en_GB.aff"});
    loaders.senders[0].send(batch_of({"colour"}, {}, {"colour"}));
    service.install_dictionaries();
    EXPECT_TRUE(service.spelling_suggestions("colur").empty());
}

TEST(SpellService, IgnoredWordIsRightAtOnceButOnlyExactly) {
    SpellService service = new_spell_service(ready({}));
    service.check_word("teh");
    service.install_dictionaries();
    ASSERT_EQ(service.check_word("teh"), WordVerdict::Wrong);
    const auto before = service.generation();
    service.ignore_word("teh");
    EXPECT_EQ(service.generation(), before + 1);
    EXPECT_EQ(service.check_word("teh"), WordVerdict::Right);
    EXPECT_EQ(service.check_word("Teh"), WordVerdict::NotYetKnown);
    service.install_dictionaries();
    EXPECT_EQ(service.check_word("Teh"), WordVerdict::Wrong);
}

TEST(SpellService, AddPersonalWordReportsWhetherTheMainSpellerKeptIt) {
    for (bool keeps : {false, true}) {
        auto speller = std::make_unique<FakeSpeller>(std::set<std::string>{});
        speller->keeps_added = keeps;
        FakeSpeller* raw = speller.get();
        SpellService service = new_spell_service(MainSpellerReady{std::move(speller)});
        service.check_word("tavrik");
        service.install_dictionaries();
        ASSERT_EQ(service.check_word("tavrik"), WordVerdict::Wrong);
        const auto before = service.generation();
        EXPECT_EQ(service.add_personal_word("tavrik"), keeps);
        EXPECT_TRUE(raw->known.count("tavrik"));
        EXPECT_EQ(service.generation(), before + 1);
        EXPECT_EQ(service.check_word("tavrik"), WordVerdict::Right);
    }
}

TEST(SpellService, PluginDictionaryRescuesWordsTheMainSpellerRejects) {
    ManualLoaders loaders;
    std::vector<std::vector<std::string>> asked;
    SpellService service = new_spell_service(ready({"the"}, {}, &asked), loaders.start());
    service.set_plugin_spelling("b.plugin", {"grok"}, {"/d/one.aff", "/d/two.aff"});
    ASSERT_EQ(loaders.paths.size(), 1u);
    EXPECT_EQ(loaders.paths[0], (std::vector<std::string>{"/d/one.aff", "/d/two.aff"}));
    EXPECT_EQ(service.check_word("grok"), WordVerdict::Right);  // its words count before its dictionaries
    service.check_word("the");
    service.check_word("colour");
    service.check_word("zzz");
    service.install_dictionaries();
    EXPECT_EQ(service.check_word("colour"), WordVerdict::Wrong);

    DictionaryBatch batch = batch_of({"colour", "the"}, {"its dictionary couldn't be read: /d/two.aff: gone"});
    loaders.senders[0].send(std::move(batch));
    const auto before = service.generation();
    EXPECT_TRUE(service.install_dictionaries());  // the batch arrived: verdicts forgotten
    EXPECT_GT(service.generation(), before);
    EXPECT_EQ(service.check_word("colour"), WordVerdict::NotYetKnown);
    service.check_word("zzz");
    service.check_word("the");
    service.install_dictionaries();
    EXPECT_EQ(service.check_word("colour"), WordVerdict::Right);
    EXPECT_EQ(service.check_word("zzz"), WordVerdict::Wrong);
    EXPECT_EQ(service.check_word("the"), WordVerdict::Right);

    const auto problems = service.take_problems();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].plugin_id, "b.plugin");
    EXPECT_EQ(problems[0].message, "its dictionary couldn't be read: /d/two.aff: gone");
    EXPECT_TRUE(service.take_problems().empty());
}

TEST(SpellService, PluginSpellersAreAskedOnlyAboutRejectedWords) {
    ManualLoaders loaders;
    SpellService service = new_spell_service(ready({"the"}), loaders.start());
    service.set_plugin_spelling("p", {}, {"/d/x.aff"});
    auto speller = std::make_unique<FakeSpeller>(std::set<std::string>{});
    std::vector<std::vector<std::string>> plugin_asked;
    speller->asked = &plugin_asked;
    DictionaryBatch batch;
    batch.spellers.push_back(std::move(speller));
    loaders.senders[0].send(std::move(batch));
    service.install_dictionaries();
    service.check_word("the");
    service.check_word("qqq");
    service.install_dictionaries();
    ASSERT_EQ(plugin_asked.size(), 1u);
    EXPECT_EQ(plugin_asked[0], std::vector<std::string>{"qqq"});
}

TEST(SpellService, LoaderThatEndsWithoutSendingIsAProblem) {
    ManualLoaders loaders;
    SpellService service = new_spell_service(ready({}), loaders.start());
    service.set_plugin_spelling("c.plugin", {"foo"}, {"/d/x.aff"});
    EXPECT_FALSE(service.install_dictionaries());  // nothing yet
    loaders.senders.clear();                        // the loader ends without sending
    EXPECT_TRUE(service.install_dictionaries());
    const auto problems = service.take_problems();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].plugin_id, "c.plugin");
    EXPECT_EQ(problems[0].message, "its dictionaries couldn't be read");
    EXPECT_FALSE(service.install_dictionaries());  // the loader was dropped: reported once
    EXPECT_EQ(service.check_word("foo"), WordVerdict::Right);
}

TEST(SpellService, PluginEntriesForgetVerdictsAndMoveTheGeneration) {
    SpellService service = new_spell_service(ready({}));
    service.check_word("abc");
    service.install_dictionaries();
    ASSERT_EQ(service.check_word("abc"), WordVerdict::Wrong);

    auto g = service.generation();
    service.set_plugin_spelling("z.last", {}, {});
    EXPECT_EQ(service.generation(), g + 1);
    EXPECT_EQ(service.check_word("abc"), WordVerdict::NotYetKnown);
    service.install_dictionaries();
    service.set_plugin_spelling("a.first", {"x"}, {});
    service.set_plugin_spelling("z.last", {}, {});  // the same words again still forgets
    EXPECT_EQ(service.check_word("abc"), WordVerdict::NotYetKnown);
    EXPECT_EQ(service.plugin_spelling_ids(), (std::vector<std::string>{"a.first", "z.last"}));

    g = service.generation();
    EXPECT_TRUE(service.remove_plugin_spelling("a.first"));
    EXPECT_EQ(service.generation(), g + 1);
    EXPECT_FALSE(service.remove_plugin_spelling("a.first"));
    EXPECT_EQ(service.generation(), g + 1);
    EXPECT_EQ(service.plugin_spelling_ids(), std::vector<std::string>{"z.last"});
}

TEST(SpellService, AddPersonalWordsKeepsVerdicts) {
    SpellService service = new_spell_service(ready({}));
    service.check_word("abc");
    service.install_dictionaries();
    const auto g = service.generation();
    service.add_personal_words({"xyz"});
    EXPECT_EQ(service.generation(), g + 1);
    EXPECT_EQ(service.check_word("abc"), WordVerdict::Wrong);
    EXPECT_EQ(service.check_word("xyz"), WordVerdict::Right);
}

TEST(SpellService, StatusOfAReadyService) {
    SpellService service = new_spell_service(ready({}));
    const SpellStatus status = service.spell_status();
    EXPECT_TRUE(status.ready);
    EXPECT_EQ(status.language, "en-US");
    EXPECT_EQ(status.name, "fake");
}

TEST(SpellService, LoadingMainSpellerKeepsWordsWaitingUntilItArrives) {
    auto [tx, rx] = make_channel<Result<std::unique_ptr<Speller>>>();
    SpellService service = new_spell_service(MainSpellerLoading{.language = "de-DE", .name = "/dicts", .speller = std::move(rx)});
    EXPECT_EQ(service.check_word("Haus"), WordVerdict::NotYetKnown);
    EXPECT_EQ(service.repaint_delay(), std::nullopt);  // the loader asks for the frame
    EXPECT_FALSE(service.install_dictionaries());
    EXPECT_EQ(service.pending_count(), 1u);
    EXPECT_EQ(service.spell_status().language, "de-DE");
    tx.send(std::unique_ptr<Speller>(std::make_unique<FakeSpeller>(std::set<std::string>{"Haus"})));
    EXPECT_TRUE(service.install_dictionaries());
    EXPECT_EQ(service.check_word("Haus"), WordVerdict::Right);
    // Once it has arrived, words of another script than its language's are left alone.
    EXPECT_EQ(service.check_word("слово"), WordVerdict::Right);
    EXPECT_EQ(service.pending_count(), 0u);
}

TEST(SpellService, LoadingMainSpellerThatFailsMarksNothing) {
    for (bool sends : {true, false}) {
        auto [tx, rx] = make_channel<Result<std::unique_ptr<Speller>>>();
        SpellService service = new_spell_service(MainSpellerLoading{.language = "de-DE", .name = "/d", .speller = std::move(rx)});
        service.check_word("Hauss");
        if (sends) tx.send(make_error("the spelling dictionary couldn't be read: /d/de_DE.dic: gone"));
        tx = {};
        EXPECT_TRUE(service.install_dictionaries());
        EXPECT_EQ(service.pending_count(), 0u);
        EXPECT_EQ(service.check_word("Hauss"), WordVerdict::Right);
        EXPECT_FALSE(service.spell_status().ready);
        EXPECT_FALSE(service.spell_status().message.empty());
    }
}

TEST(SpellService, VerdictsAreForgottenAboveTheirCap) {
    SpellService service = new_spell_service(ready({}));
    std::size_t n = 0;
    while (n <= kMaxVerdicts) {
        for (std::size_t i = 0; i < kSpellBatchWords; ++i) service.check_word("w" + std::to_string(n++));
        service.install_dictionaries();
    }
    ASSERT_EQ(service.check_word("w0"), WordVerdict::Wrong);
    service.check_word("fresh");
    service.install_dictionaries();  // over the cap: emptied before this batch
    EXPECT_EQ(service.check_word("fresh"), WordVerdict::Wrong);
    EXPECT_EQ(service.check_word("w0"), WordVerdict::NotYetKnown);
}

TEST(Suggestions, NearMisses) {
    struct Case {
        const char* word;
        const char* candidate;
        bool near;
    } cases[] = {
        {"colur", "colour", true},
        {"colour", "Colour", false},      // the same once lower-cased
        {"colr", "colourful", false},     // lengths differ by 5
        {"form", "from", true},           // one swap
        {"abcde", "abxye", false},        // 5 characters: distance 2 is too far
        {"abcdef", "abxyef", true},       // 6 characters: distance 2 is allowed
        {"abcdef", "abxyzf", false},
        {"abc", "abcdef", false},         // lengths differ by 3
        {"ÄPFEL", "äpfl", true},          // full lower-casing, counted in characters
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_near_miss(c.word, c.candidate), c.near) << c.word << " / " << c.candidate;
    }
    EXPECT_EQ(osa_distance(U"ca", U"abc"), 3u);  // no edit of a swapped pair
}

TEST(Suggestions, DuplicatesOrderAndLimit) {
    using V = std::vector<std::string>;
    EXPECT_EQ(tidy_suggestions("wellknown", {"well known", "well-known", "welkin"}), (V{"welkin", "well known"}));
    EXPECT_EQ(tidy_suggestions("well known", {"well-known", "well known", "wellknown"}), (V{"well-known", "wellknown"}));
    EXPECT_EQ(tidy_suggestions("teh", {"teh", "the", "tea", "the"}), (V{"the", "tea"}));
    EXPECT_EQ(tidy_suggestions("x", {"a", "b", "c", "d", "e", "f", "g", "h", "i"}), (V{"a", "b", "c", "d", "e", "f", "g"}));
}

TEST(Suggestions, CombineMainPluginsAndNearPluginWords) {
    ManualLoaders loaders;
    SpellService service = new_spell_service(ready({}, {"well-known", "cooler"}), loaders.start());
    service.set_plugin_spelling("p", {"color", "Colr", "colourful"}, {"/d/x.aff"});
    loaders.senders[0].send(batch_of({}, {}, {"well known", "colder"}));
    service.install_dictionaries();
    EXPECT_EQ(service.spelling_suggestions("colr"),
              (std::vector<std::string>{"cooler", "colder", "color", "well-known"}));
}

}  // namespace
}  // namespace tavrik
