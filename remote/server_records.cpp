#include "remote/server_records.h"

#include <re2/re2.h>

#include "core/markdown/unicode_text.h"
#include "remote/json_write.h"
#include "shared/hex.h"
#include "shared/record_read.h"
#include "shared/utf8.h"

namespace tavrik::remote {
namespace {

constexpr std::string_view kSignInNames[] = {"token", "password", "invite", "browser"};

using P = FieldPresence;

const RecordForm<Field> kFieldForm{"Field",
                                   {
                                       record_field("label", &Field::label, json_text, P::Optional),
                                       record_field("placeholder", &Field::placeholder, json_text, P::Optional),
                                       record_field("kind", &Field::kind, json_text, P::Optional),
                                       record_field("min", &Field::min, json_u32, P::Optional),
                                       record_field("pattern", &Field::pattern, json_text, P::Optional),
                                       record_field("invalid", &Field::invalid, json_text, P::Optional),
                                   }};

const RecordForm<Fields> kFieldsForm{"Fields",
                                     {
                                         record_field("user", &Fields::user, record_reader(kFieldForm), P::Optional),
                                         record_field("password", &Fields::password, record_reader(kFieldForm),
                                                      P::Optional),
                                     }};

Result<std::vector<std::string>> text_list(const JsonNode& n) { return read_list<std::string>(n, json_text); }

const RecordForm<Info> kInfoForm{"Info",
                                 {
                                     record_field("name", &Info::name, json_text),
                                     record_field("auth", &Info::auth, text_list),
                                     record_field("fields", &Info::fields, record_reader(kFieldsForm), P::Defaulted),
                                 }};

const RecordForm<Session> kSessionForm{"Session",
                                       {
                                           record_field("access", &Session::access, json_text),
                                           record_field("expires_in", &Session::expires_in, json_u64, P::Optional),
                                           record_field("refresh", &Session::refresh, json_text, P::Optional),
                                       }};

const RecordForm<Person> kPersonForm{"Person",
                                     {
                                         record_field("id", &Person::id, json_text),
                                         record_field("name", &Person::name, json_text),
                                         record_field("color", &Person::color, json_text),
                                     }};

const RecordForm<Problem> kProblemForm{"Problem",
                                       {
                                           record_field("error", &Problem::error, json_text),
                                           record_field("code", &Problem::code, json_text, P::Optional),
                                       }};

const RecordForm<Kept> kKeptForm{"Kept",
                                 {
                                     record_field("refresh", &Kept::refresh, json_text, P::Optional),
                                     record_field("access", &Kept::access, json_text, P::Optional),
                                 }};

const RecordForm<VaultInfo> kVaultInfoForm{
    "VaultInfo",
    {
        record_field("id", &VaultInfo::id, json_text),
        record_field("name", &VaultInfo::name, json_text),
        record_field("role", &VaultInfo::role, json_enum<Role>(kRoleNames)),
        record_field("pages", &VaultInfo::pages, json_u64, P::Optional),
        record_field("about", &VaultInfo::about, json_text, P::Optional),
    }};

const RecordForm<Redeemed> kRedeemedForm{"Redeemed",
                                         {
                                             record_field("session", &Redeemed::session, record_reader(kSessionForm)),
                                             record_field("vault", &Redeemed::vault, record_reader(kVaultInfoForm)),
                                         }};

const RecordForm<Node> kNodeForm{"Node",
                                 {
                                     record_field("id", &Node::id, json_text),
                                     record_field("parent", &Node::parent, json_text, P::Optional),
                                     record_field("name", &Node::name, json_text),
                                     record_field("kind", &Node::kind, json_enum<NodeKind>(kKindNames)),
                                     record_field("hash", &Node::hash, json_text, P::Optional),
                                     record_field("size", &Node::size, json_u64, P::Defaulted),
                                     record_field("modified", &Node::modified, json_u64, P::Defaulted),
                                     record_field("deleted", &Node::deleted, json_bool, P::Defaulted),
                                     record_field("width", &Node::width, json_u32, P::Optional),
                                     record_field("height", &Node::height, json_u32, P::Optional),
                                     record_field("seq", &Node::seq, json_u64, P::Defaulted),
                                     record_field("created_by", &Node::created_by, json_text, P::Optional),
                                     record_field("created", &Node::created, json_u64, P::Defaulted),
                                     record_field("changed_by", &Node::changed_by, json_text, P::Optional),
                                 }};

Result<std::vector<Node>> node_list(const JsonNode& n) { return read_list<Node>(n, record_reader(kNodeForm)); }

const RecordForm<Changes> kChangesForm{"Changes",
                                       {
                                           record_field("seq", &Changes::seq, json_u64),
                                           record_field("nodes", &Changes::nodes, node_list),
                                           record_field("whole", &Changes::whole, json_bool, P::Defaulted),
                                           record_field("role", &Changes::role, json_enum<Role>(kRoleNames)),
                                       }};

const RecordForm<Written> kWrittenForm{"Written",
                                       {
                                           record_field("seq", &Written::seq, json_u64),
                                           record_field("node", &Written::node, record_reader(kNodeForm)),
                                       }};

const RecordForm<Version> kVersionForm{"Version",
                                       {
                                           record_field("n", &Version::n, json_u64),
                                           record_field("started", &Version::started, json_u64),
                                           record_field("ended", &Version::ended, json_u64),
                                           record_field("author", &Version::author, record_reader(kPersonForm)),
                                       }};

template <typename T>
Result<std::vector<T>> read_list_text(std::string_view text, const RecordForm<T>& form) {
    Result<JsonNode> tree = read_json_tree(text);
    if (!tree) return std::move(tree).take_error();
    return read_list<T>(*tree, record_reader(form));
}

void append_device(std::string& out, const Device& device) {
    out += "{";
    append_key(out, "id", false);
    append_json_string(out, device.id);
    append_key(out, "name");
    append_json_string(out, device.name);
    out += "}";
}

bool looks_like_email(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        if (mdtext::is_white_space(next_utf8(text, i))) return false;
    }
    const std::size_t at = text.rfind('@');
    if (at == std::string_view::npos || at == 0) return false;
    const std::string_view domain = text.substr(at + 1);
    if (domain.find('.') == std::string_view::npos) return false;
    if (domain.front() == '.' || domain.back() == '.') return false;
    return domain.find("..") == std::string_view::npos;
}

}  // namespace

