#include "plugin/manifest_reader/raw_manifest.h"

#include <memory>

#include "plugin/toml/parser.h"
#include "plugin/toml/record_reader.h"

namespace tavrik {

using namespace toml;

namespace {

constexpr auto Required = Presence::Required;
constexpr auto Optional = Presence::Optional;
constexpr auto TableOnly = Presence::OptionalInTableOnly;

const RecordSpec<RawNet>& net_spec() {
    static const RecordSpec<RawNet> spec{"RawNet", {field("hosts", &RawNet::hosts, read_text_list)}};
    return spec;
}

const RecordSpec<RawIpc>& ipc_spec() {
    static const RecordSpec<RawIpc> spec{"RawIpc", {field("sockets", &RawIpc::sockets, read_text_list)}};
    return spec;
}

const RecordSpec<RawPlugins>& plugins_spec() {
    static const RecordSpec<RawPlugins> spec{"RawPlugins", {field("hears", &RawPlugins::hears, read_text_list)}};
    return spec;
}

const RecordSpec<Contributes>& contributes_spec() {
    static const RecordSpec<Contributes> spec{"Contributes",
                                              {
                                                  field("themes", &Contributes::themes, read_text_list),
                                                  field("icons", &Contributes::icons, toml::read_text, TableOnly),
                                                  field("blocks", &Contributes::blocks, read_text_list),
                                              }};
    return spec;
}

const RecordSpec<AccountSpec>& account_spec() {
    static const RecordSpec<AccountSpec> spec{"AccountSpec",
                                              {
                                                  field("id", &AccountSpec::id, toml::read_text, Required),
                                                  field("name", &AccountSpec::name, toml::read_text, Required),
                                                  field("authorize_url", &AccountSpec::authorize_url, toml::read_text, Required),
                                                  field("token_url", &AccountSpec::token_url, toml::read_text, Required),
                                                  field("client_id", &AccountSpec::client_id, toml::read_text, Required),
                                                  field("scopes", &AccountSpec::scopes, read_text_list),
                                                  field("params", &AccountSpec::params, read_text_table),
                                                  field("hosts", &AccountSpec::hosts, read_text_list),
                                              }};
    return spec;
}

const RecordSpec<OpensSpec>& opens_spec() {
    static const RecordSpec<OpensSpec> spec{"OpensSpec",
                                            {
                                                field("kinds", &OpensSpec::kinds, read_text_list),
                                                field("extensions", &OpensSpec::extensions, read_text_list),
                                                field("view", &OpensSpec::view, toml::read_text, Required),
                                                field("label", &OpensSpec::label, toml::read_text, TableOnly),
                                                field("read_only", &OpensSpec::read_only, read_bool),
                                            }};
    return spec;
}

const RecordSpec<RawChoice>& choice_spec() {
    static const RecordSpec<RawChoice> spec{"RawChoice",
                                            {
                                                field("value", &RawChoice::value, deserialize_store_value, Required),
                                                field("label", &RawChoice::label, toml::read_text, TableOnly),
                                                field("description", &RawChoice::description, toml::read_text),
                                            }};
    return spec;
}

// Untagged: a RawChoice when the value reads as one, else a plain Value.
ReadResult<RawOption> read_raw_option(const Node& node) {
    if (auto fault = take_whole(node)) return std::move(*fault);
    bool choice_shape = node.is_table() || (node.is_array() && node.items.size() >= 2 && node.items.size() <= 3);
    if (choice_shape) {
        auto choice = read_record(node, choice_spec());
        if (choice) return RawOption{std::move(choice).value()};
    }
    auto plain = deserialize_store_value(node);
    if (plain) return RawOption{std::move(plain).value()};
    return read_error("data did not match any variant of untagged enum RawOption", node);
}

}  // namespace

ReadResult<std::vector<RawOption>> read_option_list(const Node& node) {
    return read_list<RawOption>(node, read_raw_option);
}

namespace {

const RecordSpec<RawSetting>& setting_spec() {
    static const RecordSpec<RawSetting> spec{
        "RawSetting",
        {
            field("key", &RawSetting::key, toml::read_text, Required),
            field("type", &RawSetting::type, toml::read_text, Required),
            field("label", &RawSetting::label, toml::read_text, Required),
            field("description", &RawSetting::description, toml::read_text),
            field("default", &RawSetting::default_value, deserialize_store_value, TableOnly),
            field("group", &RawSetting::group, toml::read_text),
            field("visible_if", &RawSetting::visible_if, toml::read_text, TableOnly),
            field("min", &RawSetting::min, read_f64, TableOnly),
            field("max", &RawSetting::max, read_f64, TableOnly),
            field("step", &RawSetting::step, read_f64, TableOnly),
            field("integer", &RawSetting::integer, read_bool, TableOnly),
            field("unit", &RawSetting::unit, toml::read_text, TableOnly),
            field("style", &RawSetting::style, toml::read_text, TableOnly),
            field("placeholder", &RawSetting::placeholder, toml::read_text, TableOnly),
            field("multiline", &RawSetting::multiline, read_bool, TableOnly),
            field("max_length", &RawSetting::max_length, read_u64, TableOnly),
            field("secret", &RawSetting::secret, read_bool, TableOnly),
            field("options", &RawSetting::options, read_option_list, TableOnly),
            field("min_selected", &RawSetting::min_selected, read_u64, TableOnly),
            field("max_selected", &RawSetting::max_selected, read_u64, TableOnly),
            field("max_items", &RawSetting::max_items, read_u64, TableOnly),
            field("alpha", &RawSetting::alpha, read_bool, TableOnly),
            field("suggest", &RawSetting::suggest, read_bool, TableOnly),
        }};
    return spec;
}

const RecordSpec<SyntaxSpec>& syntax_spec() {
    static const RecordSpec<SyntaxSpec> spec{"SyntaxSpec",
                                             {
                                                 field("name", &SyntaxSpec::name, toml::read_text, Required),
                                                 field("open", &SyntaxSpec::open, toml::read_text, Required),
                                                 field("close", &SyntaxSpec::close, toml::read_text, Required),
                                                 field("color", &SyntaxSpec::color, toml::read_text),
                                                 field("background", &SyntaxSpec::background, toml::read_text),
                                                 field("bold", &SyntaxSpec::bold, read_bool),
                                                 field("italic", &SyntaxSpec::italic, read_bool),
                                                 field("underline", &SyntaxSpec::underline, read_bool),
                                                 field("strike", &SyntaxSpec::strike, read_bool),
                                                 field("mono", &SyntaxSpec::mono, read_bool),
                                             }};
    return spec;
}

const RecordSpec<ColorSpec>& color_spec() {
    static const RecordSpec<ColorSpec> spec{"ColorSpec",
                                            {
                                                field("name", &ColorSpec::name, toml::read_text, Required),
                                                field("label", &ColorSpec::label, toml::read_text, Required),
                                                field("dark", &ColorSpec::dark, toml::read_text),
                                                field("light", &ColorSpec::light, toml::read_text),
                                                field("follows", &ColorSpec::follows, toml::read_text),
                                            }};
    return spec;
}

const RecordSpec<LanguageSpec>& language_spec() {
    static const RecordSpec<LanguageSpec> spec{"LanguageSpec",
                                               {
                                                   field("names", &LanguageSpec::names, read_text_list, Required),
                                                   field("like", &LanguageSpec::like, toml::read_text),
                                                   field("keywords", &LanguageSpec::keywords, read_text_list),
                                                   field("types", &LanguageSpec::types, read_text_list),
                                                   field("constants", &LanguageSpec::constants, read_text_list),
                                                   field("line_comments", &LanguageSpec::line_comments, read_text_list),
                                                   field("block_comment", &LanguageSpec::block_comment, read_text_pair),
                                                   field("strings", &LanguageSpec::strings, read_text_list),
                                                   field("ignore_case", &LanguageSpec::ignore_case, read_bool),
                                                   field("calls", &LanguageSpec::calls, read_bool),
                                               }};
    return spec;
}

const RecordSpec<SpellingSpec>& spelling_spec() {
    static const RecordSpec<SpellingSpec> spec{"SpellingSpec",
                                               {
                                                   field("words", &SpellingSpec::words, read_text_list),
                                                   field("dictionaries", &SpellingSpec::dictionaries, read_text_list),
                                               }};
    return spec;
}

const RecordSpec<MathSpec>& math_spec() {
    static const RecordSpec<MathSpec> spec{"MathSpec", {field("macros", &MathSpec::macros, read_text_table)}};
    return spec;
}

const RecordSpec<IconSpec>& icon_spec() {
    static const RecordSpec<IconSpec> spec{"IconSpec",
                                           {
                                               field("name", &IconSpec::name, toml::read_text, Required),
                                               field("file", &IconSpec::file, toml::read_text),
                                               field("tint", &IconSpec::tint, read_bool),
                                           }};
    return spec;
}

const RecordSpec<SoundSpec>& sound_spec() {
    static const RecordSpec<SoundSpec> spec{"SoundSpec",
                                            {
                                                field("name", &SoundSpec::name, toml::read_text, Required),
                                                field("file", &SoundSpec::file, toml::read_text, Required),
                                            }};
    return spec;
}

const RecordSpec<StampSpec>& stamp_spec() {
    static const RecordSpec<StampSpec> spec{"StampSpec", {field("file", &StampSpec::file, toml::read_text, Required)}};
    return spec;
}

const RecordSpec<PreviewSpec>& preview_spec() {
    static const RecordSpec<PreviewSpec> spec{"PreviewSpec",
                                              {
                                                  field("name", &PreviewSpec::name, toml::read_text, Required),
                                                  field("summary", &PreviewSpec::summary, toml::read_text),
                                              }};
    return spec;
}

const RecordSpec<Raw>& raw_spec() {
    static const RecordSpec<Raw> spec{
        "Raw",
        {
            field("id", &Raw::id, toml::read_text, Required),
            field("name", &Raw::name, toml::read_text, Required),
            field("version", &Raw::version, toml::read_text, Required),
            field("author", &Raw::author, toml::read_text, Required),
            field("license", &Raw::license, toml::read_text, Required),
            field("description", &Raw::description, toml::read_text),
            field("repository", &Raw::repository, toml::read_text),
            field("main", &Raw::main, toml::read_text),
            field("permissions", &Raw::permissions, read_text_list),
            field("net", &Raw::net, record_reader(net_spec)),
            field("ipc", &Raw::ipc, record_reader(ipc_spec)),
            field("plugins", &Raw::plugins, record_reader(plugins_spec)),
            field("contributes", &Raw::contributes, record_reader(contributes_spec)),
            field("settings", &Raw::settings, record_list_reader(setting_spec)),
            field("syntax", &Raw::syntax, record_list_reader(syntax_spec)),
            field("colors", &Raw::colors, record_list_reader(color_spec)),
            field("icons", &Raw::icons, record_list_reader(icon_spec)),
            field("sounds", &Raw::sounds, record_list_reader(sound_spec)),
            field("languages", &Raw::languages, record_list_reader(language_spec)),
            field("stamps", &Raw::stamps, record_list_reader(stamp_spec)),
            field("opens", &Raw::opens, record_list_reader(opens_spec)),
            field("math", &Raw::math, record_reader(math_spec)),
            field("spelling", &Raw::spelling, record_reader(spelling_spec)),
            field("tavrik", &Raw::tavrik, toml::read_text),
            field("accounts", &Raw::accounts, record_list_reader(account_spec)),
            field("previews", &Raw::previews, record_list_reader(preview_spec)),
            field("readme", &Raw::readme, toml::read_text),
        }};
    return spec;
}

}  // namespace

std::vector<std::string_view> manifest_keys() {
    std::vector<std::string_view> keys;
    for (const auto& f : raw_spec().fields) keys.push_back(f.name);
    return keys;
}

ReadResult<Raw> read_raw_manifest(std::string_view text) {
    auto attach = [&](ManifestReadError e) {
        e.text = std::make_shared<const std::string>(text);
        return e;
    };
    auto doc = parse_toml(text, ParseLimits{.max_bytes = kMaxManifestBytes});
    if (!doc) return attach(std::move(doc).error());
    auto raw = read_record(doc.value(), raw_spec());
    if (!raw) return attach(std::move(raw).error());
    return std::move(raw).value();
}

}  // namespace tavrik
