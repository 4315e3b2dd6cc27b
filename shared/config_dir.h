#pragma once
// The configuration home: settings, session, instance lock, logs and the rest live there.
//   $APPDATA/tavrik when APPDATA is set; else $XDG_CONFIG_HOME/tavrik when that is an absolute
//   path; else $HOME/.config/tavrik (the password database's home when HOME is unset).
// With an instance name set by --multi NAME the folder is tavrik-NAME, so two named
// instances never share a home.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tavrik {

// None only when no home folder can be named at all.
std::optional<std::filesystem::path> config_dir();

// Accepts 1 to 32 bytes of ASCII letters, digits, "-" and "_" and keeps the name for the
// rest of the process. False when the name is refused or a name was kept already.
bool set_multi_name(std::string_view name);
bool valid_multi_name(std::string_view name);
// The kept instance name; none without --multi.
std::optional<std::string> multi_name();
// Tests only: forgets the kept name.
void forget_multi_name_for_tests();

// The user's home folder: HOME, else USERPROFILE, else the password database.
std::optional<std::filesystem::path> home_dir();
// "Notes" in the user's home; none without a home.
std::optional<std::filesystem::path> default_vault_dir();

}  // namespace tavrik
