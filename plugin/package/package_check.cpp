#include "plugin/package/package_check.h"

#include <algorithm>
#include <array>
#include <set>

#include "core/zip/zip_reader.h"
#include "plugin/manifest/manifest_check.h"
#include "plugin/package_list.h"
#include "plugin/package_signatures.h"
#include "plugin/reach/reach_rules.h"
#include "plugin/signers_log.h"
#include "shared/quote.h"
#include "shared/utf8.h"

namespace tavrik {

namespace {

constexpr std::array<std::string_view, 12> kRunnable = {"so",  "sh",  "dll", "exe", "bin",  "com",
                                                        "bat", "cmd", "ps1", "msi", "wasm", "dylib"};

bool is_exempt(std::string_view name) { return name == "PACKAGE" || name == "SIGNATURE"; }

constexpr std::uint32_t kTypeBits = 0170000;
constexpr std::uint32_t kRegularFile = 0100000;
constexpr std::uint32_t kRunAsBits = 07000;  // setuid, setgid, sticky

// A file entry's mode, when it has one, is a plain file's without the bits that run it as
// another user: an entry that says it's a device, a pipe or a socket would otherwise be
// unpacked as a plain file.
std::optional<std::string> mode_problem(const ZipFileEntry& entry) {
    const std::string name = curly_quoted(lossy_utf8(entry.name));
    const std::uint32_t type = entry.mode & kTypeBits;
    if (type != 0 && type != kRegularFile) return name + " is a device, a pipe or a socket; a package holds only files";
    if (entry.mode & kRunAsBits) return name + " asks to run as its owner (setuid, setgid or sticky); a package's files never do";
    return std::nullopt;
}

// Folders below the plugin's folder a file lies in: how deep, and how many in all.
std::vector<std::string> shape_problems(const std::vector<ZipFileEntry>& entries) {
    std::vector<std::string> problems;
    std::set<std::string_view> folders;
    for (const ZipFileEntry& entry : entries) {
        std::string_view name = entry.name;
        std::size_t depth = 0;
        for (std::size_t slash = name.find('/'); slash != std::string_view::npos; slash = name.find('/', slash + 1)) {
            ++depth;
            folders.insert(name.substr(0, slash));
        }
        if (depth > kMaxPackageDepth)
            problems.push_back(curly_quoted(lossy_utf8(name)) + " is more than " + std::to_string(kMaxPackageDepth) +
                               " folders deep");
    }
    if (folders.size() > kMaxPackageFolders)
        problems.push_back("it has more than " + std::to_string(kMaxPackageFolders) + " folders");
    return problems;
}

const PackedFile* find_file(const std::vector<PackedFile>& files, std::string_view path) {
    for (const PackedFile& file : files)
        if (file.path == path) return &file;
    return nullptr;
}

}  // namespace

std::optional<std::string> is_native_code(std::string_view name) {
    if (!is_path_inside_folder(name)) return curly_quoted(lossy_utf8(name)) + " isn't a path inside the plugin's folder";
    // The text after the last "." of the whole name: "x.dll/notes" has "dll/notes", which
    // runs nothing; that agrees with the last step's extension for every name.
    std::optional<std::string> extension = lowercase_extension(name);
    if (extension && std::find(kRunnable.begin(), kRunnable.end(), *extension) != kRunnable.end())
        return curly_quoted(lossy_utf8(name)) + " is native code or something that runs; plugins never run those";
    return std::nullopt;
}

CheckedPackageOrProblems check_package(std::string_view package_bytes,
                                       const std::vector<std::string>& trusted_registry_keys) {
    ZipEntriesOrProblems read = read_zip(package_bytes, ZipReadLimits{}, [](std::string_view name) {
        return is_exempt(name) ? std::nullopt : is_native_code(name);
    });
    if (auto* problems = std::get_if<std::vector<std::string>>(&read)) return std::move(*problems);

    std::vector<ZipFileEntry>& entries = std::get<std::vector<ZipFileEntry>>(read);
    std::vector<std::string> refused = shape_problems(entries);
    for (const ZipFileEntry& entry : entries)
        if (std::optional<std::string> problem = mode_problem(entry)) refused.push_back(std::move(*problem));
    if (!refused.empty()) return refused;

    CheckedPackage package;
    std::optional<std::string> list_bytes;
    for (ZipFileEntry& entry : entries) {
        if (entry.name == "PACKAGE") list_bytes = std::move(entry.bytes);
        else if (entry.name == "SIGNATURE") package.signature = std::move(entry.bytes);
        else package.files.push_back(PackedFile{std::move(entry.name), std::move(entry.bytes)});
    }

    using Problems = std::vector<std::string>;
    if (!list_bytes) return Problems{"it has no list of its files (PACKAGE)"};
    if (!is_utf8(*list_bytes)) return Problems{"its list of files isn't text"};
    Result<PackageList> list = parse_package_list(*list_bytes);
    if (!list) return Problems{list.error()};
    package.package_list = std::move(*list_bytes);

    std::sort(package.files.begin(), package.files.end(), [](const PackedFile& a, const PackedFile& b) {
        return a.path != b.path ? a.path < b.path : a.bytes < b.bytes;
    });

    Problems problems;
    for (const PackedFile& file : package.files) {
        auto listed = std::find_if(list->files.begin(), list->files.end(),
                                   [&](const PackageEntry& e) { return e.path == file.path; });
        if (listed == list->files.end())
            problems.push_back(curly_quoted(lossy_utf8(file.path)) + " is in it but not in its list");
        else if (listed->size != file.bytes.size() || listed->sha256 != sha256_hex(file.bytes))
            problems.push_back(curly_quoted(lossy_utf8(file.path)) + " isn't what its list says: it was changed after it was packed");
    }
    for (const PackageEntry& entry : list->files)
        if (!find_file(package.files, entry.path)) problems.push_back(curly_quoted(lossy_utf8(entry.path)) + " is in its list but not in it");

    if (package.signature) {
        Result<SignatureCheck> signed_by = check_signatures(*package.signature, package.package_list, trusted_registry_keys);
        if (signed_by) {
            package.author = signed_by->author;
            package.registry = signed_by->registry;
        } else {
            problems.push_back(signed_by.error());
        }
    }

    const PackedFile* manifest_file = find_file(package.files, "plugin.toml");
    if (!manifest_file) {
        problems.push_back("it has no plugin.toml");
        return problems;
    }
    ManifestOrProblems checked = check_manifest(lossy_utf8(manifest_file->bytes));
    if (auto* manifest_problems = std::get_if<Problems>(&checked)) {
        problems.push_back("its plugin.toml has problems:");
        problems.insert(problems.end(), manifest_problems->begin(), manifest_problems->end());
        return problems;
    }
    package.manifest = std::move(std::get<PluginManifest>(checked));
    const PluginManifest& manifest = package.manifest;

    std::string manifest_version = format_version(manifest.version);
    if (list->id != manifest.id || list->version != manifest_version)
        problems.push_back("its list is for " + list->id + " " + list->version + ", but its plugin.toml is " +
                           manifest.id + " " + manifest_version);
    if (manifest.main && !find_file(package.files, *manifest.main))
        problems.push_back(curly_quoted(lossy_utf8(*manifest.main)) + " isn't in it");
    for (const std::string& theme : manifest.contributes.themes)
        if (!find_file(package.files, theme)) problems.push_back(curly_quoted(lossy_utf8(theme)) + " isn't in it");

    if (const PackedFile* signers_file = find_file(package.files, kSignersFileName)) {
        Result<SignersLog> log = parse_signers_log(lossy_utf8(signers_file->bytes));
        if (!log) {
            problems.push_back(log.error());
        } else if (Result<void> holds = check_signers_log(*log, manifest.id); !holds) {
            problems.push_back(holds.error());
        } else {
            if (package.author) {
                std::vector<std::string> current = current_signers(*log);
                if (std::find(current.begin(), current.end(), *package.author) == current.end())
                    problems.push_back("it's signed by a key its " + std::string(kSignersFileName) + " doesn't name");
            }
            package.signers = std::move(*log);
        }
    }

    if (!problems.empty()) return problems;
    return package;
}

Result<void> check_not_older(const CheckedPackage& package, const std::optional<SemVersion>& installed) {
    if (!installed) return {};
    if (compare_versions(package.manifest.version, *installed) < 0)
        return make_error("it's version " + format_version(package.manifest.version) + ", older than the " +
                          format_version(*installed) + " you have");
    return {};
}

}  // namespace tavrik
