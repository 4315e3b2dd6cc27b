#pragma once
// What a second start hands to the running instance: its current folder (empty when it
// can't be had) and its arguments without the program's path, both as text (bytes that
// aren't valid UTF-8 become U+FFFD). On the wire each is one line, escaped so that line
// feeds, carriage returns and backslashes survive.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrik {

struct InstanceRequest {
    std::string working_dir;
    std::vector<std::string> args;
    friend bool operator==(const InstanceRequest&, const InstanceRequest&) = default;
};

// This process's request.
InstanceRequest build_instance_request();

// What `tavrik plugin install` hands the running window: the plugin it installed. A launch
// never has these arguments (the command line refuses them).
inline constexpr std::string_view kPluginInstalledArg = "--plugin-installed";
InstanceRequest plugin_installed_request(std::string_view plugin_id);
// The plugin id such a request names; none for any other request.
std::optional<std::string> installed_plugin_of(const InstanceRequest& request);
// This process's arguments without its program path, as text.
std::vector<std::string> launch_arguments();

// Backslash to two backslashes, then line feed to \n, then carriage return to \r.
std::string escape_instance_line(std::string_view text);
// Left to right: \n, \r, and a backslash before any other character gives that character; a
// backslash at the very end stays.
std::string unescape_instance_line(std::string_view line);

// Where a request's lines come from: the bytes of one connection, in order.
class InstanceReader {
public:
    virtual ~InstanceReader() = default;
    // The next byte; none at the end of the data, on a read error or past a limit.
    virtual std::optional<char> next_byte() = 0;
};

// One line without its "\n" or "\r\n"; none when the data ends (or fails) before a "\n".
std::optional<std::string> read_instance_line(InstanceReader& reader);
// `count` lines, each unescaped and made text (U+FFFD for bytes that aren't UTF-8); none as a
// whole when any line is missing.
std::optional<std::vector<std::string>> read_launch_arguments(InstanceReader& reader, std::size_t count);

}  // namespace tavrik