std::string_view role_name(Role role) { return kRoleNames[static_cast<std::size_t>(role)]; }
std::string_view node_kind_text(NodeKind kind) { return kKindNames[static_cast<std::size_t>(kind)]; }

bool role_writes(std::optional<Role> role) {
    return !role || (*role != Role::Reader && *role != Role::Commenter);
}

Result<Info> read_info(std::string_view body) { return read_record_text(body, kInfoForm); }
Result<Session> read_session(std::string_view body) { return read_record_text(body, kSessionForm); }
Result<Person> read_person(std::string_view body) { return read_record_text(body, kPersonForm); }
Result<Problem> read_problem(std::string_view body) { return read_record_text(body, kProblemForm); }
Result<Kept> read_kept(std::string_view text) { return read_record_text(text, kKeptForm); }
Result<Redeemed> read_redeemed(std::string_view body) { return read_record_text(body, kRedeemedForm); }
Result<std::vector<VaultInfo>> read_vault_list(std::string_view body) {
    return read_list_text(body, kVaultInfoForm);
}
Result<Changes> read_changes(std::string_view body) { return read_record_text(body, kChangesForm); }
Result<Written> read_written(std::string_view body) { return read_record_text(body, kWrittenForm); }
Result<std::vector<Version>> read_version_list(std::string_view body) {
    return read_list_text(body, kVersionForm);
}

std::string write_sign_in_body(std::string_view user, std::string_view password, const Device& device) {
    std::string out = "{";
    append_text_member(out, "user", user, false);
    append_text_member(out, "password", password);
    append_key(out, "device");
    append_device(out, device);
    return out + "}";
}

