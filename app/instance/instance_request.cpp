#include "app/instance/instance_request.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace tavrik {

InstanceRequest build_instance_request() {
    InstanceRequest request;
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t at = 0;
    while (at < all.size()) {
        std::size_t end = all.find('\0', at);
        if (end == std::string::npos) end = all.size();
        request.args.push_back(all.substr(at, end - at));
        at = end + 1;
    }
    std::error_code ec;
    std::filesystem::path cwd = std::filesystem::current_path(ec);
    if (!ec) request.cwd = cwd.string();
    return request;
}

}  // namespace tavrik
