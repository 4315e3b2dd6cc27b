#include "spell/text_encoding.h"

#include "shared/utf8.h"
#include "spell/ascii_text.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <utility>

namespace tavrik {

namespace {

// The Encoding Standard's labels, sorted by label for a binary search.
constexpr std::array kLabels = std::to_array<EncodingLabel>({
    {"866", "ibm866"},
    {"ansi_x3.4-1968", "windows-1252"},
    {"arabic", "iso-8859-6"},
    {"ascii", "windows-1252"},
    {"asmo-708", "iso-8859-6"},
    {"big5", "big5"},
    {"big5-hkscs", "big5"},
    {"chinese", "gbk"},
    {"cn-big5", "big5"},
    {"cp1250", "windows-1250"},
    {"cp1251", "windows-1251"},
    {"cp1252", "windows-1252"},
    {"cp1253", "windows-1253"},
    {"cp1254", "windows-1254"},
    {"cp1255", "windows-1255"},
    {"cp1256", "windows-1256"},
    {"cp1257", "windows-1257"},
    {"cp1258", "windows-1258"},
    {"cp819", "windows-1252"},
    {"cp866", "ibm866"},
    {"csbig5", "big5"},
    {"cseuckr", "euc-kr"},
    {"cseucpkdfmtjapanese", "euc-jp"},
    {"csgb2312", "gbk"},
    {"csibm866", "ibm866"},
    {"csiso2022jp", "iso-2022-jp"},
    {"csiso2022kr", "replacement"},
    {"csiso58gb231280", "gbk"},
    {"csiso88596e", "iso-8859-6"},
    {"csiso88596i", "iso-8859-6"},
    {"csiso88598e", "iso-8859-8"},
    {"csiso88598i", "iso-8859-8-i"},
    {"csisolatin1", "windows-1252"},
    {"csisolatin2", "iso-8859-2"},
    {"csisolatin3", "iso-8859-3"},
    {"csisolatin4", "iso-8859-4"},
    {"csisolatin5", "windows-1254"},
    {"csisolatin6", "iso-8859-10"},
    {"csisolatin9", "iso-8859-15"},
    {"csisolatinarabic", "iso-8859-6"},
    {"csisolatincyrillic", "iso-8859-5"},
    {"csisolatingreek", "iso-8859-7"},
    {"csisolatinhebrew", "iso-8859-8"},
    {"cskoi8r", "koi8-r"},
    {"csksc56011987", "euc-kr"},
    {"csmacintosh", "macintosh"},
    {"csshiftjis", "shift_jis"},
    {"csunicode", "utf-16le"},
    {"cyrillic", "iso-8859-5"},
    {"dos-874", "windows-874"},
    {"ecma-114", "iso-8859-6"},
    {"ecma-118", "iso-8859-7"},
    {"elot_928", "iso-8859-7"},
    {"euc-jp", "euc-jp"},
    {"euc-kr", "euc-kr"},
    {"gb18030", "gb18030"},
    {"gb2312", "gbk"},
    {"gb_2312", "gbk"},
    {"gb_2312-80", "gbk"},
    {"gbk", "gbk"},
    {"greek", "iso-8859-7"},
    {"greek8", "iso-8859-7"},
    {"hebrew", "iso-8859-8"},
    {"hz-gb-2312", "replacement"},
    {"ibm819", "windows-1252"},
    {"ibm866", "ibm866"},
    {"iso-10646-ucs-2", "utf-16le"},
    {"iso-2022-cn", "replacement"},
    {"iso-2022-cn-ext", "replacement"},
    {"iso-2022-jp", "iso-2022-jp"},
    {"iso-2022-kr", "replacement"},
    {"iso-8859-1", "windows-1252"},
    {"iso-8859-10", "iso-8859-10"},
    {"iso-8859-11", "windows-874"},
    {"iso-8859-13", "iso-8859-13"},
    {"iso-8859-14", "iso-8859-14"},
    {"iso-8859-15", "iso-8859-15"},
    {"iso-8859-16", "iso-8859-16"},
    {"iso-8859-2", "iso-8859-2"},
    {"iso-8859-3", "iso-8859-3"},
    {"iso-8859-4", "iso-8859-4"},
    {"iso-8859-5", "iso-8859-5"},
    {"iso-8859-6", "iso-8859-6"},
    {"iso-8859-6-e", "iso-8859-6"},
    {"iso-8859-6-i", "iso-8859-6"},
    {"iso-8859-7", "iso-8859-7"},
    {"iso-8859-8", "iso-8859-8"},
    {"iso-8859-8-e", "iso-8859-8"},
    {"iso-8859-8-i", "iso-8859-8-i"},
    {"iso-8859-9", "windows-1254"},
    {"iso-ir-100", "windows-1252"},
    {"iso-ir-101", "iso-8859-2"},
    {"iso-ir-109", "iso-8859-3"},
    {"iso-ir-110", "iso-8859-4"},
    {"iso-ir-126", "iso-8859-7"},
    {"iso-ir-127", "iso-8859-6"},
    {"iso-ir-138", "iso-8859-8"},
    {"iso-ir-144", "iso-8859-5"},
    {"iso-ir-148", "windows-1254"},
    {"iso-ir-149", "euc-kr"},
    {"iso-ir-157", "iso-8859-10"},
    {"iso-ir-58", "gbk"},
    {"iso8859-1", "windows-1252"},
    {"iso8859-10", "iso-8859-10"},
    {"iso8859-11", "windows-874"},
    {"iso8859-13", "iso-8859-13"},
    {"iso8859-14", "iso-8859-14"},
    {"iso8859-15", "iso-8859-15"},
    {"iso8859-2", "iso-8859-2"},
    {"iso8859-3", "iso-8859-3"},
    {"iso8859-4", "iso-8859-4"},
    {"iso8859-5", "iso-8859-5"},
    {"iso8859-6", "iso-8859-6"},
    {"iso8859-7", "iso-8859-7"},
    {"iso8859-8", "iso-8859-8"},
    {"iso8859-9", "windows-1254"},
    {"iso88591", "windows-1252"},
    {"iso885910", "iso-8859-10"},
    {"iso885911", "windows-874"},
    {"iso885913", "iso-8859-13"},
    {"iso885914", "iso-8859-14"},
    {"iso885915", "iso-8859-15"},
    {"iso88592", "iso-8859-2"},
    {"iso88593", "iso-8859-3"},
    {"iso88594", "iso-8859-4"},
    {"iso88595", "iso-8859-5"},
    {"iso88596", "iso-8859-6"},
    {"iso88597", "iso-8859-7"},
    {"iso88598", "iso-8859-8"},
    {"iso88599", "windows-1254"},
    {"iso_8859-1", "windows-1252"},
    {"iso_8859-15", "iso-8859-15"},
    {"iso_8859-1:1987", "windows-1252"},
    {"iso_8859-2", "iso-8859-2"},
    {"iso_8859-2:1987", "iso-8859-2"},
    {"iso_8859-3", "iso-8859-3"},
    {"iso_8859-3:1988", "iso-8859-3"},
    {"iso_8859-4", "iso-8859-4"},
    {"iso_8859-4:1988", "iso-8859-4"},
    {"iso_8859-5", "iso-8859-5"},
    {"iso_8859-5:1988", "iso-8859-5"},
    {"iso_8859-6", "iso-8859-6"},
    {"iso_8859-6:1987", "iso-8859-6"},
    {"iso_8859-7", "iso-8859-7"},
    {"iso_8859-7:1987", "iso-8859-7"},
    {"iso_8859-8", "iso-8859-8"},
    {"iso_8859-8:1988", "iso-8859-8"},
    {"iso_8859-9", "windows-1254"},
    {"iso_8859-9:1989", "windows-1254"},
    {"koi", "koi8-r"},
    {"koi8", "koi8-r"},
    {"koi8-r", "koi8-r"},
    {"koi8-ru", "koi8-u"},
    {"koi8-u", "koi8-u"},
    {"koi8_r", "koi8-r"},
    {"korean", "euc-kr"},
    {"ks_c_5601-1987", "euc-kr"},
    {"ks_c_5601-1989", "euc-kr"},
    {"ksc5601", "euc-kr"},
    {"ksc_5601", "euc-kr"},
    {"l1", "windows-1252"},
    {"l2", "iso-8859-2"},
    {"l3", "iso-8859-3"},
    {"l4", "iso-8859-4"},
    {"l5", "windows-1254"},
    {"l6", "iso-8859-10"},
    {"l9", "iso-8859-15"},
    {"latin1", "windows-1252"},
    {"latin2", "iso-8859-2"},
    {"latin3", "iso-8859-3"},
    {"latin4", "iso-8859-4"},
    {"latin5", "windows-1254"},
    {"latin6", "iso-8859-10"},
    {"logical", "iso-8859-8-i"},
    {"mac", "macintosh"},
    {"macintosh", "macintosh"},
    {"ms932", "shift_jis"},
    {"ms_kanji", "shift_jis"},
    {"replacement", "replacement"},
    {"shift-jis", "shift_jis"},
    {"shift_jis", "shift_jis"},
    {"sjis", "shift_jis"},
    {"sun_eu_greek", "iso-8859-7"},
    {"tis-620", "windows-874"},
    {"ucs-2", "utf-16le"},
    {"unicode", "utf-16le"},
    {"unicode-1-1-utf-8", "utf-8"},
    {"unicode11utf8", "utf-8"},
    {"unicode20utf8", "utf-8"},
    {"unicodefeff", "utf-16le"},
    {"unicodefffe", "utf-16be"},
    {"us-ascii", "windows-1252"},
    {"utf-16", "utf-16le"},
    {"utf-16be", "utf-16be"},
    {"utf-16le", "utf-16le"},
    {"utf-8", "utf-8"},
    {"utf8", "utf-8"},
    {"visual", "iso-8859-8"},
    {"windows-1250", "windows-1250"},
    {"windows-1251", "windows-1251"},
    {"windows-1252", "windows-1252"},
    {"windows-1253", "windows-1253"},
    {"windows-1254", "windows-1254"},
    {"windows-1255", "windows-1255"},
    {"windows-1256", "windows-1256"},
    {"windows-1257", "windows-1257"},
    {"windows-1258", "windows-1258"},
    {"windows-31j", "shift_jis"},
    {"windows-874", "windows-874"},
    {"windows-949", "euc-kr"},
    {"x-cp1250", "windows-1250"},
    {"x-cp1251", "windows-1251"},
    {"x-cp1252", "windows-1252"},
    {"x-cp1253", "windows-1253"},
    {"x-cp1254", "windows-1254"},
    {"x-cp1255", "windows-1255"},
    {"x-cp1256", "windows-1256"},
    {"x-cp1257", "windows-1257"},
    {"x-cp1258", "windows-1258"},
    {"x-euc-jp", "euc-jp"},
    {"x-gbk", "gbk"},
    {"x-mac-cyrillic", "x-mac-cyrillic"},
    {"x-mac-roman", "macintosh"},
    {"x-mac-ukrainian", "x-mac-cyrillic"},
    {"x-sjis", "shift_jis"},
    {"x-unicode20utf8", "utf-8"},
    {"x-user-defined", "x-user-defined"},
    {"x-x-big5", "big5"},
});

static_assert(std::is_sorted(kLabels.begin(), kLabels.end(),
                             [](const EncodingLabel& a, const EncodingLabel& b) { return a.label < b.label; }));

// ICU's converter for each legacy encoding.
std::string_view icu_converter_name(std::string_view encoding) {
    if (encoding == "gbk") return "gb18030";  // the standard decodes GBK as gb18030
    if (encoding == "big5") return "big5-hkscs";
    if (encoding == "shift_jis") return "windows-31j";
    if (encoding == "euc-kr") return "windows-949";
    if (encoding == "iso-8859-8-i") return "iso-8859-8";
    return encoding;
}

// A byte sequence ICU cannot map becomes U+FFFD (ICU's own choice for single-byte
// converters is U+001A). In gb18030 a lone 0x80 is the euro sign.
void replacement_callback(const void* context, UConverterToUnicodeArgs* args, const char* units, int32_t length,
                          UConverterCallbackReason reason, UErrorCode* status) {
    if (reason > UCNV_IRREGULAR) return;  // reset, close, clone
    const bool euro = context != nullptr && length == 1 && static_cast<unsigned char>(units[0]) == 0x80;
    const UChar replacement = euro ? 0x20AC : 0xFFFD;
    *status = U_ZERO_ERROR;
    ucnv_cbToUWriteUChars(args, &replacement, 1, 0, status);
}

// Where ICU 72's tables differ from the standard's indexes, the standard's answer.
std::u16string standard_units(std::string_view encoding, char16_t unit) {
    if (encoding == "gb18030" || encoding == "gbk") {
        // GB18030-2022 gives these two-byte codes standard characters instead of ICU's
        // private-use ones.
        static constexpr std::pair<char16_t, char16_t> kSwaps[] = {
            {0xE78D, 0xFE10}, {0xE78E, 0xFE12}, {0xE78F, 0xFE11}, {0xE790, 0xFE13}, {0xE791, 0xFE14},
            {0xE792, 0xFE15}, {0xE793, 0xFE16}, {0xE794, 0xFE17}, {0xE795, 0xFE18}, {0xE796, 0xFE19},
            {0xE81E, 0x9FB4}, {0xE826, 0x9FB5}, {0xE82B, 0x9FB6}, {0xE82C, 0x9FB7}, {0xE832, 0x9FB8},
            {0xE843, 0x9FB9}, {0xE854, 0x9FBA}, {0xE864, 0x9FBB},
        };
        for (const auto& [from, to] : kSwaps) {
            if (unit == from) return std::u16string(1, to);
        }
    } else if (encoding == "big5") {
        // Four codes decode to a letter and a combining mark.
        switch (unit) {
            case 0xF325: return u"\u00CA\u0304";
            case 0xF327: return u"\u00CA\u030C";
            case 0xF344: return u"\u00EA\u0304";
            case 0xF346: return u"\u00EA\u030C";
            default: break;
        }
    } else if (encoding == "euc-kr" || encoding == "windows-874") {
        // The user-defined areas ICU maps to private use are unmapped in the standard.
        if (unit >= 0xE000 && unit <= 0xF8FF) return u"\uFFFD";
    } else if (encoding == "koi8-u") {
        if (unit == 0x255D) return u"\u045E";  // 0xAE
        if (unit == 0x256C) return u"\u040E";  // 0xBE
    }
    return std::u16string(1, unit);
}

struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};

void append_utf16_units(std::string& out, const char16_t* units, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        char32_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            u = 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            u = kReplacementCharacter;
        }
        append_utf8(out, u);
    }
}

