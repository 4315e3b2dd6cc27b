#pragma once
// What a user types as a server turned into addresses, with no request made.

#include <optional>
#include <string>
#include <string_view>

namespace tavrik::remote {

// Trimmed; cut before "/invite/"; "https://" in front when there is no "://"; no trailing "/".
std::string normalize_server(std::string_view typed);
// The code after the first "/invite/", up to "/", "?" or "#"; none when empty.
std::optional<std::string> invite_code_from_link(std::string_view typed);
// The text after "://" up to "/", "?" or "#", port included.
std::string server_host(std::string_view address);
// The WebSocket address of a path under the API base: https gives wss, any other scheme ws.
std::string live_url(std::string_view server, std::string_view path);
// Plain http goes only to this computer: 127.0.0.0/8, ::1 or localhost.
bool is_loopback_host(std::string_view host_with_port);

}  // namespace tavrik::remote
