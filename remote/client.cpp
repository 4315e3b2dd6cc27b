#include "remote/client.h"

#include <curl/curl.h>

#include <array>
#include <charconv>
#include <map>
#include <mutex>

#include "core/markdown/unicode_text.h"
#include "remote/server_address.h"
#include "shared/hex.h"
#include "shared/utf8.h"

namespace tavrik::remote {

struct Client::Shared {
    CURLSH* handle = nullptr;
    std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;
};

namespace {

constexpr std::string_view kSignInAgain = "Sign in to this server again.";
constexpr std::string_view kSignedOutHere = "This computer has been signed out.";

void lock_share(CURL*, curl_lock_data data, curl_lock_access, void* user) {
    static_cast<std::array<std::mutex, CURL_LOCK_DATA_LAST>*>(user)->at(data).lock();
}

void unlock_share(CURL*, curl_lock_data data, void* user) {
    static_cast<std::array<std::mutex, CURL_LOCK_DATA_LAST>*>(user)->at(data).unlock();
}

struct Download {
    std::string body;
    std::size_t cap = 0;
    bool over_cap = false;
};

thread_local const std::atomic<bool>* calls_stop = nullptr;

// Asked often while a transfer runs, also while it waits: non-zero ends it.
int on_progress(void* flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0;
}

// The transfers under way that a flag stops, by flag. Never destroyed: a thread may still
// leave it while static objects go.
struct StoppableWaits {
    std::mutex lock;
    std::multimap<const std::atomic<bool>*, CURLM*> waiting;
};

StoppableWaits& stoppable_waits() {
    static StoppableWaits* const waits = new StoppableWaits;
    return *waits;
}

// The transfer, run until it ends or the flag is set: waiting on the server, it is woken by
// wake_calls_stopped_by rather than by its next look at the flag, up to a second away.
CURLcode perform_until_stopped(CURL* c, const std::atomic<bool>& stop) {
    CURLM* multi = curl_multi_init();
    if (!multi) return curl_easy_perform(c);
    if (curl_multi_add_handle(multi, c) != CURLM_OK) {
        curl_multi_cleanup(multi);
        return curl_easy_perform(c);
    }
    StoppableWaits& waits = stoppable_waits();
    std::multimap<const std::atomic<bool>*, CURLM*>::iterator listed;
    {
        std::lock_guard g(waits.lock);
        listed = waits.waiting.emplace(&stop, multi);
    }
    // A flag set before the transfer was listed woke nothing: it is looked at before each wait.
    CURLcode done = CURLE_ABORTED_BY_CALLBACK;
    while (!stop.load()) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            done = CURLE_FAILED_INIT;
            break;
        }
        if (running == 0) {
            done = CURLE_FAILED_INIT;
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &left))
                if (message->msg == CURLMSG_DONE) done = message->data.result;
            break;
        }
        if (curl_multi_poll(multi, nullptr, 0, 1000, nullptr) != CURLM_OK) {
            done = CURLE_FAILED_INIT;
            break;
        }
    }
    {
        std::lock_guard g(waits.lock);
        waits.waiting.erase(listed);
    }
    curl_multi_remove_handle(multi, c);
    curl_multi_cleanup(multi);
    return done;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto* d = static_cast<Download*>(user);
    const std::size_t n = size * count;
    if (n > d->cap - d->body.size()) {
        d->over_cap = true;
        return 0;
    }
    d->body.append(data, n);
    return n;
}

// A declared length over the cap stops the transfer before the body is read.
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
    auto* d = static_cast<Download*>(user);
    const std::size_t n = size * count;
    std::string_view line(data, n);
    constexpr std::string_view kLength = "content-length:";
    if (line.size() > kLength.size() &&
        mdtext::equals_ignore_ascii_case(line.substr(0, kLength.size()), kLength)) {
        std::string_view value = mdtext::trim_white(line.substr(kLength.size()));
        std::uint64_t declared = 0;
        auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), declared);
        if ((ec == std::errc() && declared > d->cap) || ec == std::errc::result_out_of_range) {
            d->over_cap = true;
            return 0;
        }
    }
    return n;
}

std::string path_part(std::string_view id) {
    // Ids from the server are used in paths only percent-encoded; "." and ".." whole, which a
    // URL would otherwise take as a step within the path.
    std::string out;
    static constexpr char kHex[] = "0123456789ABCDEF";
    const bool dots = id == "." || id == "..";
    for (unsigned char c : id) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '_' || (c == '.' && !dots) || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

std::string vault_path(std::string_view vault, std::string_view rest = {}) {
    return "/vaults/" + path_part(vault) + std::string(rest);
}

template <typename T, typename Read>
ServerResult<T> read_reply(const ServerResult<std::string>& body, Read read) {
    if (!body) return body.error();
    auto r = read(*body);
    if (!r) return not_server(r.error());
    return std::move(r).value();
}

}  // namespace

