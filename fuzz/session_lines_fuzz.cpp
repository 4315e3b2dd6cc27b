// Session and workspace lines: any bytes read without a fault; a group line read and written
// is a fixed point, and so is a session text.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ui/pages/settings/session_file.h"
#include "ui/pages/settings/workspace_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (text.find('\n') == std::string_view::npos) {
        tavrik::session::TabGroup group = tavrik::session::parse_group_line(text);
        std::string once = tavrik::session::write_group_lines(group);
        if (tavrik::session::parse_group_line(once) != group) __builtin_trap();
        if (tavrik::session::write_group_lines(tavrik::session::parse_group_line(once)) != once) __builtin_trap();
    }
    tavrik::AppSession session = tavrik::parse_session(text);
    std::string written = tavrik::session_text(session);
    if (tavrik::session_text(tavrik::parse_session(written)) != written) __builtin_trap();
    tavrik::Workspace workspace = tavrik::parse_workspace(text, "/vault");
    std::string kept = tavrik::workspace_text(workspace, "/vault");
    if (tavrik::workspace_text(tavrik::parse_workspace(kept, "/vault"), "/vault") != kept) __builtin_trap();
    return 0;
}
