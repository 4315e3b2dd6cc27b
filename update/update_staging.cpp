#include "update/update_staging.h"

#include <sodium.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <system_error>

#include "shared/ascii_trim.h"
#include "shared/entry_path.h"
#include "shared/hex.h"
#include "update/update_feed.h"
#include "update/update_install.h"

namespace tavrik {
namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kLinkBits = 0120000;
constexpr std::string_view kSecureScheme = "https://";

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

std::string no_unpack(std::string_view why) { return "the download doesn't unpack: " + std::string(why); }

bool same_digest(std::string_view computed, std::string_view listed) {
    listed = trim_ascii_space(listed);
    if (computed.size() != listed.size()) return false;
    for (std::size_t i = 0; i < computed.size(); ++i) {
        char c = listed[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != computed[i]) return false;
    }
    return true;
}

Result<void> make_folders(const fs::path& path) {
    std::error_code error;
    fs::create_directories(path, error);
    if (error) return make_error(error.message());
    return {};
}

// Copies one entry into a new file, at most `allowance` bytes; the count copied.
Result<std::uint64_t> copy_entry(zip_file_t* entry, const fs::path& to, std::uint64_t allowance) {
    std::unique_ptr<std::FILE, FileCloser> out(std::fopen(to.c_str(), "wb"));
    if (!out) return make_error(no_unpack(std::strerror(errno)));
    std::vector<char> buffer(kDownloadBuffer);
    std::uint64_t copied = 0;
    while (copied < allowance) {
        const auto want = static_cast<zip_uint64_t>(std::min<std::uint64_t>(buffer.size(), allowance - copied));
        const zip_int64_t got = zip_fread(entry, buffer.data(), want);
        if (got < 0) return make_error(no_unpack(zip_error_strerror(zip_file_get_error(entry))));
        if (got == 0) break;
        if (std::fwrite(buffer.data(), 1, static_cast<std::size_t>(got), out.get()) != static_cast<std::size_t>(got))
            return make_error(no_unpack(std::strerror(errno)));
        copied += static_cast<std::uint64_t>(got);
    }
    if (std::fclose(out.release()) != 0) return make_error(no_unpack(std::strerror(errno)));
    return copied;
}

}  // namespace

Result<fs::path> can_self_update_at(const fs::path& program) {
    if (updates_turned_off_beside(program))
        return make_error("your package manager installed tavrik, so it updates it: apt, dnf or whichever put it here");
    std::error_code error;
    const fs::path canonical = fs::canonical(program, error);
    if (error) return make_error("couldn't tell where tavrik is: " + error.message());
    const fs::path folder = canonical.has_parent_path() ? canonical.parent_path() : fs::path(".");
    const fs::path probe = folder / (".tavrik-write-" + std::to_string(getpid()));
    std::FILE* file = std::fopen(probe.c_str(), "wb");
    if (!file) return make_error("tavrik can't write to " + folder.string() + ", where it's installed");
    std::fclose(file);
    std::remove(probe.c_str());
    return canonical;
}

Result<fs::path> can_self_update() {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (error) return make_error("couldn't tell where tavrik is: " + error.message());
    return can_self_update_at(self);
}

Result<StagedBuild> pick_update_build(const UpdateSource& source, const Manifest& manifest, const fs::path& running) {
    const FeedAsset* asset = asset_for_this_build(manifest, source.build_target);
    if (!asset) return make_error("there's no build for this computer");
    const fs::path staging = (running.has_parent_path() ? running.parent_path() : fs::path(".")) / kStagingFolderName;
    if (Result<void> made = make_folders(staging); !made)
        return make_error("couldn't make " + staging.string() + ": " + made.error());
    const fs::path archive = staging / ("tavrik-" + manifest.version + ".zip");
    if (Result<void> downloaded = download_verified(source_agent(source), *asset, archive); !downloaded)
        return std::move(downloaded).take_error();
    Result<fs::path> program = unpack_update(running, archive);
    if (!program) return std::move(program).take_error();
    return StagedBuild(manifest.version, std::move(*program), running);
}

