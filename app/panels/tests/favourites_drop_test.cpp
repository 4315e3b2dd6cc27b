// Drops on the Favourites section.
#include "app/panels/favourites_drop.h"

#include <gtest/gtest.h>

#include "app/notes/documents/tests/temp_vault.h"
#include "core/vault/state_writer.h"

namespace tavrik {
namespace {

struct FavVault : testing_app::TempVault {
    FavVault() : TempVault("tavrik-fav") {
        app.vault_state.favourite_paths = {"a.md", "b.md", "c.md"};
    }
    const Favourites& list() const { return app.vault_state.favourite_paths; }
    std::string key(std::size_t i) const { return favourite_key(i, list()[i]); }
    Favourites stored() {
        wait_for_state_writes();
        return parse_favourites(read_state_db(*app.fs)["favourites"]);
    }
};

TEST(FavouritesDrop, Reordering) {
    FavVault v;
    favourites_section(v.app, {v.key(0), v.key(1), false});  // before the second: no change
    EXPECT_EQ(v.list(), (Favourites{"a.md", "b.md", "c.md"}));
    EXPECT_TRUE(v.stored().empty());  // nothing written
    favourites_section(v.app, {v.key(0), v.key(2), true});
    EXPECT_EQ(v.list(), (Favourites{"b.md", "c.md", "a.md"}));
    EXPECT_EQ(v.stored(), v.list());
    // A stale key, or no target, moves nothing.
    favourites_section(v.app, {"0:a.md", v.key(1), false});
    favourites_section(v.app, {v.key(0), std::nullopt, false});
    EXPECT_EQ(v.list(), (Favourites{"b.md", "c.md", "a.md"}));
}

TEST(FavouritesDrop, TreeItemsBecomeFavouritesWhereDropped) {
    FavVault v;
    v.note("c.md", "C");
    v.note("new.md", "N");
    favourites_section(v.app, {"c.md", v.key(0), false});
    EXPECT_EQ(v.list(), (Favourites{"c.md", "a.md", "b.md"}));
    favourites_section(v.app, {"c.md", std::nullopt, false});
    EXPECT_EQ(v.list(), (Favourites{"a.md", "b.md", "c.md"}));
    favourites_section(v.app, {"new.md", v.key(2), true});
    EXPECT_EQ(v.list(), (Favourites{"a.md", "b.md", "c.md", "new.md"}));
    EXPECT_EQ(v.stored(), v.list());
    favourites_section(v.app, {"../outside.md", std::nullopt, false});
    EXPECT_EQ(v.list().size(), 4u);

    v.app.vault_path.reset();
    favourites_section(v.app, {"a.md", std::nullopt, false});
    EXPECT_EQ(v.list().size(), 4u);
}

TEST(FavouritesDrop, KeysMatchOnlyWhileTheEntryIsThere) {
    const Favourites f{"a.md", "b/c.md"};
    EXPECT_EQ(favourite_key_matches(f, "1:b/c.md"), 1u);
    EXPECT_FALSE(favourite_key_matches(f, "0:b/c.md"));
    EXPECT_FALSE(favourite_key_matches(f, "2:a.md"));
    EXPECT_FALSE(favourite_key_matches(f, ":a.md"));
    EXPECT_FALSE(favourite_key_matches(f, "x0:a.md"));
    EXPECT_FALSE(favourite_key_matches(f, "a.md"));
}

}  // namespace
}  // namespace tavrik
