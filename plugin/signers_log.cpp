#include "plugin/signers_log.h"

#include <algorithm>

#include "plugin/keys/signing_key.h"
#include "plugin/package_signatures.h"
#include "shared/hex.h"

namespace tavrik {

namespace {

std::string label(std::size_t position) {
    std::string out(kSignersFileName);
    out += ", change ";
    out += std::to_string(position);
    return out;
}

bool holds(const std::vector<std::string>& list, std::string_view key) {
    return std::find(list.begin(), list.end(), key) != list.end();
}

}  // namespace

std::string change_statement(const Change& change, std::string_view plugin_id) {
    return "tavrik signers 1\nplugin " + std::string(plugin_id) + "\nseq " + std::to_string(change.seq) + "\n" +
           std::string(kind_name(change.change)) + " " + change.key + "\nprev " + change.prev + "\n";
}

std::string change_digest(const Change& change, std::string_view plugin_id) {
    return sha256_hex(change_statement(change, plugin_id));
}

void sign_change(SignersLog& log, std::string_view plugin_id, Kind kind, std::string_view key, const SigningKey& signing_key) {
    Change c;
    c.seq = log.changes.size() + 1;
    c.prev = log.changes.empty() ? std::string() : change_digest(log.changes.back(), plugin_id);
    c.by = signing_key.public_hex();
    c.key = std::string(key);
    c.change = kind;
    auto signature = signing_key.sign(change_statement(c, plugin_id));
    c.sig = hex_encode(std::span<const std::uint8_t>(signature));
    log.changes.push_back(std::move(c));
}

std::string too_many_signers_text() {
    return "its " + std::string(kSignersFileName) + " names more than " + std::to_string(kMaxSigners) + " signers";
}

Result<void> check_signers_log(const SignersLog& log, std::string_view plugin_id) {
    if (log.changes.size() > kMaxSignerChanges)
        return make_error("its " + std::string(kSignersFileName) + " has more than " + std::to_string(kMaxSignerChanges) +
                          " changes");
    std::string held;
    for (std::size_t i = 0; i < log.changes.size(); ++i) {
        const Change& c = log.changes[i];
        const std::size_t n = i + 1;
        if (c.seq != n) return make_error(label(n) + ": it's numbered " + std::to_string(c.seq));
        if (c.prev != held) return make_error(label(n) + ": it doesn't follow the change before it");
        if (auto key = parse_signer_key(c.key); !key) return make_error(label(n) + ": " + key.error());
        if (!verify_signature(c.by, change_statement(c, plugin_id), c.sig))
            return make_error(label(n) + ": its signature doesn't match it (changed, or made for another plugin)");
        if (n == 1 && (c.change != Kind::Add || c.key != c.by))
            return make_error(label(n) + ": the first change adds the key that signs it");
        held = change_digest(c, plugin_id);
    }
    if (current_signers(log).size() > kMaxSigners) return make_error(too_many_signers_text());
    return {};
}

std::vector<std::string> replay_changes(std::span<const Change> changes, std::vector<std::string> signers) {
    for (const Change& c : changes) {
        if (!holds(signers, c.by)) continue;
        if (c.change == Kind::Add) {
            if (!holds(signers, c.key)) signers.push_back(c.key);
        } else {
            std::erase(signers, c.key);
        }
    }
    return signers;
}

std::vector<std::string> current_signers(const SignersLog& log) {
    if (log.changes.empty()) return {};
    return replay_changes(log.changes, {log.changes.front().by});
}

Result<std::vector<std::string>> signers_since_mark(const SignersLog& log, std::string_view plugin_id, const Trust& trust) {
    std::span<const Change> changes(log.changes);
    if (trust.log && trust.log->changes != 0) {
        const std::uint64_t marked = trust.log->changes;
        if (log.changes.size() < marked || change_digest(log.changes[marked - 1], plugin_id) != trust.log->head)
            return make_error("its " + std::string(kSignersFileName) +
                              " doesn't carry on from the one the version you have came with: changes were cut from it, "
                              "or it was written again");
        changes = changes.subspan(marked);
    }
    return replay_changes(changes, trust.keys);
}

Result<void> change_signers(SignersLog& log, std::string_view plugin_id, Kind kind, std::string_view key,
                            const SigningKey& signing_key) {
    if (auto valid = parse_signer_key(key); !valid) return valid;
    const std::string own = signing_key.public_hex();
    if (log.changes.empty()) sign_change(log, plugin_id, Kind::Add, own, signing_key);
    std::vector<std::string> signers = current_signers(log);
    if (!holds(signers, own)) return make_error("your key isn't one of its signers now, so it can't change who they are");
    if (holds(signers, key)) {
        if (kind == Kind::Add) return make_error("that key is one of its signers already");
        if (signers.size() == 1) return make_error("that's its only signer: add another first, or no one could sign its updates");
    } else if (kind == Kind::Remove) {
        return make_error("that key isn't one of its signers");
    } else if (signers.size() >= kMaxSigners) {
        return make_error("it has " + std::to_string(kMaxSigners) + " signers, the most it may have: remove one first");
    }
    if (log.changes.size() >= kMaxSignerChanges)
        return make_error("its " + std::string(kSignersFileName) + " has " + std::to_string(kMaxSignerChanges) +
                          " changes, the most it may have");
    sign_change(log, plugin_id, kind, key, signing_key);
    return {};
}

}  // namespace tavrik
