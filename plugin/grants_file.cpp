#include "plugin/grants_file.h"

#include <memory>

#include "plugin/toml/parser.h"
#include "plugin/toml/record_reader.h"
#include "plugin/toml/writer.h"

namespace tavrik {

using namespace toml;

namespace {

ReadResult<std::set<std::string>> read_text_set(const Node& node) {
    auto list = read_text_list(node);
    if (!list) return std::move(list).error();
    return std::set<std::string>(list->begin(), list->end());
}

ReadResult<std::map<std::string, std::set<std::string>>> read_heard(const Node& node) {
    return read_map<std::set<std::string>>(node, read_text_set);
}

const RecordSpec<Grant>& grant_spec() {
    static const RecordSpec<Grant> spec{"Grant",
                                        {
                                            field("version", &Grant::version, toml::read_text, Presence::Required),
                                            field("enabled", &Grant::enabled, read_bool, Presence::Required),
                                            field("permissions", &Grant::permissions, read_text_set),
                                            field("hosts", &Grant::hosts, read_text_list),
                                            field("sockets", &Grant::sockets, read_text_list),
                                            field("heard", &Grant::heard, read_heard),
                                        },
                                        true};
    return spec;
}

const RecordSpec<Mark>& mark_spec() {
    static const RecordSpec<Mark> spec{"Mark",
                                       {
                                           field("changes", &Mark::changes, read_i64_count, Presence::Required),
                                           field("head", &Mark::head, toml::read_text, Presence::Required),
                                       },
                                       true};
    return spec;
}

const RecordSpec<Trust>& trust_spec() {
    static const RecordSpec<Trust> spec{"Trust",
                                        {
                                            field("keys", &Trust::keys, read_text_list, Presence::Required),
                                            field("log", &Trust::log, record_reader(mark_spec)),
                                        },
                                        true};
    return spec;
}

// The first form that fits wins; what fits none names no inner fault.
ReadResult<Pinned> read_pinned(const Node& node) {
    if (node.kind == NodeKind::String) return Pinned(OneKey{node.text});
    if (auto keys = read_text_list(node)) return Pinned(KeyList{std::move(keys).value()});
    if (auto trust = read_record(node, trust_spec())) return Pinned(std::move(trust).value());
    return read_error("data did not match any variant of untagged enum Pinned", node);
}

ReadResult<std::map<std::string, Grant>> read_plugins(const Node& node) {
    return read_map<Grant>(node, record_reader(grant_spec));
}

ReadResult<std::map<std::string, Pinned>> read_signers(const Node& node) {
    return read_map<Pinned>(node, read_pinned);
}

const RecordSpec<Grants>& grants_spec() {
    static const RecordSpec<Grants> spec{"Grants",
                                         {
                                             field("plugins", &Grants::plugins, read_plugins),
                                             field("signers", &Grants::signers, read_signers),
                                         },
                                         true};
    return spec;
}

using Path = std::vector<std::string>;

}  // namespace

ReadResult<Grants> parse_grants(std::string_view text) {
    auto attach = [&](ManifestReadError e) {
        e.text = std::make_shared<const std::string>(text);
        return e;
    };
    auto doc = parse_toml(text, ParseLimits{.max_bytes = kMaxGrantsBytes});
    if (!doc) return attach(std::move(doc).error());
    auto grants = read_record(doc.value(), grants_spec());
    if (!grants) return attach(std::move(grants).error());
    return std::move(grants).value();
}

Result<std::string> grants_text(const Grants& grants) {
    DocumentWriter w;
    w.raw(kGrantsComment);
    w.raw("\n\n");

    // Every grant has lines of its own, so `plugins` has a header only when empty.
    if (grants.plugins.empty()) w.table(Path{"plugins"});
    for (const auto& [id, grant] : grants.plugins) {
        w.table(Path{"plugins", id});
        w.entry("version", string_text(grant.version));
        w.entry("enabled", bool_text(grant.enabled));
        w.entry("permissions", string_array_text(grant.permissions));
        w.entry("hosts", string_array_text(grant.hosts));
        w.entry("sockets", string_array_text(grant.sockets));
        w.table(Path{"plugins", id, "heard"});
        for (const auto& [heard_id, names] : grant.heard) w.entry(heard_id, string_array_text(names));
    }

    // One key and key lists are lines of `signers` itself; a Trust is a table of its own.
    bool has_lines = false;
    for (const auto& [id, pinned] : grants.signers)
        if (!std::holds_alternative<Trust>(pinned)) has_lines = true;
    if (grants.signers.empty() || has_lines) w.table(Path{"signers"});
    for (const auto& [id, pinned] : grants.signers) {
        if (const auto* one = std::get_if<OneKey>(&pinned)) w.entry(id, string_text(one->key));
        if (const auto* list = std::get_if<KeyList>(&pinned)) w.entry(id, string_array_text(list->keys));
    }
    for (const auto& [id, pinned] : grants.signers) {
        const auto* trust = std::get_if<Trust>(&pinned);
        if (!trust) continue;
        w.table(Path{"signers", id});
        w.entry("keys", string_array_text(trust->keys));
        if (trust->log) {
            w.table(Path{"signers", id, "log"});
            w.entry("changes", count_text(trust->log->changes));
            w.entry("head", string_text(trust->log->head));
        }
    }
    Result<std::string> text = std::move(w).finish();
    // Never a file its own reader would refuse: the change is refused instead, and the file
    // on disk stays as it was. A removal only shrinks it, so it always passes.
    if (text && text->size() > kMaxGrantsBytes)
        return make_error("the grants file would be over the " + std::to_string(kMaxGrantsBytes / (1024 * 1024)) +
                          " MiB tavrik reads, with " + std::to_string(grants.plugins.size()) +
                          " plugins approved: remove some first");
    return text;
}

}  // namespace tavrik
