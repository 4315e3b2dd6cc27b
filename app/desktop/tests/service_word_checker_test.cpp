#include "app/desktop/service_word_checker.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tavrik {
namespace {

struct KnownSetSpeller : Speller {
    std::set<std::string> known{"the"};
    std::string language() const override { return "en-US"; }
    std::string name() const override { return "test"; }
    std::vector<bool> check_words(const std::vector<std::string>& words) override {
        std::vector<bool> out;
        for (const auto& w : words) out.push_back(known.count(w) > 0);
        return out;
    }
    std::vector<std::string> suggest(const std::string&) override { return {}; }
    bool add_word(const std::string&) override { return false; }
};

TEST(ServiceWordChecker, AnswersFollowTheServiceAcrossAFrame) {
    SpellService service = new_spell_service(MainSpellerReady{std::make_unique<KnownSetSpeller>()});
    ServiceWordChecker checker(service);
    EXPECT_EQ(checker.check_word("the"), SpellAnswer::NotReady);
    EXPECT_EQ(checker.check_word("teh"), SpellAnswer::NotReady);
    const auto before = checker.generation();
    ASSERT_TRUE(service.install_dictionaries());
    EXPECT_NE(checker.generation(), before);  // the pass drops what it remembered
    EXPECT_EQ(checker.check_word("the"), SpellAnswer::Correct);
    EXPECT_EQ(checker.check_word("teh"), SpellAnswer::Misspelt);
    service.ignore_word("teh");
    EXPECT_EQ(checker.check_word("teh"), SpellAnswer::Correct);
}

TEST(ServiceWordChecker, FailedServiceMarksNothing) {
    SpellService service = new_spell_service(MainSpellerFailed{"no dictionary"});
    ServiceWordChecker checker(service);
    EXPECT_EQ(checker.check_word("zzqx"), SpellAnswer::Correct);
}

}  // namespace
}  // namespace tavrik