std::string write_invite_body(std::string_view code, std::string_view name,
                              const std::optional<std::string>& password, const Device& device) {
    std::string out = "{";
    append_text_member(out, "code", code, false);
    append_text_member(out, "name", name);
    if (password) append_text_member(out, "password", *password);
    append_key(out, "device");
    append_device(out, device);
    return out + "}";
}

std::string write_setup_body(std::string_view code, const Device& device, std::string_view name,
                             std::string_view password) {
    std::string out = "{";
    append_text_member(out, "code", code, false);
    append_key(out, "device");
    append_device(out, device);
    append_text_member(out, "name", name);
    append_text_member(out, "password", password);
    return out + "}";
}

std::string write_refresh_body(std::string_view refresh) {
    std::string out = "{";
    append_text_member(out, "refresh", refresh, false);
    return out + "}";
}

std::string write_node_update(const NodeUpdate& u) {
    std::string out = "{";
    bool first = true;
    auto text = [&](std::string_view key, std::string_view value) {
        append_text_member(out, key, value, !first);
        first = false;
    };
    if (u.parent) text("parent", *u.parent);
    text("name", u.name);
    text("kind", node_kind_text(u.kind));
    if (u.hash) text("hash", *u.hash);
    append_key(out, "size");
    out += std::to_string(u.size);
    if (u.base) text("base", *u.base);
    if (u.width) {
        append_key(out, "width");
        out += std::to_string(*u.width);
    }
    if (u.height) {
        append_key(out, "height");
        out += std::to_string(*u.height);
    }
    return out + "}";
}

std::string write_removal_body(const std::map<std::string, Seen>& seen) {
    std::string out = "{\"seen\":{";
    bool first = true;
    for (const auto& [id, value] : seen) {
        append_key(out, id, !first);
        first = false;
        if (const auto* page = std::get_if<SeenPage>(&value)) {
            out += "{\"page\":\"" + hex_encode(page->version) + "\"}";
        } else if (const auto* file = std::get_if<SeenFile>(&value)) {
            out += "{\"file\":";
            if (file->hash) {
                append_json_string(out, *file->hash);
            } else {
                out += "null";
            }
            out += "}";
        } else {
            out += "\"folder\"";
        }
    }
    return out + "}}";
}

std::string write_kept(const Kept& kept) {
    std::string out = "{";
    if (kept.refresh) append_text_member(out, "refresh", *kept.refresh, false);
    if (kept.access) append_text_member(out, "access", *kept.access, kept.refresh.has_value());
    return out + "}";
}

std::vector<SignInKind> sign_in_kinds(const std::vector<std::string>& auth) {
    std::vector<SignInKind> out;
    for (const std::string& a : auth)
        for (std::size_t i = 0; i < std::size(kSignInNames); ++i)
            if (a == kSignInNames[i]) out.push_back(static_cast<SignInKind>(i));
    return out;
}

std::optional<std::string> check_entry(const std::optional<Field>& field, std::string_view text,
                                       std::string_view built_in_label) {
    if (!field) return std::nullopt;
    const std::string label = field->label.value_or(std::string(built_in_label));
    auto failed = [&](std::string own) { return field->invalid.value_or(std::move(own)); };
    if (field->min && utf8_char_count(text) < *field->min) {
        return failed(label + " needs at least " + std::to_string(*field->min) +
                      (*field->min == 1 ? " character." : " characters."));
    }
    if (field->kind == "email" && !looks_like_email(text))
        return failed(label + " doesn't look like an email address.");
    if (field->pattern) {
        // A server's pattern runs only through RE2: linear time, whatever the pattern.
        RE2::Options options;
        options.set_log_errors(false);
        const RE2 whole("^(?:" + *field->pattern + ")$", options);
        if (whole.ok() && !RE2::FullMatch(text, whole))
            return failed(label + " isn't in the form this server wants.");
    }
    return std::nullopt;
}

}  // namespace tavrik::remote