ServerError answered(const Reply& reply) {
    ServerError e{ServerError::Kind::Answered, {}, std::nullopt, reply.status};
    auto problem = (reply.status >= 300 && reply.status < 400) ? Result<Problem>(make_error(""))
                                                               : read_problem(reply.body);
    if (problem) {
        e.message = problem->error;
        e.code = problem->code;
    } else {
        e.message = "The server answered " + std::to_string(reply.status) + ".";
    }
    return e;
}

Client::Client(std::string_view typed_address, KeptEntry keychain, ClientConfig config)
    : server_(normalize_server(typed_address)),
      keychain_(std::move(keychain)),
      config_(std::move(config)),
      shared_(std::make_unique<Shared>()) {
    static std::once_flag global;
    std::call_once(global, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    shared_->handle = curl_share_init();
    curl_share_setopt(shared_->handle, CURLSHOPT_LOCKFUNC, lock_share);
    curl_share_setopt(shared_->handle, CURLSHOPT_UNLOCKFUNC, unlock_share);
    curl_share_setopt(shared_->handle, CURLSHOPT_USERDATA, &shared_->locks);
    curl_share_setopt(shared_->handle, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    curl_share_setopt(shared_->handle, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    curl_share_setopt(shared_->handle, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
    if (std::optional<std::string> text = keychain_.read()) {
        if (auto kept = read_kept(*text); kept && kept->access) access_ = kept->access;
    }
}

Client::~Client() {
    if (shared_->handle) curl_share_cleanup(shared_->handle);
}

// ---- session ----

ServerResult<std::string> Client::access_token() {
    std::string token;
    bool fresh = false;
    {
        std::lock_guard lock(session_lock_);
        if (access_) {
            token = *access_;
            fresh = !expires_ || config_.now() < *expires_;
        }
    }
    if (fresh) return token;
    if (auto r = refresh_session(token); !r) return r.error();
    std::lock_guard lock(session_lock_);
    if (!access_) return signed_out(std::string(kSignInAgain));
    return *access_;
}

ServerResult<void> Client::refresh_session(std::string_view failed_token) {
    std::lock_guard refresh(refresh_lock_);
    {
        std::lock_guard lock(session_lock_);
        if (access_ && *access_ != failed_token && (!expires_ || config_.now() < *expires_)) return {};
    }
    std::optional<Kept> kept;
    if (std::optional<std::string> text = keychain_.read()) {
        if (auto r = read_kept(*text)) kept = std::move(r).value();
    }
    if (kept && kept->refresh) {
        ServerResult<Reply> reply = send_request("POST", "/session/refresh",
                                                 {BodyKind::Json, write_refresh_body(*kept->refresh)},
                                                 std::nullopt, std::nullopt, config_.record_cap);
        if (!reply) return reply.error();
        if (reply->status >= 200 && reply->status < 300) {
            auto session = read_session(reply->body);
            if (!session) return not_server(session.error());
            keep_session(*session);
            return {};
        }
        if (reply->status == 401 || reply->status == 403) {
            forget_session();
            return signed_out(std::string(kSignedOutHere));
        }
        return answered(*reply);
    }
    if (kept && kept->access) {
        std::lock_guard lock(session_lock_);
        access_ = kept->access;
        return {};
    }
    return signed_out(std::string(kSignInAgain));
}

void Client::keep_session(const Session& session) {
    Kept kept;
    if (session.refresh) {
        kept.refresh = session.refresh;
    } else {
        kept.access = session.access;
    }
    keychain_.store(write_kept(kept));
    std::optional<Clock::time_point> expires;
    if (session.expires_in) {
        // 80 % of the lifetime, saturating: a huge lifetime is as good as none running out.
        constexpr std::uint64_t kLongest = std::uint64_t{100} * 365 * 24 * 3600;
        const std::uint64_t seconds = std::min(*session.expires_in, kLongest);
        expires = config_.now() + std::chrono::milliseconds(seconds * 800);
    }
    std::lock_guard lock(session_lock_);
    access_ = session.access;
    expires_ = expires;
}

void Client::forget_session() {
    keychain_.store(std::nullopt);
    std::lock_guard lock(session_lock_);
    access_.reset();
    expires_.reset();
}

bool Client::has_session() const {
    {
        std::lock_guard lock(session_lock_);
        if (access_) return true;
    }
    return keychain_.read().has_value();
}

// ---- transport ----

ServerResult<Reply> Client::send_request(std::string_view method, std::string_view path, const RequestBody& body,
                                         const std::optional<std::string>& token,
                                         std::optional<std::chrono::seconds> wait, std::size_t cap) {
    const std::string url = server_ + "/tavrik/v1" + std::string(path);
    const bool https = server_.starts_with("https://");
    const bool plain = server_.starts_with("http://");
    if (!https && !(plain && is_loopback_host(server_host(server_))))
        return unreachable("its address isn't https");

    CURL* c = curl_easy_init();
    if (!c) return unreachable("the HTTP library couldn't start");
    Download download{.cap = cap};
    char error_text[CURL_ERROR_SIZE] = {};
    curl_slist* headers = nullptr;

    curl_easy_setopt(c, CURLOPT_SHARE, shared_->handle);
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, https ? "https" : "http");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_USERAGENT, config_.user_agent.c_str());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error_text);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(config_.connect_timeout.count()));
    const auto timeout = wait ? std::chrono::duration_cast<std::chrono::milliseconds>(*wait) + config_.long_poll_extra
                              : config_.timeout;
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &download);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &download);
    if (plain) curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
    if (config_.ca_file) curl_easy_setopt(c, CURLOPT_CAINFO, config_.ca_file->c_str());
    if (calls_stop) {
        if (calls_stop->load()) {
            curl_easy_cleanup(c);
            return unreachable("the vault is closing");
        }
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, on_progress);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(calls_stop));
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    }

    if (method == "GET") {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    } else {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.bytes.data());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.bytes.size()));
        if (method == "PUT" || method == "DELETE") {
            curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, std::string(method).c_str());
        }
    }
    if (token) headers = curl_slist_append(headers, ("Authorization: Bearer " + *token).c_str());
    if (body.kind == BodyKind::Json) headers = curl_slist_append(headers, "Content-Type: application/json");
    if (body.kind == BodyKind::Bytes)
        headers = curl_slist_append(headers, "Content-Type: application/octet-stream");
    if (body.kind == BodyKind::None && method != "GET") headers = curl_slist_append(headers, "Content-Type:");
    headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);

    const CURLcode done = calls_stop ? perform_until_stopped(c, *calls_stop) : curl_easy_perform(c);
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(c);

    if (done != CURLE_OK && calls_stop && calls_stop->load()) return unreachable("the vault is closing");
    if (download.over_cap) return unreachable("its reply is larger than " + std::to_string(cap) + " bytes");
    if (done != CURLE_OK) {
        ServerError e = unreachable(error_text[0] ? std::string(error_text) : std::string(curl_easy_strerror(done)));
        e.timed_out = done == CURLE_OPERATION_TIMEDOUT;
        return e;
    }
    return Reply{static_cast<std::uint16_t>(status), std::move(download.body)};
}

