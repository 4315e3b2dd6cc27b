#include "app/process/instance/instance_request.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "shared/utf8.h"

namespace tavrik {

std::vector<std::string> launch_arguments() {
    std::vector<std::string> args;
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t at = 0;
    bool program = true;
    while (at < all.size()) {
        std::size_t end = all.find('\0', at);
        if (end == std::string::npos) end = all.size();
        if (!program) args.push_back(lossy_utf8(std::string_view(all).substr(at, end - at)));
        program = false;
        at = end + 1;
    }
    return args;
}

InstanceRequest build_instance_request() {
    InstanceRequest request;
    request.args = launch_arguments();
    std::error_code ec;
    std::filesystem::path cwd = std::filesystem::current_path(ec);
    if (!ec) request.working_dir = lossy_utf8(cwd.string());
    return request;
}

InstanceRequest plugin_installed_request(std::string_view plugin_id) {
    return InstanceRequest{{}, {std::string(kPluginInstalledArg), std::string(plugin_id)}};
}

std::optional<std::string> installed_plugin_of(const InstanceRequest& request) {
    if (request.args.size() != 2 || request.args[0] != kPluginInstalledArg) return std::nullopt;
    return request.args[1];
}

std::string escape_instance_line(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out;
}

std::string unescape_instance_line(std::string_view line) {
    std::string out;
    out.reserve(line.size());
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '\\' || i + 1 == line.size()) {
            out += line[i];
            continue;
        }
        char next = line[++i];
        out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return out;
}

std::optional<std::string> read_instance_line(InstanceReader& reader) {
    std::string out;
    while (std::optional<char> c = reader.next_byte()) {
        if (*c == '\n') {
            if (!out.empty() && out.back() == '\r') out.pop_back();
            return out;
        }
        out += *c;
    }
    return std::nullopt;
}

std::optional<std::vector<std::string>> read_launch_arguments(InstanceReader& reader, std::size_t count) {
    std::vector<std::string> args;
    for (std::size_t i = 0; i < count; ++i) {
        std::optional<std::string> line = read_instance_line(reader);
        if (!line) return std::nullopt;
        args.push_back(lossy_utf8(unescape_instance_line(*line)));
    }
    return args;
}

}  // namespace tavrik
