#include "plugin/manifest/contribution_checks.h"

#include <algorithm>
#include <unordered_set>

#include "core/markdown/unicode_text.h"
#include "plugin/manifest/file_kind.h"
#include "shared/quote.h"

namespace tavrik {

namespace {

std::string n(std::size_t v) { return std::to_string(v); }

bool lower(char c) { return c >= 'a' && c <= 'z'; }
bool digit(char c) { return c >= '0' && c <= '9'; }

bool all_of(std::string_view s, bool (*ok)(char)) {
    return std::all_of(s.begin(), s.end(), ok);
}

// Account ids and preview names.
bool name_with_marks(std::string_view s) {
    return !s.empty() && lower(s[0]) &&
           all_of(s, [](char c) { return lower(c) || digit(c) || c == '-' || c == '_' || c == '+' || c == '.'; });
}
// Icon and sound names.
bool name_with_dashes(std::string_view s) {
    return all_of(s, [](char c) { return lower(c) || digit(c) || c == '-' || c == '_'; });
}
bool language_name(std::string_view s) {
    return all_of(s, [](char c) { return lower(c) || digit(c) || c == '-' || c == '_' || c == '+' || c == '.' || c == '#'; });
}

bool has_white(std::string_view s) {
    for (std::size_t i = 0; i < s.size();)
        if (mdtext::is_white_space(mdtext::decode_utf8(s, i))) return true;
    return false;
}

bool blank(std::string_view s) { return mdtext::trim_white(s).empty(); }

bool ends_with_ignore_case(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && mdtext::equals_ignore_ascii_case(s.substr(s.size() - suffix.size()), suffix);
}

}  // namespace

std::string script_needed(std::string_view subject) { return std::string(subject) + ", and it has none (main)"; }

Problems check_languages(const std::vector<LanguageSpec>& languages) {
    Problems out;
    if (languages.size() > 8) out.push_back("it adds " + n(languages.size()) + " languages; 8 at most");
    std::size_t words = 0;
    for (const auto& l : languages) words += l.keywords.size() + l.types.size() + l.constants.size();
    if (words > 2000) out.push_back("its languages list " + n(words) + " words; 2000 at most");
    std::unordered_set<std::string_view> names;
    for (const auto& l : languages) {
        std::string label = l.names.empty() ? std::string() : l.names.front();
        if (l.names.empty() || l.names.size() > 8) out.push_back("language " + curly_quoted(label) + ": 1 to 8 names");
        for (const auto& name : l.names) {
            bool valid = !name.empty() && name.size() <= 32 && language_name(name);
            bool repeated = !names.insert(name).second;
            if (!valid) out.push_back(curly_quoted(name) + " can't name a language (lowercase letters, digits, - _ + . #)");
            else if (repeated) out.push_back(curly_quoted(name) + " names two languages");
        }
        std::vector<std::string_view> marks(l.line_comments.begin(), l.line_comments.end());
        marks.insert(marks.end(), l.strings.begin(), l.strings.end());
        if (l.block_comment) {
            marks.push_back(l.block_comment->first);
            marks.push_back(l.block_comment->second);
        }
        bool has_words = !l.keywords.empty() || !l.types.empty() || !l.constants.empty();
        if (has_words && l.like) {
            out.push_back("language " + curly_quoted(label) + " is like another, so it lists no words or marks");
        } else if (!has_words) {
            if (l.like && !marks.empty()) out.push_back("language " + curly_quoted(label) + " is like another, so it lists no words or marks");
            if (!l.like && marks.empty()) out.push_back("language " + curly_quoted(label) + " needs to be like another, or list words or marks");
        }
        for (const auto* list : {&l.keywords, &l.types, &l.constants})
            for (const auto& w : *list)
                if (w.empty() || w.size() > 64 || has_white(w)) out.push_back("language " + curly_quoted(label) + ": " + curly_quoted(w) + " isn't a word");
        for (auto m : marks) {
            std::size_t chars = mdtext::count_chars(m);
            if (chars == 0 || chars > 4 || has_white(m))
                out.push_back("language " + curly_quoted(label) + ": a mark is 1 to 4 characters without spaces, not " + curly_quoted(m));
        }
        if (l.line_comments.size() > 4 || l.strings.size() > 4)
            out.push_back("language " + curly_quoted(label) + ": 4 kinds of comment and of string at most");
    }
    return out;
}

std::optional<std::string> check_math_macro(std::string_view name, std::string_view body) {
    std::string_view letters = name.substr(!name.empty() && name[0] == '\\' ? 1 : 0);
    bool ok = !letters.empty() && all_of(letters, [](char c) { return lower(c) || (c >= 'A' && c <= 'Z'); });
    if (!ok) return "math macro " + curly_quoted(name) + ": a name is letters only, like \\R";
    if (blank(body) || mdtext::count_chars(body) > 512) return "math macro " + curly_quoted(name) + " must stand for 1 to 512 characters";
    return std::nullopt;
}

Problems check_math(const MathSpec& math) {
    Problems out;
    if (math.macros.size() > 64) out.push_back("it adds " + n(math.macros.size()) + " math macros; 64 at most");
    for (const auto& [name, body] : math.macros)
        if (auto p = check_math_macro(name, body)) out.push_back(*p);
    return out;
}

Problems check_spelling(const SpellingSpec& s) {
    Problems out;
    if (s.words.size() > 5000) out.push_back("[spelling] has " + n(s.words.size()) + " words; 5000 at most");
    for (const auto& w : s.words)
        if (w.empty() || mdtext::count_chars(w) > 64 || has_white(w))
            out.push_back("[spelling] word " + curly_quoted(w) + ": one word, with no spaces, of at most 64 letters");
    if (s.dictionaries.size() > 4) out.push_back("[spelling] adds " + n(s.dictionaries.size()) + " dictionaries; 4 at most");
    for (const auto& d : s.dictionaries) {
        if (!is_path_inside_folder(d)) out.push_back("[spelling] dictionary " + curly_quoted(d) + " isn't a path inside the plugin's folder");
        else if (lowercase_extension(d) != "aff")
            out.push_back("[spelling] dictionary " + curly_quoted(d) + ": a Hunspell dictionary's .aff, its .dic beside it");
    }
    return out;
}

void check_icons(const std::vector<IconSpec>& icons, const CheckFacts& facts, Problems& out) {
    if (icons.size() > 64) out.push_back("it adds " + n(icons.size()) + " icons; a plugin adds at most 64");
    std::unordered_set<std::string_view> seen;
    for (const auto& icon : icons) {
        bool valid = !icon.name.empty() && icon.name.size() <= 40 && name_with_dashes(icon.name);
        bool repeated = !seen.insert(icon.name).second;
        if (!valid) out.push_back("icon " + curly_quoted(icon.name) + ": its name is lowercase letters, digits, - and _");
        else if (repeated) out.push_back("there are two icons called " + curly_quoted(icon.name));
        if (!icon.file) {
            if (!facts.has_main) out.push_back("icon " + curly_quoted(icon.name) + " has no file, and there's no script to draw it (main)");
        } else if (!is_path_inside_folder(*icon.file)) {
            out.push_back("icon " + curly_quoted(icon.name) + ": " + curly_quoted(*icon.file) + " isn't a path inside the plugin's folder");
        } else {
            auto ext = lowercase_extension(*icon.file);
            if (ext != "svg" && ext != "png") out.push_back("icon " + curly_quoted(icon.name) + ": its file is an SVG or a PNG");
        }
    }
}

void check_accounts(const std::vector<AccountSpec>& accounts, const CheckFacts& facts, Problems& out) {
    std::unordered_set<std::string_view> ids;
    std::unordered_set<std::string_view> site_texts;
    for (const auto& s : *facts.sites) site_texts.insert(s.text);
    for (const auto& a : accounts) {
        bool valid = !a.id.empty() && a.id.size() <= 32 && name_with_marks(a.id);
        bool repeated = !ids.insert(a.id).second;
        if (!valid) out.push_back("account " + curly_quoted(a.id) + ": its id is lowercase letters, digits, - _ + .");
        else if (repeated) out.push_back("there are two accounts called " + curly_quoted(a.id));
        if (blank(a.name)) out.push_back("account " + curly_quoted(a.id) + " has no name");
        if (blank(a.client_id)) out.push_back("account " + curly_quoted(a.id) + " has no client_id");
        for (auto [key, url] : {std::pair<const char*, const std::string*>{"authorize_url", &a.authorize_url},
                                {"token_url", &a.token_url}}) {
            auto admitted = facts.rules->check_url_against_sites(*facts.sites, *url);
            if (!admitted) out.push_back("account " + curly_quoted(a.id) + ", " + key + ": " + admitted.error());
        }
        for (const auto& host : a.hosts) {
            auto parsed = facts.rules->parse_site_pattern({host});
            if (const auto* problems = std::get_if<std::vector<std::string>>(&parsed)) {
                std::string joined;
                for (std::size_t i = 0; i < problems->size(); ++i) joined += (i ? "; " : "") + (*problems)[i];
                out.push_back("account " + curly_quoted(a.id) + ", hosts: " + joined);
                continue;
            }
            const auto& sites = std::get<std::vector<SitePattern>>(parsed);
            if (sites.empty() || !site_texts.count(sites.front().text))
                out.push_back("account " + curly_quoted(a.id) + ": its token goes only to sites in [net], and " + curly_quoted(host) + " isn't one");
        }
    }
    if (!accounts.empty()) {
        if (!facts.has_main) out.push_back(script_needed("its accounts are signed in to by a script"));
        if (!facts.permissions->contains(Permission::Accounts)) out.push_back("its accounts take the “accounts” permission");
    } else if (facts.permissions->contains(Permission::Accounts)) {
        out.push_back("it asks for “accounts”, and names none to sign in to ([[accounts]])");
    }
}

void check_previews(const std::vector<PreviewSpec>& previews, const CheckFacts& facts, Problems& out) {
    std::unordered_set<std::string_view> seen;
    for (const auto& p : previews) {
        bool valid = !p.name.empty() && p.name.size() <= 32 && name_with_marks(p.name);
        bool repeated = !seen.insert(p.name).second;
        if (!valid) out.push_back("preview " + curly_quoted(p.name) + ": its name is lowercase letters, digits, - _ + .");
        else if (repeated) out.push_back("there are two previews called " + curly_quoted(p.name));
    }
    if (!previews.empty() && !facts.has_main) out.push_back(script_needed("its previews are shown by a script"));
}

void check_stamps(const std::vector<StampSpec>& stamps, Problems& out) {
    if (stamps.size() > 16) out.push_back("it names " + n(stamps.size()) + " libraries of stamps; a plugin names at most 16");
    std::unordered_set<std::string_view> seen;
    for (const auto& s : stamps) {
        bool repeated = !seen.insert(s.file).second;
        if (!is_path_inside_folder(s.file)) out.push_back("stamps: " + curly_quoted(s.file) + " isn't a path inside the plugin's folder");
        else if (!ends_with_ignore_case(s.file, ".excalidrawlib"))
            out.push_back("stamps: " + curly_quoted(s.file) + " is an Excalidraw library (.excalidrawlib)");
        else if (repeated) out.push_back("stamps: " + curly_quoted(s.file) + " is named twice");
    }
}

void check_opens(const std::vector<OpensSpec>& opens, Problems& out) {
    static const std::unordered_set<std::string_view> own{"md", "markdown", "canvas", "excalidraw", "png", "jpg",
                                                          "jpeg", "gif", "bmp", "svg", "webp", "avif"};
    if (opens.size() > 8) out.push_back("it has " + n(opens.size()) + " [[opens]]; a plugin has at most 8");
    for (const auto& o : opens) {
        if (o.view != "code") out.push_back("opens: there's no view " + curly_quoted(o.view) + " (there's code)");
        if (o.kinds.empty() && o.extensions.empty()) out.push_back("opens: it names no kinds of file and no extensions");
        for (const auto& k : o.kinds) {
            std::optional<FileKind> kind;
            for (FileKind f : {FileKind::Code, FileKind::Shell, FileKind::Data, FileKind::Text})
                if (mdtext::equals_ignore_ascii_case(k, file_kind_label(f))) kind = f;
            if (k != "*" && !kind)
                out.push_back("opens: " + curly_quoted(k) + " isn't a kind of text file (code, shell, data, text, or * for all of them)");
        }
        if (o.extensions.size() > 64) out.push_back("opens: it names " + n(o.extensions.size()) + " extensions; at most 64");
        for (const auto& e : o.extensions) {
            bool shape = !e.empty() && e[0] != '.' &&
                         all_of(e, [](char c) { return lower(c) || (c >= 'A' && c <= 'Z') || digit(c) || c == '-' || c == '_'; });
            if (!shape) {
                out.push_back("opens: " + curly_quoted(e) + " isn't an extension (letters and digits, without its dot)");
            } else if (own.count(mdtext::lower_ascii(e))) {
                out.push_back("opens: " + curly_quoted(e) + " files are tavrik's own to open");
            } else if (auto kind = kind_of_extension(e); kind && !is_text_kind(*kind)) {
                out.push_back("opens: " + curly_quoted(e) + " files aren't text, to open in a view for text");
            }
        }
        if (o.label && (blank(*o.label) || mdtext::count_chars(*o.label) > 40))
            out.push_back("opens: its label is 1 to 40 characters");
    }
}

void check_sounds(const std::vector<SoundSpec>& sounds, const CheckFacts& facts, Problems& out) {
    if (sounds.size() > 64) out.push_back("it names " + n(sounds.size()) + " sounds; a plugin names at most 64");
    std::unordered_set<std::string_view> seen;
    for (const auto& s : sounds) {
        bool valid = !s.name.empty() && s.name.size() <= 40 && name_with_dashes(s.name);
        bool repeated = !seen.insert(s.name).second;
        if (!valid) out.push_back("sound " + curly_quoted(s.name) + ": its name is lowercase letters, digits, - and _");
        else if (repeated) out.push_back("there are two sounds called " + curly_quoted(s.name));
        if (!is_path_inside_folder(s.file)) {
            out.push_back("sound " + curly_quoted(s.name) + ": " + curly_quoted(s.file) + " isn't a path inside the plugin's folder");
        } else {
            auto ext = lowercase_extension(s.file);
            if (!ext || !(*ext == "wav" || *ext == "mp3" || *ext == "ogg" || *ext == "oga" || *ext == "flac"))
                out.push_back("sound " + curly_quoted(s.name) + ": " + curly_quoted(s.file) + " is a WAV, MP3, FLAC or Ogg file, or isn't a sound");
        }
    }
    if (!sounds.empty()) {
        if (!facts.has_main) out.push_back(script_needed("it names sounds in [[sounds]] for a script to play"));
        if (!facts.permissions->contains(Permission::Sound))
            out.push_back("it names sounds in [[sounds]]: playing them takes the “sound” permission");
    }
}

}  // namespace tavrik