ServerResult<std::string> Client::call_server(std::string_view method, std::string_view path,
                                              const RequestBody& body, std::optional<std::chrono::seconds> wait,
                                              std::size_t cap) {
    bool retried = false;
    while (true) {
        ServerResult<std::string> token = access_token();
        if (!token) return token.error();
        ServerResult<Reply> reply = send_request(method, path, body, *token, wait, cap);
        if (!reply) return reply.error();
        if (reply->status >= 200 && reply->status < 300) return std::move(reply->body);
        ServerError refusal = answered(*reply);
        if (reply->status != 401) return refusal;
        if (refusal.code == "expired" && !retried) {
            if (auto r = refresh_session(*token); !r) return r.error();
            retried = true;
            continue;
        }
        forget_session();
        return signed_out(refusal.message);
    }
}

ServerResult<std::string> Client::call_without_session(std::string_view method, std::string_view path,
                                                       const RequestBody& body) {
    ServerResult<Reply> reply = send_request(method, path, body, std::nullopt, std::nullopt, config_.record_cap);
    if (!reply) return reply.error();
    if (reply->status < 200 || reply->status >= 300) return answered(*reply);
    return std::move(reply->body);
}

ServerResult<void> Client::post_for_session(std::string_view path, std::string body) {
    auto session = read_reply<Session>(call_without_session("POST", path, {BodyKind::Json, std::move(body)}),
                                       read_session);
    if (!session) return session.error();
    keep_session(*session);
    return {};
}

// ---- endpoints ----

ServerResult<Info> Client::get_info() { return read_reply<Info>(call_without_session("GET", "/info", {}), read_info); }

ServerResult<void> Client::sign_in(std::string_view user, std::string_view password, const Device& device) {
    return post_for_session("/session", write_sign_in_body(user, password, device));
}

ServerResult<void> Client::setup_server(std::string_view code, std::string_view name, std::string_view password,
                                        const Device& device) {
    return post_for_session("/setup", write_setup_body(code, device, name, password));
}