Result<void> download_verified(const HttpAgent& agent, const FeedAsset& asset, const fs::path& archive) {
    if (asset.url.compare(0, kSecureScheme.size(), kSecureScheme) != 0) return make_error("its download isn't over https");
    std::unique_ptr<std::FILE, FileCloser> out(std::fopen(archive.c_str(), "wb"));
    if (!out) return make_error("couldn't write " + archive.string() + ": " + std::strerror(errno));
    const auto fail = [&](std::string text) -> Result<void> {
        out.reset();
        std::remove(archive.c_str());
        return make_error(std::move(text));
    };
    crypto_hash_sha256_state digest;
    crypto_hash_sha256_init(&digest);
    std::uint64_t total = 0;
    std::optional<std::string> write_error;
    const std::function<bool(std::string_view)> keep = [&](std::string_view piece) {
        crypto_hash_sha256_update(&digest, reinterpret_cast<const unsigned char*>(piece.data()), piece.size());
        if (std::fwrite(piece.data(), 1, piece.size(), out.get()) != piece.size()) {
            write_error = "couldn't write " + archive.string() + ": " + std::strerror(errno);
            return false;
        }
        total += piece.size();
        return true;
    };
    // The body may not pass the listed size: one byte more stops the transfer.
    if (std::optional<HttpFailure> failed = update_http_stream(agent, asset.url, asset.size, keep)) {
        if (write_error) return fail(*write_error);
        return fail((failed->reached ? "its download broke off: " : "couldn't download it: ") + failed->reason);
    }
    if (total != asset.size)
        return fail("it came to " + std::to_string(total) + " bytes, not the " + std::to_string(asset.size) +
                    " its list says");
    std::uint8_t hash[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final(&digest, hash);
    if (!same_digest(hex_encode(std::span<const std::uint8_t>(hash, sizeof hash)), asset.sha256))
        return fail("it isn't what its list says it is (its SHA-256 differs)");
    if (std::fflush(out.get()) != 0 || fsync(fileno(out.get())) != 0) return fail(std::strerror(errno));
    if (std::fclose(out.release()) != 0) {
        std::remove(archive.c_str());
        return make_error(std::strerror(errno));
    }
    return {};
}

Result<fs::path> unpack_update(const fs::path& running, const fs::path& archive_path, std::uint64_t limit) {
    const fs::path target = (running.has_parent_path() ? running.parent_path() : fs::path(".")) / kStagingFolderName / "new";
    remove_quietly(target);
    if (Result<void> made = make_folders(target); !made)
        return make_error("couldn't make " + target.string() + ": " + made.error());
    int code = 0;
    std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open(archive_path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        std::string why = zip_error_strerror(&error);
        zip_error_fini(&error);
        return make_error(no_unpack(why));
    }
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    if (count < 0) return make_error(no_unpack(zip_strerror(archive.get())));
    std::uint64_t total = 0;
    for (zip_uint64_t index = 0; index < static_cast<zip_uint64_t>(count); ++index) {
        const char* raw = zip_get_name(archive.get(), index, ZIP_FL_ENC_RAW);
        if (!raw) return make_error(no_unpack(zip_strerror(archive.get())));
        const std::string name = raw;
        const bool folder = !name.empty() && (name.back() == '/' || name.back() == '\\');
        // A folder's one closing separator may be either kind; inside a name only "/" is.
        const std::string_view path = folder ? std::string_view(name).substr(0, name.size() - 1) : std::string_view(name);
        if (!is_safe_entry_path(path))
            return make_error("the download has “" + name + "”, which would land outside it");
        if (path.substr(0, path.find('/')) == "__MACOSX") continue;
        const fs::path place = target / std::string(path);
        if (folder) {
            if (Result<void> made = make_folders(place); !made) return make_error(no_unpack(made.error()));
            continue;
        }
        if (Result<void> made = make_folders(place.parent_path()); !made) return make_error(no_unpack(made.error()));
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(archive.get(), index, 0, &system, &attributes) != 0)
            return make_error(no_unpack(zip_strerror(archive.get())));
        if (((attributes >> 16) & 0170000) == kLinkBits) continue;
        std::unique_ptr<zip_file_t, EntryCloser> entry(zip_fopen_index(archive.get(), index, 0));
        if (!entry) return make_error(no_unpack(zip_strerror(archive.get())));
        Result<std::uint64_t> copied = copy_entry(entry.get(), place, limit + 1 - total);
        if (!copied) return std::move(copied).take_error();
        total += *copied;
        if (total > limit) return make_error("the download unpacks to more than a build could be");
    }
    const fs::path program = target / std::string(kProgramFileName);
    std::error_code error;
    if (fs::symlink_status(program, error).type() != fs::file_type::regular)
        return make_error("the download holds no " + std::string(kProgramFileName));
    fs::permissions(program, fs::perms(0755), fs::perm_options::replace, error);
    if (error) return make_error(no_unpack(error.message()));
    return program;
}

}  // namespace tavrik
