// The personal dictionary file: sorted by bytes, no word twice, made when missing.
#include "app/notes/note_ops/personal_dictionary.h"

#include <gtest/gtest.h>

#include "app/tests/app_test_util.h"

namespace tavrik {
namespace {

using testing_app::make_temp_dir;
using testing_app::read_file;
using testing_app::write_file;

TEST(PersonalDictionary, WordsAreKeptSortedOnce) {
    const std::filesystem::path dir = make_temp_dir("tavrik-words");
    const std::filesystem::path file = dir / "words.txt";
    EXPECT_EQ(keep_personal_word(file, "zebra").value(), true);
    EXPECT_EQ(read_file(file), "zebra\n");
    EXPECT_EQ(keep_personal_word(file, "Zebra").value(), true);
    EXPECT_EQ(keep_personal_word(file, "apple").value(), true);
    EXPECT_EQ(read_file(file), "Zebra\napple\nzebra\n");
    EXPECT_EQ(keep_personal_word(file, "apple").value(), false);
    EXPECT_EQ(read_file(file), "Zebra\napple\nzebra\n");

    // A link is followed: its target is replaced.
    write_file(dir / "real.txt", "b\n");
    std::filesystem::create_symlink(dir / "real.txt", dir / "linked.txt");
    EXPECT_EQ(keep_personal_word(dir / "linked.txt", "a").value(), true);
    EXPECT_EQ(read_file(dir / "real.txt"), "a\nb\n");
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "linked.txt"));

    EXPECT_FALSE(keep_personal_word(dir / "no such folder" / "words.txt", "x"));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tavrik
