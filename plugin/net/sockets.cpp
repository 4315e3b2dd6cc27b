#include "plugin/net/sockets.h"

#include <algorithm>
#include <array>

#include "core/markdown/unicode_text.h"
#include "plugin/text/trimmed_text.h"
#include "shared/quote.h"

namespace tavrik {

namespace {

constexpr std::array<std::string_view, 4> kDeniedNames{"bus", "pageant", "log", "socket"};
constexpr std::array<std::string_view, 38> kDeniedFragments{
    "docker.sock", "docker_engine", "podman.sock",  "containerd", "crio.sock", "buildkit",         "lima",
    "ssh-agent",   "ssh_auth",      "agent.ssh",    "gpg-agent",  "gnupg",     "keyring",          "gcr",
    "dbus",        "system_bus_socket", ".x11-unix", "wayland-", "mutter",    "mir_socket",       "systemd",
    "/run/udev",   "journal",       "/dev/log",     "snapd",      "pcscd",     "polkit",           "acpid",
    "lsass",       "winreg",        "srvsvc",       "samr",       "atsvc",     "epmapper",         "spoolss",
    "netlogon",    "protected_storage", "tavrik-instance",
};

std::optional<SocketPlace> place_named(std::string_view text) {
    if (text == "run") return SocketPlace::Run;
    if (text == "own") return SocketPlace::Own;
    return std::nullopt;
}

Result<SocketPattern> read_socket(std::string_view entry) {
    SocketPattern p;
    p.text = trimmed_lower(entry);
    std::size_t colon = p.text.find(':');
    if (colon == std::string::npos)
        return make_error("it doesn't say where: “run:name” for a running program's socket, “own:name” for one of its own");
    auto place = place_named(std::string_view(p.text).substr(0, colon));
    if (!place)
        return make_error("there's no such place: “run:” is where running programs keep theirs, “own:” is its own folder");
    p.place = *place;
    std::string_view name = std::string_view(p.text).substr(colon + 1);
    if (name.empty()) return make_error("it has no name");
    if (name.ends_with('*')) {
        name.remove_suffix(1);
        p.wildcard = true;
        if (name.empty()) return make_error("a * stands for the rest of a name, like discord-ipc-*");
    }
    for (char c : name) {
        bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '-' || c == '.' || c == '_';
        if (!ok) return make_error("a name is letters, digits, dashes, underscores and dots");
    }
    if (name.size() > 64) return make_error("its name is longer than 64 characters");
    if (name.find_first_not_of('.') == std::string_view::npos)
        return make_error("a name of dots alone points at a folder, not a socket");
    if (auto denied = is_denied_socket(name)) return make_error("tavrik never opens that one (" + std::string(*denied) + ")");
    p.name = std::string(name);
    return p;
}

}  // namespace

PatternsOrProblems<SocketPattern> parse_socket_pattern(const std::vector<std::string>& entries) {
    std::vector<SocketPattern> patterns;
    std::vector<std::string> problems;
    for (const std::string& entry : entries) {
        auto p = read_socket(entry);
        if (!p) {
            problems.push_back("socket " + curly_quoted(entry) + " in [ipc]: " + p.error());
            continue;
        }
        bool seen = std::any_of(patterns.begin(), patterns.end(), [&](const SocketPattern& s) { return s.text == p->text; });
        if (!seen) patterns.push_back(std::move(p).value());
    }
    if (!problems.empty()) return problems;
    return patterns;
}

Result<SocketPattern> socket_pattern_matches(const std::vector<SocketPattern>& patterns, std::string_view request) {
    std::string r = trimmed_lower(request);
    std::size_t colon = r.find(':');
    if (colon == std::string::npos) return make_error(curly_quoted(request) + " doesn't say where: “run:name”, or “own:name”");
    auto place = colon == 3 ? place_named(std::string_view(r).substr(0, 3)) : std::nullopt;
    if (!place) return make_error(curly_quoted(request) + " isn't somewhere tavrik opens sockets");
    std::string_view name = std::string_view(r).substr(colon + 1);
    if (name.find_first_of("/\\") != std::string_view::npos || name.find("..") != std::string_view::npos)
        return make_error(curly_quoted(request) + " is a path, and a socket is named, not found");
    for (const SocketPattern& p : patterns) {
        if (p.place != *place) continue;
        bool ok = p.wildcard ? p.name.size() < name.size() && name.starts_with(p.name) : p.name == name;
        if (ok) return p;
    }
    return make_error(curly_quoted(request) + " isn't one of the sockets it names");
}

Result<std::pair<SocketPlace, std::string>> find_socket(const std::vector<SocketPattern>& patterns,
                                                       std::string_view request) {
    auto p = socket_pattern_matches(patterns, request);
    if (!p) return std::move(p).take_error();
    std::string r = trimmed_lower(request);
    return std::pair{p->place, r.substr(r.find(':') + 1)};
}

std::optional<std::string_view> is_denied_socket(std::string_view name_or_path) {
    std::string text = mdtext::lower_ascii(name_or_path);
    std::replace(text.begin(), text.end(), '\\', '/');
    std::size_t slash = text.rfind('/');
    std::string_view last = slash == std::string::npos ? std::string_view(text) : std::string_view(text).substr(slash + 1);
    std::string_view bare = last.ends_with(".sock") ? last.substr(0, last.size() - 5) : last;
    for (std::string_view name : kDeniedNames)
        if (last == name || bare == name) return name;
    for (std::string_view fragment : kDeniedFragments)
        if (text.find(fragment) != std::string::npos) return fragment;
    return std::nullopt;
}

std::optional<SocketRefusal> vet_socket_path(std::string_view path, const SocketFacts& facts) {
    using Kind = SocketRefusal::Kind;
    std::string p(path);
    std::replace(p.begin(), p.end(), '\\', '/');
    if (p.size() > 1 && p.starts_with("//") && !p.starts_with("//./pipe/")) return SocketRefusal{Kind::NotOnThisComputer, {}};
    if (!p.empty() && (p[0] == '@' || p[0] == '\0')) return SocketRefusal{Kind::NotOnThisComputer, {}};
    std::size_t start = 0;
    for (bool first = true;; first = false) {
        std::size_t slash = p.find('/', start);
        std::string_view segment = std::string_view(p).substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (segment == ".." || (first && segment == ".")) return SocketRefusal{Kind::DoublesBack, {}};
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    if (auto denied = is_denied_socket(path)) return SocketRefusal{Kind::Denied, std::string(*denied)};
    if (!facts.is_pipe) return SocketRefusal{Kind::NoSocket, {}};
    if (facts.system_account) return SocketRefusal{Kind::System, {}};
    if (facts.same_user) return std::nullopt;
    return SocketRefusal{Kind::SomeoneElse, {}};
}

std::string socket_refusal_text(const SocketRefusal& refusal) {
    using Kind = SocketRefusal::Kind;
    switch (refusal.kind) {
        case Kind::Denied: return "tavrik never opens that one: " + refusal.denied;
        case Kind::NoSocket: return "there's no socket there";
        case Kind::SomeoneElse: return "it belongs to someone else on this computer";
        case Kind::System: return "it belongs to the system, not to you";
        case Kind::NotOnThisComputer: return "it isn't on this computer";
        case Kind::DoublesBack: return "its path doubles back on itself";
    }
    return "its path can't be used";
}

}  // namespace tavrik