std::string decode_utf16(std::string_view bytes, bool big_endian) {
    std::u16string units;
    units.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        units.push_back(static_cast<char16_t>(big_endian ? (a << 8 | b) : (b << 8 | a)));
    }
    std::string out;
    out.reserve(units.size() + units.size() / 2);
    append_utf16_units(out, units.data(), units.size());
    // A lone last byte is one error, shared with a lead surrogate left open before it.
    const bool open_lead = !units.empty() && units.back() >= 0xD800 && units.back() <= 0xDBFF;
    if (bytes.size() % 2 != 0 && !open_lead) append_utf8(out, kReplacementCharacter);
    return out;
}

std::string decode_user_defined(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        append_utf8(out, b < 0x80 ? char32_t(b) : char32_t(0xF780 + b - 0x80));
    }
    return out;
}

// ICU has no ISO-8859-16: the standard's table, as differences from Latin-1.
std::string decode_iso_8859_16(std::string_view bytes) {
    static constexpr std::pair<unsigned char, char16_t> kChanges[] = {
        {0xA1, 0x0104}, {0xA2, 0x0105}, {0xA3, 0x0141}, {0xA4, 0x20AC}, {0xA5, 0x201E}, {0xA6, 0x0160},
        {0xA8, 0x0161}, {0xAA, 0x0218}, {0xAC, 0x0179}, {0xAE, 0x017A}, {0xAF, 0x017B}, {0xB2, 0x010C},
        {0xB3, 0x0142}, {0xB4, 0x017D}, {0xB5, 0x201D}, {0xB8, 0x017E}, {0xB9, 0x010D}, {0xBA, 0x0219},
        {0xBC, 0x0152}, {0xBD, 0x0153}, {0xBE, 0x0178}, {0xBF, 0x017C}, {0xC3, 0x0102}, {0xC5, 0x0106},
        {0xD0, 0x0110}, {0xD1, 0x0143}, {0xD5, 0x0150}, {0xD7, 0x015A}, {0xD8, 0x0170}, {0xDD, 0x0118},
        {0xDE, 0x021A}, {0xE3, 0x0103}, {0xE5, 0x0107}, {0xF0, 0x0111}, {0xF1, 0x0144}, {0xF5, 0x0151},
        {0xF7, 0x015B}, {0xF8, 0x0171}, {0xFD, 0x0119}, {0xFE, 0x021B},
    };
    std::array<char16_t, 256> table{};
    for (int b = 0; b < 256; ++b) table[b] = static_cast<char16_t>(b);
    for (const auto& [byte, unit] : kChanges) table[byte] = unit;
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char c : bytes) append_utf8(out, table[static_cast<unsigned char>(c)]);
    return out;
}

