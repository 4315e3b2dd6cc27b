#pragma once
// The loopback vault server (server/vault_server.mjs) run for a test: started on 127.0.0.1,
// over http or over https with a CA openssl makes for this run, and driven through its
// control lines.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "shared/tests/outside_tools.h"

extern char** environ;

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
            !std::filesystem::exists(modules / "@noble/hashes/package.json"))
            return "yjs and @noble/hashes are not installed (run scripts/setup)";
        if (std::system("node --version > /dev/null 2>&1") != 0) return "node is not on PATH";
        std::vector<std::string> args{"node", (checkout / "remote/tests/server/vault_server.mjs").string(),
                                      std::filesystem::absolute(modules).string()};
        if (tls) {
            if (auto why = make_tls()) return why;
            args.insert(args.end(), {"--tls", tls_.cert.string(), tls_.key.string()});
        }
        signal(SIGPIPE, SIG_IGN);
        int to_child[2], from_child[2];
        if (pipe(to_child) != 0 || pipe(from_child) != 0) return "no pipes";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
        posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
        posix_spawn_file_actions_addclose(&actions, to_child[1]);
        posix_spawn_file_actions_addclose(&actions, from_child[0]);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const int spawned = posix_spawnp(&pid_, "node", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(to_child[0]);
        close(from_child[1]);
        if (spawned != 0) return "node could not be started";
        in_ = fdopen(to_child[1], "w");
        out_ = fdopen(from_child[0], "r");
        const nlohmann::json hello = read_line();
        if (!hello.is_object() || !hello.contains("port")) return "the vault server did not start";
        port_ = hello["port"].get<int>();
        return std::nullopt;
    }

    ~VaultServer() {
        if (in_) fclose(in_);
        if (out_) fclose(out_);
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (!tls_dir_.empty()) std::filesystem::remove_all(tls_dir_);
    }

    int port() const { return port_; }
    std::string address() const {
        return std::string(tls_dir_.empty() ? "http" : "https") + "://" + (tls_dir_.empty() ? "127.0.0.1" : "localhost") +
               ":" + std::to_string(port_);
    }
    const Tls& tls() const { return tls_; }

    nlohmann::json call(const nlohmann::json& request) {
        const std::string line = request.dump() + "\n";
        if (fputs(line.c_str(), in_) < 0 || fflush(in_) != 0) return nullptr;
        return read_line();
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
    pid_t pid_ = -1;
    FILE* in_ = nullptr;
    FILE* out_ = nullptr;
    int port_ = 0;
    std::filesystem::path tls_dir_;
    Tls tls_;

    nlohmann::json read_line() {
        std::string answer;
        char buf[65536];
        while (fgets(buf, sizeof buf, out_)) {
            answer += buf;
            if (!answer.empty() && answer.back() == '\n') break;
        }
        if (answer.empty()) return nullptr;
        return nlohmann::json::parse(answer, nullptr, false);
    }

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
