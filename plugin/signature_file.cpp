#include "plugin/signature_file.h"

#include "plugin/package_list.h"
#include "plugin/toml/parser.h"
#include "plugin/toml/record_reader.h"
#include "plugin/toml/writer.h"
#include "shared/utf8.h"

namespace tavrik {

using namespace toml;

namespace {

constexpr std::string_view kOlderPrefix = "ed25519 ";

const RecordSpec<SignatureEntry>& entry_spec() {
    static const RecordSpec<SignatureEntry> spec{"SignatureEntry",
                                                 {
                                                     field("role", &SignatureEntry::role, toml::read_text, Presence::Required),
                                                     field("key", &SignatureEntry::key, toml::read_text, Presence::Required),
                                                     field("sig", &SignatureEntry::sig, toml::read_text, Presence::Required),
                                                 },
                                                 true};
    return spec;
}

const RecordSpec<Signatures>& signatures_spec() {
    static const RecordSpec<Signatures> spec{"Signatures",
                                             {
                                                 field("format", &Signatures::format, toml::read_text, Presence::Required),
                                                 field("signature", &Signatures::signature, record_list_reader(entry_spec)),
                                             },
                                             true};
    return spec;
}

}  // namespace

Result<SignatureFile> read_signature_file(std::string_view bytes) {
    if (!is_utf8(bytes)) return make_error(std::string(kSignatureNotText));
    if (bytes.starts_with(kOlderPrefix)) {
        // Cut into lines as PACKAGE is; anything after the second line is ignored.
        std::vector<std::string_view> lines = package_lines(bytes.substr(kOlderPrefix.size()));
        if (lines.size() < 2) return make_error(std::string(kSignatureMissing));
        return SignatureFile(OlderSignature{std::string(lines[0]), std::string(lines[1])});
    }
    auto doc = parse_toml(bytes);
    if (!doc) return make_error(std::string(kSignatureUnknownKind));
    auto record = read_record(doc.value(), signatures_spec());
    if (!record) return make_error(std::string(kSignatureUnknownKind));
    if (record->format != kSignatureFormat) return make_error(std::string(kSignatureOtherFormat));
    return SignatureFile(std::move(record).value());
}

Result<std::string> signatures_text(const Signatures& signatures) {
    DocumentWriter w;
    w.entry("format", string_text(signatures.format));
    if (signatures.signature.empty()) w.entry("signature", std::string("[]"));
    const std::vector<std::string> path{"signature"};
    for (const SignatureEntry& entry : signatures.signature) {
        w.array_table(path);
        w.entry("role", string_text(entry.role));
        w.entry("key", string_text(entry.key));
        w.entry("sig", string_text(entry.sig));
    }
    return std::move(w).finish();
}

}  // namespace tavrik
