#pragma once
// What a second start hands to the running instance: its own arguments as the system gives
// them (the program first) and its working folder (empty when unreadable).

#include <string>
#include <vector>

namespace tavrik {

struct InstanceRequest {
    std::vector<std::string> args;
    std::string cwd;
    friend bool operator==(const InstanceRequest&, const InstanceRequest&) = default;
};

InstanceRequest build_instance_request();

}  // namespace tavrik