std::string decode_with_icu(std::string_view bytes, std::string_view encoding) {
    UErrorCode status = U_ZERO_ERROR;
    const std::string name(icu_converter_name(encoding));
    std::unique_ptr<UConverter, ConverterCloser> cnv(ucnv_open(name.c_str(), &status));
    if (U_FAILURE(status) || !cnv) return lossy_utf8(bytes);
    static const bool kEuro = true;
    const bool gb = encoding == "gb18030" || encoding == "gbk";
    ucnv_setToUCallBack(cnv.get(), replacement_callback, gb ? &kEuro : nullptr, nullptr, nullptr, &status);
    const bool fix = gb || encoding == "big5" || encoding == "euc-kr" || encoding == "windows-874" || encoding == "koi8-u";

    std::string out;
    out.reserve(bytes.size() * 2);
    std::array<UChar, 4096> buffer;
    const char* source = bytes.data();
    const char* source_end = bytes.data() + bytes.size();
    // A pair split between two chunks is carried over: ICU holds the lead back only for the
    // units it writes itself, so the last unit waits for the next chunk.
    std::u16string carry;
    for (;;) {
        UChar* target = buffer.data();
        status = U_ZERO_ERROR;
        ucnv_toUnicode(cnv.get(), &target, buffer.data() + buffer.size(), &source, source_end, nullptr,
                       /*flush=*/true, &status);
        for (const UChar* u = buffer.data(); u != target; ++u) {
            if (fix) {
                carry += standard_units(encoding, static_cast<char16_t>(*u));
            } else {
                carry.push_back(static_cast<char16_t>(*u));
            }
        }
        std::size_t keep = 0;
        if (status == U_BUFFER_OVERFLOW_ERROR && !carry.empty() && carry.back() >= 0xD800 && carry.back() <= 0xDBFF) {
            keep = 1;
        }
        append_utf16_units(out, carry.data(), carry.size() - keep);
        carry.erase(0, carry.size() - keep);
        if (status != U_BUFFER_OVERFLOW_ERROR) break;
    }
    append_utf16_units(out, carry.data(), carry.size());
    return out;
}

}  // namespace

