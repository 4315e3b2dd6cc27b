#pragma once
// The loopback vault server (server/vault_server.mjs) run for a test: started on 127.0.0.1,
// over http or over https with a CA openssl makes for this run, and driven through its
// control lines.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "shared/tests/line_child.h"
#include "shared/tests/outside_tools.h"

namespace tavrik::remote::testing {

class VaultServer {
public:
    struct Tls {
        std::filesystem::path ca, cert, key;
    };

    // Why the server can't run here, or none once it listens.
    std::optional<std::string> start(bool tls = false) {
        const char* root = std::getenv("TAVRIK_SOURCE_DIR");
        const std::filesystem::path checkout = root ? root : ".";
        const auto modules = checkout / "third_party/npm/node_modules";
        if (!std::filesystem::exists(modules / "yjs/package.json") ||
            !std::filesystem::exists(modules / "@noble/hashes/package.json") ||
            !std::filesystem::exists(modules / "ws/package.json"))
            return "yjs, ws and @noble/hashes are not installed (run scripts/setup)";
        if (std::system("node --version > /dev/null 2>&1") != 0) return "node is not on PATH";
        std::vector<std::string> args{"node", (checkout / "remote/tests/server/vault_server.mjs").string(),
                                      std::filesystem::absolute(modules).string()};
        if (tls) {
            if (auto why = make_tls()) return why;
            args.insert(args.end(), {"--tls", tls_.cert.string(), tls_.key.string()});
        }
        child_.kill_at_end = true;
        if (auto why = child_.start(std::move(args))) return why;
        const nlohmann::json hello = child_.read_line();
        if (!hello.is_object() || !hello.contains("port")) return "the vault server did not start";
        port_ = hello["port"].get<int>();
        return std::nullopt;
    }

    ~VaultServer() {
        if (!tls_dir_.empty()) std::filesystem::remove_all(tls_dir_);
    }

    int port() const { return port_; }
    std::string address() const {
        return std::string(tls_dir_.empty() ? "http" : "https") + "://" + (tls_dir_.empty() ? "127.0.0.1" : "localhost") +
               ":" + std::to_string(port_);
    }
    const Tls& tls() const { return tls_; }

    nlohmann::json call(const nlohmann::json& request) { return child_.call(request); }
    std::filesystem::path modules() const {
        const char* root = std::getenv("TAVRIK_SOURCE_DIR");
        return std::filesystem::absolute(std::filesystem::path(root ? root : ".") / "third_party/npm/node_modules");
    }

    nlohmann::json must(const nlohmann::json& request) {
        auto answer = call(request);
        EXPECT_TRUE(answer.is_object() && answer.value("ok", false)) << request.dump() << " -> " << answer.dump();
        return answer;
    }

    // The requests seen: method, path and authorization of each.
    nlohmann::json log() { return must({{"cmd", "log"}})["log"]; }

    // A user with an editor's role in vault "v1", named "Team".
    void add_team(const std::string& name = "ann@example.org", const std::string& password = "pw") {
        must({{"cmd", "user"}, {"name", name}, {"password", password}});
        must({{"cmd", "vault"}, {"id", "v1"}, {"name", "Team"}, {"about", "Our notes"}});
        must({{"cmd", "role"}, {"user", name}, {"vault", "v1"}, {"role", "editor"}});
    }

private:
    testing_child::LineChild child_;
    int port_ = 0;
    std::filesystem::path tls_dir_;
    Tls tls_;

    std::optional<std::string> make_tls() {
        if (std::system("openssl version > /dev/null 2>&1") != 0) return "openssl is not on PATH";
        tls_dir_ = std::filesystem::temp_directory_path() / ("tavrik-tls-" + std::to_string(getpid()) + "-" +
                                                             std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        std::filesystem::create_directories(tls_dir_);
        tls_ = {tls_dir_ / "ca.pem", tls_dir_ / "cert.pem", tls_dir_ / "key.pem"};
        const std::string d = tls_dir_.string();
        const std::string script =
            "cd '" + d + "' && "
            "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout ca.key -out ca.pem "
            "-days 2 -subj /CN=tavrik-test-ca >/dev/null 2>&1 && "
            "openssl req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout key.pem -out cert.csr "
            "-subj /CN=localhost >/dev/null 2>&1 && "
            "printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\\n' > ext.cnf && "
            "openssl x509 -req -in cert.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out cert.pem -days 2 "
            "-extfile ext.cnf >/dev/null 2>&1";
        if (std::system(script.c_str()) != 0) return "openssl couldn't make the test CA";
        return std::nullopt;
    }
};

}  // namespace tavrik::remote::testing

#define TAVRIK_START_VAULT_SERVER(server, ...)                                 \
    do {                                                                       \
        if (auto why = (server).start(__VA_ARGS__)) TAVRIK_MISSING_TOOL(*why); \
    } while (0)
