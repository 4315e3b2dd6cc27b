#pragma once
// Raw: a plugin's manifest `plugin.toml` as written, before any judgement, with every
// record nested in it. read_raw_manifest checks only that the text is TOML and that every
// value has the shape its key takes; the manifest check judges the rest.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/markdown/syntax.h"  // SyntaxSpec, the record of a `syntax` entry
#include "core/value/value.h"
#include "plugin/toml/read_error.h"

namespace tavrik {

using toml::ManifestReadError;

using TextList = std::vector<std::string>;
using TextTable = std::map<std::string, std::string>;  // sorted by name

struct RawNet { TextList hosts; };
struct RawIpc { TextList sockets; };
struct RawPlugins { TextList hears; };

struct Contributes {
    TextList themes;
    std::optional<std::string> icons;
    TextList blocks;
};

struct AccountSpec {
    std::string id;
    std::string name;
    std::string authorize_url;
    std::string token_url;
    std::string client_id;
    TextList scopes;
    TextTable params;
    TextList hosts;
};

struct OpensSpec {
    TextList kinds;
    TextList extensions;
    std::string view;
    std::optional<std::string> label;
    bool read_only = false;
};

struct RawChoice {
    Value value;
    std::optional<std::string> label;
    std::string description;
};

// An option of a choice setting: a RawChoice table or a plain value.
struct RawOption {
    std::variant<RawChoice, Value> form;
};

struct RawSetting {
    std::string key;
    std::string type;
    std::string label;
    std::string description;
    std::optional<Value> default_value;  // the key `default`
    std::string group;
    std::optional<std::string> visible_if;
    std::optional<double> min;
    std::optional<double> max;
    std::optional<double> step;
    std::optional<bool> integer;
    std::optional<std::string> unit;
    std::optional<std::string> style;
    std::optional<std::string> placeholder;
    std::optional<bool> multiline;
    std::optional<std::uint64_t> max_length;
    std::optional<bool> secret;
    std::optional<std::vector<RawOption>> options;
    std::optional<std::uint64_t> min_selected;
    std::optional<std::uint64_t> max_selected;
    std::optional<std::uint64_t> max_items;
    std::optional<bool> alpha;
    std::optional<bool> suggest;
};

struct ColorSpec {
    std::string name;
    std::string label;
    std::optional<std::string> dark;
    std::optional<std::string> light;
    std::optional<std::string> follows;
};

struct LanguageSpec {
    TextList names;
    std::optional<std::string> like;
    TextList keywords;
    TextList types;
    TextList constants;
    TextList line_comments;
    std::optional<std::pair<std::string, std::string>> block_comment;
    TextList strings;
    bool ignore_case = false;
    bool calls = false;
};

struct SpellingSpec {
    TextList words;
    TextList dictionaries;
};

struct MathSpec {
    TextTable macros;
};

struct IconSpec {
    std::string name;
    std::optional<std::string> file;
    bool tint = true;
};

struct SoundSpec {
    std::string name;
    std::string file;
};

struct StampSpec {
    std::string file;
};

struct PreviewSpec {
    std::string name;
    std::string summary;
};

struct Raw {
    std::string id;
    std::string name;
    std::string version;
    std::string author;
    std::string license;
    std::string description;
    std::string repository;
    std::optional<std::string> main;
    TextList permissions;
    RawNet net;
    RawIpc ipc;
    RawPlugins plugins;
    Contributes contributes;
    std::vector<RawSetting> settings;
    std::vector<SyntaxSpec> syntax;
    std::vector<ColorSpec> colors;
    std::vector<IconSpec> icons;
    std::vector<SoundSpec> sounds;
    std::vector<LanguageSpec> languages;
    std::vector<StampSpec> stamps;
    std::vector<OpensSpec> opens;
    MathSpec math;
    SpellingSpec spelling;
    std::optional<std::string> tavrik;
    std::vector<AccountSpec> accounts;
    std::vector<PreviewSpec> previews;
    std::optional<std::string> readme;
};

namespace toml {
struct Node;
}  // namespace toml

// A setting's `options`: an array, each element a RawChoice or else a plain Value.
toml::ReadResult<std::vector<RawOption>> read_option_list(const toml::Node& node);

// The largest manifest read; a larger text is refused before parsing.
inline constexpr std::size_t kMaxManifestBytes = 4 * 1024 * 1024;

// The whole manifest text to Raw, or the one error (carrying the text). Keeps no state.
toml::ReadResult<Raw> read_raw_manifest(std::string_view text);
// The keys a plugin.toml may hold at its top, in the reader's order.
std::vector<std::string_view> manifest_keys();

}  // namespace tavrik
