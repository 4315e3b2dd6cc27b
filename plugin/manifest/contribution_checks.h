#pragma once
// The checks of a manifest's contributions besides its script: languages, math macros,
// spelling, icons, accounts, previews, stamps, file openers and sounds. Each appends its
// problems to the manifest check's list and never stops the others. Repeats are found
// through sets, so long lists check in linear time.

#include <string>
#include <vector>

#include "plugin/manifest/permission.h"
#include "plugin/manifest_reader/raw_manifest.h"
#include "plugin/reach/reach_rules.h"

namespace tavrik {

using Problems = std::vector<std::string>;

// What the manifest check settled before the contribution checks run.
struct CheckFacts {
    bool has_main = false;
    const PermissionSet* permissions = nullptr;
    const std::vector<SitePattern>* sites = nullptr;
    const ReachRules* rules = nullptr;
};

// "{subject}, and it has none (main)".
std::string script_needed(std::string_view subject);

Problems check_languages(const std::vector<LanguageSpec>& languages);
Problems check_math(const MathSpec& math);
std::optional<std::string> check_math_macro(std::string_view name, std::string_view body);
Problems check_spelling(const SpellingSpec& spelling);
void check_icons(const std::vector<IconSpec>& icons, const CheckFacts& facts, Problems& out);
void check_accounts(const std::vector<AccountSpec>& accounts, const CheckFacts& facts, Problems& out);
void check_previews(const std::vector<PreviewSpec>& previews, const CheckFacts& facts, Problems& out);
void check_stamps(const std::vector<StampSpec>& stamps, Problems& out);
void check_opens(const std::vector<OpensSpec>& opens, Problems& out);
void check_sounds(const std::vector<SoundSpec>& sounds, const CheckFacts& facts, Problems& out);

}  // namespace tavrik
