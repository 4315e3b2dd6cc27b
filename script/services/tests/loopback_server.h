#pragma once
// The Python loopback server of script/tests/net/http_server.py, started for one test and
// killed after it, and a grant whose [net] sites are the given hosts.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "plugin/grants.h"
#include "plugin/net/sites.h"
#include "script/services/http_request.h"

namespace tavrik::script::testing {

class LoopbackServer {
public:
    LoopbackServer() = default;
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;
    ~LoopbackServer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    // False when python3 couldn't start it. With a folder it serves HTTPS under a test CA made
    // there (openssl).
    bool start(const std::string& tls_folder = {}) {
        int out[2];
        if (::pipe(out) != 0) return false;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            ::close(out[1]);
            if (tls_folder.empty())
                ::execlp("python3", "python3", "script/tests/net/http_server.py", static_cast<char*>(nullptr));
            else
                ::execlp("python3", "python3", "script/tests/net/http_server.py", "--tls", tls_folder.c_str(),
                         static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        std::string line;
        char c;
        while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
        ::close(out[0]);
        port_ = std::atoi(line.c_str());
        if (const std::size_t blank = line.find(' '); blank != std::string::npos) ca_file_ = line.substr(blank + 1);
        return pid_ > 0 && port_ > 0;
    }

    int port() const { return port_; }
    const std::string& ca_file() const { return ca_file_; }
    std::string at(const std::string& host = "127.0.0.1") const { return "http://" + host + ":" + std::to_string(port_); }

    // Every request since the last call, oldest first.
    std::vector<nlohmann::json> log() const {
        HttpCall call{"GET", at() + "/log", "127.0.0.1", {}, std::nullopt, false, {}};
        auto got = http_exchange(call, HttpLimits{});
        std::vector<nlohmann::json> out;
        if (const auto* answer = std::get_if<HttpAnswer>(&got)) {
            std::istringstream lines(answer->body);
            for (std::string line; std::getline(lines, line);) out.push_back(nlohmann::json::parse(line));
        }
        return out;
    }

private:
    pid_t pid_ = -1;
    int port_ = 0;
    std::string ca_file_;
};

inline EffectiveGrant web_grant(const std::vector<std::string>& sites) {
    EffectiveGrant grant;
    grant.id = "demo.web";
    grant.name = "demo.web";
    grant.permissions.insert(Permission::Net);
    grant.permissions.insert(Permission::Accounts);
    grant.sites = std::get<std::vector<SitePattern>>(parse_site_pattern(sites));
    return grant;
}

}  // namespace tavrik::script::testing
