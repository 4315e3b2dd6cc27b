#include "remote/server_records.h"

#include <gtest/gtest.h>

namespace tavrik::remote {
namespace {

TEST(ServerRecords, ReadsRepliesByTheRules) {
    struct Case {
        std::string body;
        std::string error;  // empty: reads
        const char* name;
    };
    const Case nodes[] = {
        {R"({"id":"n","name":"a","kind":"page"})", "", "only the required keys"},
        {R"({"id":"n","name":"a"})", "missing field `kind`", "no kind"},
        {R"({"id":"n","name":"a","kind":"link"})",
         "unknown variant `link`, expected one of `folder`, `page`, `file`", "unknown kind"},
        {R"({"id":"n","name":"a","kind":"page","size":-1})", "invalid value: integer `-1`, expected u64",
         "negative size"},
        {R"({"id":"n","name":"a","kind":"page","size":1.5})",
         "invalid type: floating point `1.5`, expected u64", "fractional size"},
        {R"({"id":"n","name":"a","kind":"file","width":4294967296})",
         "invalid value: integer `4294967296`, expected u32", "width past u32"},
        {R"({"id":"n","name":"a","kind":"file","width":4294967295})", "", "width at u32's top"},
        {R"({"x":{"y":[1]},"id":"n","name":"a","kind":"page","x":[]})", "", "unknown key twice"},
        {R"({"id":"n","id":"m","name":"a","kind":"page"})", "duplicate field `id`", "named key twice"},
    };
    for (const Case& c : nodes) {
        auto r = read_written(R"({"seq":1,"node":)" + c.body + "}");
        if (c.error.empty()) {
            EXPECT_TRUE(r.ok()) << c.name << ": " << (r ? "" : r.error());
        } else {
            ASSERT_FALSE(r.ok()) << c.name;
            EXPECT_EQ(r.error(), c.error) << c.name;
        }
    }

    auto plain = read_written(R"({"seq":4,"node":{"id":"n","name":"a","kind":"folder"}})");
    ASSERT_TRUE(plain.ok());
    EXPECT_EQ(plain->node.size, 0u);
    EXPECT_FALSE(plain->node.deleted);
    EXPECT_FALSE(plain->node.parent.has_value());

    EXPECT_FALSE(read_changes(R"({"seq":1,"nodes":[],"role":"editor"})")->whole);
    EXPECT_EQ(read_changes(R"({"seq":1,"nodes":[],"role":"editor","whole":null})").error(),
              "invalid type: null, expected a boolean");
    EXPECT_EQ(read_vault_list(R"([{"id":"v","name":"V","role":"owner"}])").error(),
              "unknown variant `owner`, expected one of `reader`, `commenter`, `editor`, `admin`");
    EXPECT_EQ(read_vault_list(R"([{"id":"v","name":"V","role":{"admin":null}}])")->at(0).role, Role::Admin);
    EXPECT_FALSE(read_vault_list(R"({"vaults":[]})").ok());

    auto session = read_session(R"({"access":"a"})");
    ASSERT_TRUE(session.ok());
    EXPECT_FALSE(session->expires_in || session->refresh);
    EXPECT_EQ(read_session(R"({"refresh":"r"})").error(), "missing field `access`");

    auto info = read_info(R"({"name":"S","auth":["browser","sso","token"]})");
    ASSERT_TRUE(info.ok());
    EXPECT_FALSE(info->fields.user || info->fields.password);
    EXPECT_EQ(sign_in_kinds(info->auth), (std::vector{SignInKind::Browser, SignInKind::Token}));

    EXPECT_FALSE(read_kept("{}")->access);
    EXPECT_FALSE(read_kept(R"({"access":null})")->access);
}

TEST(ServerRecords, WritesBodiesByteExact) {
    const Device device{"d1", "Desk \"one\""};
    EXPECT_EQ(write_sign_in_body("u", "p", device),
              R"({"user":"u","password":"p","device":{"id":"d1","name":"Desk \"one\""}})");
    EXPECT_EQ(write_invite_body("c", "N", std::nullopt, device),
              R"({"code":"c","name":"N","device":{"id":"d1","name":"Desk \"one\""}})");
    EXPECT_EQ(write_setup_body("c", device, "N", "pw"),
              R"({"code":"c","device":{"id":"d1","name":"Desk \"one\""},"name":"N","password":"pw"})");
    EXPECT_EQ(write_refresh_body("r\n"), R"({"refresh":"r\n"})");
    EXPECT_EQ(write_node_update({.name = "a.md", .kind = NodeKind::Page, .size = 3}),
              R"({"name":"a.md","kind":"page","size":3})");
    EXPECT_EQ(write_node_update({.parent = "p", .name = "x.png", .kind = NodeKind::File, .hash = "h",
                                 .size = 9, .base = "b", .width = 2, .height = 1}),
              R"({"parent":"p","name":"x.png","kind":"file","hash":"h","size":9,"base":"b","width":2,"height":1})");
    EXPECT_EQ(write_removal_body({}), R"({"seen":{}})");
    EXPECT_EQ(write_removal_body({{"b", SeenFile{}}, {"a", SeenPage{{1, 171}}}, {"c", SeenFolder{}}}),
              R"({"seen":{"a":{"page":"01ab"},"b":{"file":null},"c":"folder"}})");
    EXPECT_EQ(write_kept({.access = "t"}), R"({"access":"t"})");
    EXPECT_EQ(write_kept({}), "{}");
}

TEST(ServerRecords, ChecksSignInEntries) {
    struct Case {
        Field field;
        std::string text;
        std::optional<std::string> message;
    };
    const Case cases[] = {
        {{.min = 1}, "", "Name needs at least 1 character."},
        {{.min = 8}, "abc", "Name needs at least 8 characters."},
        {{.label = "Login", .min = 2}, "é", "Login needs at least 2 characters."},
        {{.min = 2}, "éé", std::nullopt},
        {{.kind = "email"}, "a@b@example.org", std::nullopt},
        {{.kind = "email"}, "@example.org", "Name doesn't look like an email address."},
        {{.kind = "email"}, "a@example", "Name doesn't look like an email address."},
        {{.kind = "email"}, "a b@example.org", "Name doesn't look like an email address."},
        {{.kind = "email"}, "a@example..org", "Name doesn't look like an email address."},
        {{.kind = "email"}, "a@.example.org", "Name doesn't look like an email address."},
        {{.kind = "email"}, "a@example.org.", "Name doesn't look like an email address."},
        {{.pattern = "[a-z]+"}, "abc1", "Name isn't in the form this server wants."},
        {{.pattern = "[a-z]+"}, "abc", std::nullopt},
        {{.pattern = "("}, "anything", std::nullopt},
        {{.pattern = "(a|aa)*b"}, std::string(50000, 'a'), "Name isn't in the form this server wants."},
        {{.kind = "email", .invalid = "Use your work address."}, "x", "Use your work address."},
    };
    for (const Case& c : cases) EXPECT_EQ(check_entry(c.field, c.text, "Name"), c.message) << c.text;
    EXPECT_EQ(check_entry(std::nullopt, "", "Name"), std::nullopt);
}

}  // namespace
}  // namespace tavrik::remote