std::span<const EncodingLabel> encoding_labels() {
    return kLabels;
}

std::optional<std::string_view> encoding_for_label(std::string_view label) {
    const std::string key = ascii_lower(trim_ascii_white(label));
    auto it = std::lower_bound(kLabels.begin(), kLabels.end(), key,
                               [](const EncodingLabel& e, const std::string& k) { return e.label < k; });
    if (it == kLabels.end() || it->label != key) return std::nullopt;
    return it->encoding;
}

std::string decode_bytes(std::string_view bytes, std::string_view encoding) {
    if (encoding == "utf-8") return lossy_utf8(bytes);
    if (encoding == "utf-16le") return decode_utf16(bytes, false);
    if (encoding == "utf-16be") return decode_utf16(bytes, true);
    if (encoding == "x-user-defined") return decode_user_defined(bytes);
    if (encoding == "iso-8859-16") return decode_iso_8859_16(bytes);
    if (encoding == "replacement") return bytes.empty() ? std::string() : std::string("\xEF\xBF\xBD");
    if (!encoding_for_label(encoding)) return lossy_utf8(bytes);
    return decode_with_icu(bytes, encoding);
}

std::string decode_with_bom(std::string_view bytes, std::string_view encoding) {
    if (bytes.starts_with("\xEF\xBB\xBF")) return lossy_utf8(bytes.substr(3));
    if (bytes.starts_with("\xFF\xFE")) return decode_utf16(bytes.substr(2), false);
    if (bytes.starts_with("\xFE\xFF")) return decode_utf16(bytes.substr(2), true);
    return decode_bytes(bytes, encoding);
}

}  // namespace tavrik
