#include "plugin/signers_log.h"

#include <functional>

#include <gtest/gtest.h>

#include "plugin/keys/signing_key.h"
#include "plugin/package/tests/package_test_util.h"
#include "plugin/package_signatures.h"

using namespace tavrik;

namespace {

const std::string kId = "alice.clock";

using testing_package::key_of;

const SigningKey kA = key_of(1), kB = key_of(2), kC = key_of(3);

// A adds itself, adds B, B adds C.
SignersLog three() {
    SignersLog log;
    sign_change(log, kId, Kind::Add, kA.public_hex(), kA);
    sign_change(log, kId, Kind::Add, kB.public_hex(), kA);
    sign_change(log, kId, Kind::Add, kC.public_hex(), kB);
    return log;
}

std::string error_of(const Result<void>& r) { return r ? "" : r.error(); }

}  // namespace

TEST(SignersLog, TheFirstChangeAndItsStatement) {
    SignersLog log;
    sign_change(log, kId, Kind::Add, kA.public_hex(), kA);
    ASSERT_EQ(log.changes.size(), 1u);
    EXPECT_EQ(change_statement(log.changes[0], kId),
              "tavrik signers 1\nplugin alice.clock\nseq 1\nadd " + kA.public_hex() + "\nprev \n");
    EXPECT_EQ(change_digest(log.changes[0], kId), sha256_hex(change_statement(log.changes[0], kId)));
    EXPECT_EQ(error_of(check_signers_log(log, kId)), "");
    EXPECT_EQ(current_signers(log), std::vector<std::string>{kA.public_hex()});
    EXPECT_TRUE(current_signers(SignersLog{}).empty());
    EXPECT_TRUE(check_signers_log(SignersLog{}, kId));
}

