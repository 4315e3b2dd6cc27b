#include "plugin/package/package_pack.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "core/zip/zip_writer.h"
#include "fs/disk_file.h"
#include "plugin/installed_plugins.h"
#include "plugin/keys/signing_key.h"
#include "plugin/package/package_check.h"
#include "plugin/package_list.h"
#include "plugin/package_signatures.h"
#include "plugin/signature_file.h"
#include "plugin/signers_file.h"
#include "plugin/signers_log.h"
#include "shared/hex.h"
#include "shared/processors.h"
#include "shared/quote.h"
#include "shared/utf8.h"

namespace tavrik {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxFiles = 2000;
constexpr std::uint64_t kMaxBytes = 20ull << 20;

struct ReadFile {
    FsResult<std::string> bytes = std::string();
    std::string sha256;  // of the bytes, when they were read
};

// Every file's bytes and digest, in the files' order. A large plugin's files are shared among
// threads: on one, reading and hashing 2,000 files took half of the packing.
std::vector<ReadFile> read_and_hash(const std::vector<FileToPack>& files) {
    std::vector<ReadFile> out(files.size());
    const std::size_t threads =
        files.size() < 64 ? 1 : std::min<std::size_t>({files.size() / 32, std::size_t{logical_processors()}, 8});
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i = next++; i < files.size(); i = next++) {
            out[i].bytes = read_disk_file(files[i].disk_path);
            if (out[i].bytes) out[i].sha256 = sha256_hex(*out[i].bytes);
        }
    };
    std::vector<std::thread> helpers;
    for (std::size_t i = 1; i < threads; ++i) helpers.emplace_back(work);
    work();
    for (std::thread& helper : helpers) helper.join();
    return out;
}

std::string too_large(std::uint64_t total) {
    return "it's " + std::to_string(total >> 20) + " MiB; a package holds at most " + std::to_string(kMaxBytes >> 20) +
           " MiB";
}

}  // namespace

void collect_plugin_files(const fs::path& folder, const std::string& prefix, std::vector<FileToPack>& files,
                          std::vector<std::string>& problems) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec), end;
    if (ec) {
        problems.push_back(curly_quoted(prefix) + " can't be read");
        return;
    }
    for (; it != end; it.increment(ec)) {
        if (ec) break;
        std::string name = lossy_utf8(it->path().filename().string());
        if (name.starts_with(".") || name.ends_with(".tavrik-plugin")) continue;
        if (prefix.empty() && (name == "PACKAGE" || name == "SIGNATURE")) continue;
        std::error_code st;
        fs::file_status status = fs::symlink_status(it->path(), st);
        if (st) continue;
        std::string path = prefix + name;
        if (fs::is_symlink(status)) {
            problems.push_back(curly_quoted(path) + " is a link; a package holds only files");
        } else if (fs::is_directory(status)) {
            collect_plugin_files(it->path(), path + "/", files, problems);
        } else if (std::optional<std::string> refused = is_native_code(path)) {
            problems.push_back(*refused);
        } else {
            files.push_back(FileToPack{std::move(path), it->path()});
        }
    }
}

FilesToPackOrProblems plugin_files(const fs::path& folder) {
    std::vector<FileToPack> files;
    std::vector<std::string> problems;
    collect_plugin_files(folder, "", files, problems);
    std::sort(files.begin(), files.end(), [](const FileToPack& a, const FileToPack& b) {
        return a.package_path != b.package_path ? a.package_path < b.package_path : a.disk_path < b.disk_path;
    });
    if (files.size() > kMaxFiles)
        problems.push_back("it has " + std::to_string(files.size()) + " files; a package holds at most " +
                           std::to_string(kMaxFiles));
    if (!problems.empty()) return problems;
    return files;
}

PackedPluginOrProblems pack_plugin(const fs::path& folder, const SigningKey* key) {
    using Problems = std::vector<std::string>;
    LoadedPluginOrProblems loaded = load_installed_plugin(folder);
    if (auto* problems = std::get_if<Problems>(&loaded)) return std::move(*problems);
    PluginWithProblems& plugin = std::get<PluginWithProblems>(loaded);
    if (!plugin.file_problems.empty()) return std::move(plugin.file_problems);
    const PluginManifest& manifest = plugin.manifest;

    FilesToPackOrProblems listed = plugin_files(folder);
    if (auto* problems = std::get_if<Problems>(&listed)) return std::move(*problems);
    const std::vector<FileToPack>& files = std::get<std::vector<FileToPack>>(listed);

    std::vector<ReadFile> read = read_and_hash(files);
    std::vector<std::string> contents;
    contents.reserve(files.size());
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        FsResult<std::string>& bytes = read[i].bytes;
        if (!bytes) return Problems{curly_quoted(files[i].package_path) + ": " + bytes.error()};
        total += bytes->size();
        contents.push_back(std::move(*bytes));
    }
    if (total > kMaxBytes) return Problems{too_large(total)};

    for (std::size_t i = 0; i < files.size(); ++i) {
        if (files[i].package_path != kSignersFileName) continue;
        Result<SignersLog> log = parse_signers_log(lossy_utf8(contents[i]));
        if (!log) return Problems{log.error()};
        if (Result<void> holds = check_signers_log(*log, manifest.id); !holds) return Problems{holds.error()};
        if (key) {
            std::vector<std::string> current = current_signers(*log);
            if (std::find(current.begin(), current.end(), key->public_hex()) == current.end())
                return Problems{"your key isn't one of its signers (" + std::string(kSignersFileName) +
                                "): one of them has to add it with tavrik plugin signers add"};
        }
    }

    std::string version = format_version(manifest.version);
    std::string list = std::string(kPackageFormat) + "\nid " + manifest.id + "\nversion " + version + "\n";
    for (std::size_t i = 0; i < files.size(); ++i)
        list += read[i].sha256 + " " + std::to_string(contents[i].size()) + " " + files[i].package_path + "\n";

    std::optional<std::string> signature;
    if (key) {
        auto sig = key->sign(package_statement("author", list));
        Signatures record{std::string(kSignatureFormat),
                          {SignatureEntry{"author", key->public_hex(), hex_encode(std::span<const std::uint8_t>(sig))}}};
        Result<std::string> text = signatures_text(record);
        if (!text) return Problems{"couldn't write the package: " + text.error()};
        signature = std::move(*text);
    }

    // The check counts PACKAGE and SIGNATURE against the same limit: a package it would
    // refuse is not made.
    total += list.size() + (signature ? signature->size() : 0);
    if (total > kMaxBytes) return Problems{too_large(total)};

    std::vector<ZipWriteEntry> entries;
    entries.reserve(files.size() + 2);
    entries.push_back({"PACKAGE", list});
    if (signature) entries.push_back({"SIGNATURE", *signature});
    for (std::size_t i = 0; i < files.size(); ++i) entries.push_back({files[i].package_path, contents[i]});
    Result<std::string> zip = write_zip(entries);
    if (!zip) return Problems{"couldn't write the package: " + zip.error()};
    return PackedPlugin{manifest.id + "-" + version + ".tavrik-plugin", std::move(*zip)};
}

}  // namespace tavrik
