#include "plugin/reach/reach_rules.h"

#include "core/markdown/unicode_text.h"
#include "fs/vault_path.h"

namespace tavrik {

namespace {

class NetReachRules final : public ReachRules {
public:
    PatternsOrProblems<SitePattern> parse_site_pattern(const std::vector<std::string>& hosts) const override {
        return tavrik::parse_site_pattern(hosts);
    }
    PatternsOrProblems<SocketPattern> parse_socket_pattern(const std::vector<std::string>& sockets) const override {
        return tavrik::parse_socket_pattern(sockets);
    }
    Result<SitePattern> check_url_against_sites(const std::vector<SitePattern>& sites, std::string_view url) const override {
        auto admitted = tavrik::check_url_against_sites(sites, url);
        if (!admitted) return std::move(admitted).take_error();
        auto text = find_site(sites, *admitted);
        for (const SitePattern& site : sites)
            if (site.text == *text) return site;
        return make_error("no site admits it");
    }
    bool is_local_host(std::string_view host) const override { return tavrik::is_local_host(host); }
};

}  // namespace

const ReachRules& net_reach_rules() {
    static const NetReachRules rules;
    return rules;
}

bool is_path_inside_folder(std::string_view path) {
    for (char c : path) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) return false;
    }
    return is_exact_vault_path(path);
}

std::optional<std::string> lowercase_extension(std::string_view path) {
    auto ext = extension_of(path);
    if (!ext) return std::nullopt;
    return mdtext::lower_ascii(*ext);
}

}  // namespace tavrik