ServerResult<VaultInfo> Client::redeem_invite(std::string_view code, std::string_view name,
                                              const std::optional<std::string>& password, const Device& device) {
    auto redeemed = read_reply<Redeemed>(
        call_without_session("POST", "/invite/redeem", {BodyKind::Json, write_invite_body(code, name, password, device)}),
        read_redeemed);
    if (!redeemed) return redeemed.error();
    keep_session(redeemed->session);
    return std::move(redeemed->vault);
}

ServerResult<Person> Client::sign_in_with_token(std::string_view token) {
    keep_session(Session{.access = std::string(mdtext::trim_white(token))});
    return get_me();
}

ServerResult<Person> Client::get_me() {
    return read_reply<Person>(call_server("GET", "/me", {}, std::nullopt, config_.record_cap), read_person);
}

ServerResult<std::vector<VaultInfo>> Client::list_vaults() {
    return read_reply<std::vector<VaultInfo>>(call_server("GET", "/vaults", {}, std::nullopt, config_.record_cap),
                                              read_vault_list);
}

ServerResult<Changes> Client::get_changes(std::string_view vault, std::uint64_t since, std::uint32_t wait_seconds) {
    const std::string path =
        vault_path(vault, "/changes?since=" + std::to_string(since) + "&wait=" + std::to_string(wait_seconds));
    return read_reply<Changes>(
        call_server("GET", path, {}, std::chrono::seconds(wait_seconds), config_.record_cap), read_changes);
}

ServerResult<std::string> Client::get_page(std::string_view vault, std::string_view page,
                                           const std::vector<std::uint8_t>& since) {
    return call_server("GET", vault_path(vault, "/pages/" + path_part(page) + "?since=" + hex_encode(since)), {},
                       std::nullopt, config_.file_cap);
}

ServerResult<Written> Client::post_page_update(std::string_view vault, std::string_view page, std::string update) {
    return read_reply<Written>(call_server("POST", vault_path(vault, "/pages/" + path_part(page)),
                                           {BodyKind::Bytes, std::move(update)}, std::nullopt, config_.record_cap),
                               read_written);
}

ServerResult<std::vector<Version>> Client::get_page_versions(std::string_view vault, std::string_view page) {
    return read_reply<std::vector<Version>>(
        call_server("GET", vault_path(vault, "/pages/" + path_part(page) + "/versions"), {}, std::nullopt,
                    config_.record_cap),
        read_version_list);
}

ServerResult<std::string> Client::get_page_version(std::string_view vault, std::string_view page, std::uint64_t n) {
    ServerResult<std::string> body =
        call_server("GET", vault_path(vault, "/pages/" + path_part(page) + "/versions/" + std::to_string(n)), {},
                    std::nullopt, config_.file_cap);
    if (!body) return body;
    if (auto bad = first_invalid_utf8(*body))
        return not_server("invalid UTF-8 sequence at byte " + std::to_string(*bad));
    return body;
}

ServerResult<Written> Client::put_node(std::string_view vault, std::string_view node, const NodeUpdate& update) {
    return read_reply<Written>(call_server("PUT", vault_path(vault, "/nodes/" + path_part(node)),
                                           {BodyKind::Json, write_node_update(update)}, std::nullopt,
                                           config_.record_cap),
                               read_written);
}

ServerResult<void> Client::delete_node(std::string_view vault, std::string_view node,
                                       const std::map<std::string, Seen>& seen) {
    auto r = call_server("DELETE", vault_path(vault, "/nodes/" + path_part(node)),
                         {BodyKind::Json, write_removal_body(seen)}, std::nullopt, config_.record_cap);
    if (!r) return r.error();
    return {};
}

ServerResult<std::string> Client::get_file(std::string_view vault, std::string_view file) {
    return call_server("GET", vault_path(vault, "/files/" + path_part(file)), {}, std::nullopt, config_.file_cap);
}

ServerResult<void> Client::put_file(std::string_view vault, std::string_view file, std::string bytes) {
    auto r = call_server("PUT", vault_path(vault, "/files/" + path_part(file)), {BodyKind::Bytes, std::move(bytes)},
                         std::nullopt, config_.record_cap);
    if (!r) return r.error();
    return {};
}

void Client::sign_out() {
    (void)call_server("DELETE", "/session", {}, std::nullopt, config_.record_cap);
    forget_session();
}

void stop_calls_on(const std::atomic<bool>* flag) { calls_stop = flag; }

void wake_calls_stopped_by(const std::atomic<bool>* flag) {
    StoppableWaits& waits = stoppable_waits();
    std::lock_guard g(waits.lock);
    const auto [from, to] = waits.waiting.equal_range(flag);
    for (auto it = from; it != to; ++it) curl_multi_wakeup(it->second);
}

}  // namespace tavrik::remote
