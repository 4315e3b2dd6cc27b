#include "plugin/signers_file.h"

#include <array>
#include <memory>

#include "core/vault/text_file.h"
#include "plugin/toml/parser.h"
#include "plugin/toml/record_reader.h"
#include "plugin/toml/writer.h"

namespace tavrik {

using namespace toml;

namespace {

constexpr std::array<std::string_view, 2> kKindNames{"add", "remove"};

ReadResult<Kind> read_kind(const Node& node) {
    auto i = read_variant(node, kKindNames);
    if (!i) return std::move(i).error();
    return static_cast<Kind>(i.value());
}

// Unknown keys in a change are refused; a missing `prev` is empty.
const RecordSpec<Change>& change_spec() {
    static const RecordSpec<Change> spec{"Change",
                                         {
                                             field("seq", &Change::seq, read_i64_count, Presence::Required),
                                             field("change", &Change::change, read_kind, Presence::Required),
                                             field("key", &Change::key, toml::read_text, Presence::Required),
                                             field("by", &Change::by, toml::read_text, Presence::Required),
                                             field("prev", &Change::prev, toml::read_text),
                                             field("sig", &Change::sig, toml::read_text, Presence::Required),
                                         }};
    return spec;
}

const RecordSpec<SignersLog>& log_spec() {
    static const RecordSpec<SignersLog> spec{"SignersLog",
                                             {field("change", &SignersLog::changes, record_list_reader(change_spec))},
                                             true};
    return spec;
}

std::string with_file_name(std::string_view message) { return std::string(kSignersFileName) + ": " + std::string(message); }

}  // namespace

std::string_view kind_name(Kind kind) { return kKindNames[static_cast<std::size_t>(kind)]; }

Result<SignersLog> parse_signers_log(std::string_view text) {
    auto fail = [&](ManifestReadError e) {
        e.text = std::make_shared<const std::string>(text);
        return make_error(with_file_name(e.render()));
    };
    auto doc = parse_toml(text);
    if (!doc) return fail(std::move(doc).error());
    auto log = read_record(doc.value(), log_spec());
    if (!log) return fail(std::move(log).error());
    return std::move(log).value();
}

Result<std::optional<SignersLog>> read_signers_file(const std::filesystem::path& plugin_folder) {
    auto text = read_text_file(plugin_folder / kSignersFileName);
    if (!text) {
        if (text.kind() == FsErrorKind::not_found) return std::optional<SignersLog>{};
        return make_error(with_file_name(text.error()));
    }
    auto log = parse_signers_log(*text);
    if (!log) return std::move(log).take_error();
    return std::optional<SignersLog>(std::move(log).value());
}

Result<std::string> signers_text(const SignersLog& log) {
    DocumentWriter w;
    w.raw(kSignersHeader);
    if (log.changes.empty()) w.entry("change", std::string("[]"));
    const std::vector<std::string> path{"change"};
    for (const Change& c : log.changes) {
        w.array_table(path);
        w.entry("seq", count_text(c.seq));
        w.entry("change", string_text(kind_name(c.change)));
        w.entry("key", string_text(c.key));
        w.entry("by", string_text(c.by));
        w.entry("prev", string_text(c.prev));
        w.entry("sig", string_text(c.sig));
    }
    return std::move(w).finish();
}

}  // namespace tavrik