TEST(SignersLog, ChecksFindTheFirstChangeAtFault) {
    const std::string sig_message = "its signature doesn't match it (changed, or made for another plugin)";
    struct Case {
        std::string name;
        std::function<void(SignersLog&)> edit;
        std::string error;
    } cases[] = {
        {"numbered 1, 3", [](SignersLog& l) { l.changes[1].seq = 3; }, "signers.toml, change 2: it's numbered 3"},
        {"starting at 0", [](SignersLog& l) { l.changes[0].seq = 0; }, "signers.toml, change 1: it's numbered 0"},
        {"broken link", [](SignersLog& l) { l.changes[2].prev = l.changes[0].prev; },
         "signers.toml, change 3: it doesn't follow the change before it"},
        {"changed key", [](SignersLog& l) { l.changes[1].key = kC.public_hex(); }, "signers.toml, change 2: " + sig_message},
        {"changed kind", [](SignersLog& l) { l.changes[2].change = Kind::Remove; }, "signers.toml, change 3: " + sig_message},
        {"changed first key", [](SignersLog& l) { l.changes[0].key = kB.public_hex(); },
         "signers.toml, change 1: " + sig_message},
        {"key not hex", [](SignersLog& l) { l.changes[1].key = "zz"; }, "signers.toml, change 2: a key is 64 hex digits"},
        {"key not a point", [](SignersLog& l) { l.changes[1].key = "02" + std::string(62, '0'); },
         "signers.toml, change 2: that isn't a key"},
        {"by not a key", [](SignersLog& l) { l.changes[1].by = "x"; }, "signers.toml, change 2: " + sig_message},
        {"upper-case key", [](SignersLog& l) {
             for (char& c : l.changes[1].key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
         }, "signers.toml, change 2: " + sig_message},
    };
    for (const auto& c : cases) {
        SignersLog log = three();
        c.edit(log);
        EXPECT_EQ(error_of(check_signers_log(log, kId)), c.error) << c.name;
    }
    EXPECT_EQ(error_of(check_signers_log(three(), "other.plugin")), "signers.toml, change 1: " + sig_message);
}

TEST(SignersLog, TheFirstChangeAddsItsOwnSigner) {
    SignersLog other_key;
    sign_change(other_key, kId, Kind::Add, kB.public_hex(), kA);
    EXPECT_EQ(error_of(check_signers_log(other_key, kId)), "signers.toml, change 1: the first change adds the key that signs it");
    SignersLog removes;
    sign_change(removes, kId, Kind::Remove, kA.public_hex(), kA);
    EXPECT_EQ(error_of(check_signers_log(removes, kId)), "signers.toml, change 1: the first change adds the key that signs it");
    // A bad signature is reported first.
    other_key.changes[0].sig[0] = other_key.changes[0].sig[0] == '0' ? '1' : '0';
    EXPECT_EQ(error_of(check_signers_log(other_key, kId)),
              "signers.toml, change 1: its signature doesn't match it (changed, or made for another plugin)");
}

TEST(SignersLog, ReplayIgnoresChangesByKeysThatArentSigners) {
    SignersLog log = three();
    sign_change(log, kId, Kind::Remove, kA.public_hex(), kB);  // B removes A
    sign_change(log, kId, Kind::Add, kA.public_hex(), kA);     // A is no longer a signer: no effect
    sign_change(log, kId, Kind::Add, kA.public_hex(), kC);     // C adds A back, at the end
    EXPECT_TRUE(check_signers_log(log, kId));
    EXPECT_EQ(current_signers(log), (std::vector<std::string>{kB.public_hex(), kC.public_hex(), kA.public_hex()}));
}

TEST(SignersLog, JudgedAgainstAPinnedMark) {
    SignersLog log = three();
    const std::vector<std::string> pinned{kA.public_hex(), kB.public_hex()};
    Mark at_two{2, change_digest(log.changes[1], kId)};
    auto since = signers_since_mark(log, kId, Trust{pinned, at_two});
    ASSERT_TRUE(since.ok());
    EXPECT_EQ(*since, (std::vector<std::string>{kA.public_hex(), kB.public_hex(), kC.public_hex()}));

    Mark at_three{3, change_digest(log.changes[2], kId)};
    EXPECT_EQ(*signers_since_mark(log, kId, Trust{pinned, at_three}), pinned);

    const std::string cut =
        "its signers.toml doesn't carry on from the one the version you have came with: changes were cut from it, or it was "
        "written again";
    SignersLog shorter = log;
    shorter.changes.pop_back();
    EXPECT_EQ(signers_since_mark(shorter, kId, Trust{pinned, at_three}).error(), cut);
    EXPECT_EQ(signers_since_mark(log, "other.plugin", Trust{pinned, at_three}).error(), cut);
    SignersLog rewritten = log;
    rewritten.changes[2].key = kA.public_hex();
    EXPECT_EQ(signers_since_mark(rewritten, kId, Trust{pinned, at_three}).error(), cut);
    SignersLog resigned = log;
    resigned.changes[2].by = kA.public_hex();
    resigned.changes[2].sig = "00";
    EXPECT_TRUE(signers_since_mark(resigned, kId, Trust{pinned, at_three}).ok());

    // No mark, or a mark of 0 changes: the whole log over the pinned keys.
    for (const Trust& t : {Trust{{kB.public_hex()}, std::nullopt}, Trust{{kB.public_hex()}, Mark{0, "anything"}}})
        EXPECT_EQ(*signers_since_mark(log, kId, t), (std::vector<std::string>{kB.public_hex(), kC.public_hex()}));
}

TEST(SignersLog, ChangingSigners) {
    SignersLog log;
    ASSERT_TRUE(change_signers(log, kId, Kind::Add, kB.public_hex(), kA));
    ASSERT_EQ(log.changes.size(), 2u);
    EXPECT_EQ(log.changes[0].key, kA.public_hex());
    EXPECT_EQ(log.changes[0].prev, "");
    EXPECT_EQ(log.changes[1].seq, 2u);
    EXPECT_EQ(log.changes[1].prev, change_digest(log.changes[0], kId));
    EXPECT_TRUE(check_signers_log(log, kId));

    struct Case {
        Kind kind;
        std::string key;
        const SigningKey* by;
        std::string error;
    } refusals[] = {
        {Kind::Add, kB.public_hex(), &kA, "that key is one of its signers already"},
        {Kind::Remove, kC.public_hex(), &kA, "that key isn't one of its signers"},
        {Kind::Add, kC.public_hex(), &kC, "your key isn't one of its signers now, so it can't change who they are"},
        {Kind::Add, "not a key", &kA, "a key is 64 hex digits"},
    };
    for (const auto& c : refusals) {
        SignersLog copy = log;
        EXPECT_EQ(error_of(change_signers(copy, kId, c.kind, c.key, *c.by)), c.error);
        EXPECT_EQ(copy, log);
    }
    // The signing key removes itself while B remains; then it can't change the log.
    ASSERT_TRUE(change_signers(log, kId, Kind::Remove, kA.public_hex(), kA));
    EXPECT_EQ(current_signers(log), std::vector<std::string>{kB.public_hex()});
    EXPECT_EQ(error_of(change_signers(log, kId, Kind::Add, kC.public_hex(), kA)),
              "your key isn't one of its signers now, so it can't change who they are");
    EXPECT_EQ(error_of(change_signers(log, kId, Kind::Remove, kB.public_hex(), kB)),
              "that's its only signer: add another first, or no one could sign its updates");

    // On an empty log a removal fails, leaving the author's first change in memory.
    SignersLog empty;
    EXPECT_EQ(error_of(change_signers(empty, kId, Kind::Remove, kA.public_hex(), kA)),
              "that's its only signer: add another first, or no one could sign its updates");
    EXPECT_EQ(empty.changes.size(), 1u);
}

// A log may hold kMaxSignerChanges changes and name kMaxSigners signers; one more of either is
// refused, by the check a package goes through and by a change made here.
TEST(SignersLog, CapsOnChangesAndSigners) {
    SignersLog most;
    sign_change(most, kId, Kind::Add, kA.public_hex(), kA);
    for (std::size_t i = 1; i < kMaxSigners; ++i) sign_change(most, kId, Kind::Add, key_of(100 + i).public_hex(), kA);
    EXPECT_EQ(current_signers(most).size(), kMaxSigners);
    EXPECT_EQ(error_of(check_signers_log(most, kId)), "");

    SignersLog one_signer_too_many = most;
    sign_change(one_signer_too_many, kId, Kind::Add, key_of(99).public_hex(), kA);
    EXPECT_NE(error_of(check_signers_log(one_signer_too_many, kId)).find(too_many_signers_text()), std::string::npos);
    SignersLog changed = most;
    EXPECT_NE(error_of(change_signers(changed, kId, Kind::Add, key_of(99).public_hex(), kA)), "");
    EXPECT_EQ(changed.changes.size(), most.changes.size());

    // Adding and removing one key over and over keeps the signers few but the log long.
    SignersLog churn;
    sign_change(churn, kId, Kind::Add, kA.public_hex(), kA);
    while (churn.changes.size() < kMaxSignerChanges)
        sign_change(churn, kId, churn.changes.size() % 2 ? Kind::Add : Kind::Remove, kB.public_hex(), kA);
    EXPECT_EQ(error_of(check_signers_log(churn, kId)), "");
    sign_change(churn, kId, churn.changes.size() % 2 ? Kind::Add : Kind::Remove, kB.public_hex(), kA);
    EXPECT_NE(error_of(check_signers_log(churn, kId)).find("more than " + std::to_string(kMaxSignerChanges)),
              std::string::npos);
}
