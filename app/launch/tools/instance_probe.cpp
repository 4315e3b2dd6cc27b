// Claims the single instance of a configuration home and runs its hand-over listener, then
// prints every launch handed over as one JSON line {"folder":…,"args":[…]}. Prints "ready"
// once listening, "unclaimed" or "handed-over" otherwise; ends when standard input closes.
// With "drop-after-one" it lets go of the receiver after the first launch and prints "dropped".
// The hostile-client and two-process tests drive it.

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string_view>
#include <nlohmann/json.hpp>
#include <thread>

#include "app/process/instance/claim_instance.h"
#include "app/process/instance/instance_listener.h"

int instance_probe_main(int argc, char** argv) {
    const bool drop_after_one = argc == 3 && std::string_view(argv[2]) == "drop-after-one";
    if (argc != 2 && !drop_after_one) {
        std::fprintf(stderr, "usage: instance_probe CONFIG_HOME [drop-after-one]\n");
        return 2;
    }
    using namespace tavrik;
    InstanceClaim claim = claim_instance(argv[1], build_instance_request());
    if (std::holds_alternative<instance_claim::HandedOver>(claim)) {
        std::puts("handed-over");
        return 0;
    }
    if (std::holds_alternative<instance_claim::Unclaimed>(claim)) {
        std::puts("unclaimed");
        return 1;
    }
    Receiver<InstanceRequest> rx =
        start_instance_listener(std::move(std::get<instance_claim::Primary>(claim).instance), nullptr);
    std::puts("ready");
    std::fflush(stdout);
    std::thread printer([rx = std::move(rx), drop_after_one]() mutable {
        for (;;) {
            Received<InstanceRequest> got = rx.recv();
            if (!got.has_value()) return;
            nlohmann::json line = {{"folder", got.value->working_dir}, {"args", got.value->args}};
            std::puts(line.dump().c_str());
            std::fflush(stdout);
            if (drop_after_one) {
                { Receiver<InstanceRequest> gone = std::move(rx); }
                std::puts("dropped");
                std::fflush(stdout);
                return;
            }
        }
    });
    printer.detach();
    char c;
    while (::read(0, &c, 1) > 0) {
    }
    std::_Exit(0);
}
