// The spelling service following the settings frame by frame, and the personal dictionary.

#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "app/process/record/app.h"
#include "app/area/editors/spell_follower.h"
#include "app/tests/app_test_util.h"
#include "editor/spelling/word_checker.h"
#include "spell/spell_service.h"

namespace tavrik {
namespace {

using testing_app::TempHomes;

struct LanguageSpeller : Speller {
    std::string language_;
    explicit LanguageSpeller(std::string language) : language_(std::move(language)) {}
    std::string language() const override { return language_; }
    std::string name() const override { return "test"; }
    std::vector<bool> check_words(const std::vector<std::string>& words) override {
        std::vector<bool> out;
        for (const auto& w : words) out.push_back(w == "the");
        return out;
    }
    std::vector<std::string> suggest(const std::string&) override { return {}; }
    bool add_word(const std::string&) override { return false; }
};

struct SpellFixture : ::testing::Test {
    TempHomes homes;
    App app;
    std::vector<std::string> made;  // the language settings services were made for

    void SetUp() override {
        app.config_home = homes.config / "tavrik";
        std::filesystem::create_directories(*app.config_home);
        app.spell_maker = [this](const std::string& languages) {
            made.push_back(languages);
            return new_spell_service(MainSpellerReady{std::make_unique<LanguageSpeller>(languages)});
        };
    }
    SpellAnswer ask(std::string_view word) {
        WordChecker* checker = spell_checker_for_editors(app);
        return checker ? checker->check_word(word) : SpellAnswer::NotReady;
    }
};

TEST_F(SpellFixture, MadeOnceWhileTheSettingsStayAndRebuiltWhenTheLanguagesChange) {
    app.settings.spell_language = "en-US";
    follow_spelling(app, 1.0);
    ASSERT_NE(spell_checker_for_editors(app), nullptr);
    follow_spelling(app, 1.0);
    EXPECT_EQ(made, (std::vector<std::string>{"en-US"}));

    // Off and on again with the same languages keeps the service; the editors get nothing
    // while it is off.
    const SpellService* first = app.speller.get();
    app.settings.spell_check = false;
    follow_spelling(app, 1.0);
    EXPECT_EQ(spell_checker_for_editors(app), nullptr);
    EXPECT_EQ(app.speller.get(), first);
    app.settings.spell_check = true;
    follow_spelling(app, 1.0);
    EXPECT_EQ(app.speller.get(), first);
    EXPECT_EQ(made.size(), 1u);

    // A new language list is served in the same frame.
    app.settings.spell_language = "de-DE";
    follow_spelling(app, 1.0);
    EXPECT_EQ(made, (std::vector<std::string>{"en-US", "de-DE"}));
    EXPECT_EQ(app.spell_languages, "de-DE");
    ASSERT_NE(spell_checker_for_editors(app), nullptr);
}

TEST_F(SpellFixture, LanguagesChangedWhileOffDropTheServiceAndMakeNone) {
    follow_spelling(app, 1.0);
    app.settings.spell_check = false;
    app.settings.spell_language = "fr-FR";
    follow_spelling(app, 1.0);
    EXPECT_EQ(app.speller, nullptr);
    EXPECT_EQ(made.size(), 1u);
}

TEST_F(SpellFixture, NoServiceInAPreview) {
    app.preview_mode = true;
    follow_spelling(app, 1.0);
    EXPECT_EQ(app.speller, nullptr);
    EXPECT_TRUE(made.empty());
}

TEST_F(SpellFixture, WordsAreAnsweredAfterTheNextFrameAndPersonalWordsAreRight) {
    std::ofstream(*app.config_home / "words.txt") << "tavrik\r\n\n  Zettel \n";
    follow_spelling(app, 1.0);
    EXPECT_EQ(ask("teh"), SpellAnswer::NotReady);
    EXPECT_EQ(ask("the"), SpellAnswer::NotReady);
    EXPECT_TRUE(follow_spelling(app, 1.0));  // the queued words were checked: a new frame
    EXPECT_EQ(ask("the"), SpellAnswer::Correct);
    EXPECT_EQ(ask("teh"), SpellAnswer::Misspelt);
    EXPECT_EQ(ask("tavrik"), SpellAnswer::Correct);
    EXPECT_EQ(ask("Zettel"), SpellAnswer::Correct);
    EXPECT_FALSE(follow_spelling(app, 1.0));
}

TEST_F(SpellFixture, TheProgramsOwnNameIsAWordWithNoPersonalDictionary) {
    follow_spelling(app, 1.0);
    follow_spelling(app, 1.0);
    EXPECT_EQ(ask("tavrik"), SpellAnswer::Correct);
    EXPECT_EQ(ask("Tavrik"), SpellAnswer::Correct);
    EXPECT_FALSE(std::filesystem::exists(*app.config_home / "words.txt"));
}

TEST_F(SpellFixture, ASpellerThatCantCheckSaysWhyOncePerService) {
    app.spell_maker = [this](const std::string& languages) {
        made.push_back(languages);
        return new_spell_service(MainSpellerFailed{"no dictionary for " + languages});
    };
    app.settings.spell_language = "de-DE";
    follow_spelling(app, 1.0);
    EXPECT_EQ(shown_status(app.status, 1.0), "Spelling isn't checked: no dictionary for de-DE");
    app.status = {};
    follow_spelling(app, 2.0);
    EXPECT_FALSE(shown_status(app.status, 2.0)) << "told once";
    app.settings.spell_language = "fr-FR";
    follow_spelling(app, 3.0);
    EXPECT_EQ(shown_status(app.status, 3.0), "Spelling isn't checked: no dictionary for fr-FR");
}

}  // namespace
}  // namespace tavrik
