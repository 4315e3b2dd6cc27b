#pragma once
// The local sockets a plugin may open: reading the [ipc] sockets entries, admitting a
// script's request, the deny list no manifest can lift, and vetting the path a request
// led to once it is open. Pure functions, no state.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plugin/net/sites.h"
#include "shared/result.h"

namespace tavrik {

// Where a socket lives: one a running program keeps, or one in the plugin's own folder.
enum class SocketPlace : std::uint8_t { Run, Own };

// One accepted [ipc] sockets entry.
struct SocketPattern {
    std::string text;  // trimmed, ASCII lower case
    std::string name;  // after "run:" or "own:", without a trailing "*"
    SocketPlace place = SocketPlace::Run;
    bool wildcard = false;  // covers every longer name that begins with name
    friend bool operator==(const SocketPattern&, const SocketPattern&) = default;
};

// What is known of an opened socket; owner facts are false when its server can't be asked.
struct SocketFacts {
    bool is_pipe = false;
    bool same_user = false;
    bool system_account = false;
};

struct SocketRefusal {
    enum class Kind : std::uint8_t { Denied, NoSocket, SomeoneElse, System, NotOnThisComputer, DoublesBack };
    Kind kind = Kind::NoSocket;
    std::string denied;  // the deny-list entry, for Denied
    friend bool operator==(const SocketRefusal&, const SocketRefusal&) = default;
};

// Every entry read; problems "socket “{entry}” in [ipc]: {reason}" for each bad one.
PatternsOrProblems<SocketPattern> parse_socket_pattern(const std::vector<std::string>& entries);

// The first pattern that admits the request ("run:name" or "own:name").
Result<SocketPattern> socket_pattern_matches(const std::vector<SocketPattern>& patterns, std::string_view request);

// The admitting pattern's place and the requested name in lower case.
Result<std::pair<SocketPlace, std::string>> find_socket(const std::vector<SocketPattern>& patterns,
                                                       std::string_view request);

// The deny-list entry a name or path falls under.
std::optional<std::string_view> is_denied_socket(std::string_view name_or_path);

std::optional<SocketRefusal> vet_socket_path(std::string_view path, const SocketFacts& facts);

std::string socket_refusal_text(const SocketRefusal& refusal);

}  // namespace tavrik
