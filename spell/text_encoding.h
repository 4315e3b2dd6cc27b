#pragma once
// Character encodings of the WHATWG Encoding Standard, for reading dictionary files: its
// label table, and decoders that never fail (a malformed sequence becomes U+FFFD). UTF-8 and
// UTF-16 are decoded here; legacy encodings through ICU's converters, behind this header.
// Encodings are named by the standard's names in lower case ("windows-1252", "utf-16le").

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tavrik {

struct EncodingLabel {
    std::string_view label;     // lower case
    std::string_view encoding;  // the standard's name, lower case
};

// The standard's whole label table, sorted by label.
std::span<const EncodingLabel> encoding_labels();

// The encoding a label names: surrounding ASCII white space is ignored and ASCII letters
// compare without case; nothing for a label the standard does not know.
std::optional<std::string_view> encoding_for_label(std::string_view label);

// Decodes `bytes` in `encoding` (a name given by `encoding_for_label`) to UTF-8, with no
// byte-order-mark handling. An unknown name decodes as UTF-8.
std::string decode_bytes(std::string_view bytes, std::string_view encoding);

// A byte-order mark at the start decides and is dropped (EF BB BF UTF-8, FF FE UTF-16LE,
// FE FF UTF-16BE); otherwise `encoding` decides.
std::string decode_with_bom(std::string_view bytes, std::string_view encoding);

}  // namespace tavrik
