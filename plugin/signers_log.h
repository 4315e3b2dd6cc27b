#pragma once
// The signers log as a chain: each change names the digest of the one before and is signed
// by a key, over a statement that names the plugin. Checking a log, working out who its
// signers are, judging it against what an installed version pinned, and changing it.
// Keys are lower-case hex texts compared byte for byte.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "plugin/grants_file.h"
#include "plugin/signers_file.h"
#include "shared/result.h"

namespace tavrik {

class SigningKey;  // plugin/keys/signing_key.h

// A log holds at most this many changes and names at most this many signers at once, so what
// an install pins for a plugin stays small however many plugins are installed.
inline constexpr std::size_t kMaxSignerChanges = 256;
inline constexpr std::size_t kMaxSigners = 32;

// The five lines a change's signature covers.
std::string change_statement(const Change& change, std::string_view plugin_id);

// SHA-256 of the statement in hex: the next change's `prev`, a Mark's `head`.
std::string change_digest(const Change& change, std::string_view plugin_id);

// Appends a change signed by the key, numbered and linked after the last one.
void sign_change(SignersLog& log, std::string_view plugin_id, Kind kind, std::string_view key, const SigningKey& signing_key);

// Numbering, links, keys and signatures, that the first change adds its own signer, and the
// caps on changes and signers.
Result<void> check_signers_log(const SignersLog& log, std::string_view plugin_id);

// Changes signed by a key on the list add or remove keys; others have no effect.
std::vector<std::string> replay_changes(std::span<const Change> changes, std::vector<std::string> signers);

// "its signers.toml names more than 32 signers".
std::string too_many_signers_text();

// The signers after the whole log; none for an empty one.
std::vector<std::string> current_signers(const SignersLog& log);

// The signers that follow from the pinned trust: only changes after its mark count.
Result<std::vector<std::string>> signers_since_mark(const SignersLog& log, std::string_view plugin_id, const Trust& trust);

// Adds or removes one signer when the signing key may. An empty log first gets its
// author's own key, which stays in memory even when the change is then refused.
Result<void> change_signers(SignersLog& log, std::string_view plugin_id, Kind kind, std::string_view key,
                            const SigningKey& signing_key);

}  // namespace tavrik
