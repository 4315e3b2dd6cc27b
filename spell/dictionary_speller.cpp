#include "spell/dictionary_speller.h"

#include "spell/dictionary_file.h"
#include "spell/text_encoding.h"

#include <hunspell/hunspell.hxx>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>

namespace tavrik {

namespace {

// Hunspell keeps one process-wide character table whose holder count is not locked: every
// object that makes or drops a word table (building, freeing, adding a word list) does it
// under this lock, whichever thread it runs on.
std::mutex& hunspell_tables() {
    static std::mutex lock;
    return lock;
}

// An anonymous in-memory file holding `text`, opened by its /proc/self/fd path.
struct MemoryFile {
    int fd = -1;
    MemoryFile() = default;
    MemoryFile(MemoryFile&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
    MemoryFile& operator=(MemoryFile&&) = delete;
    ~MemoryFile() {
        if (fd >= 0) ::close(fd);
    }
    std::string path() const { return "/proc/self/fd/" + std::to_string(fd); }
    int release() { return std::exchange(fd, -1); }
};

Result<MemoryFile> memory_file(const char* name, std::string_view text) {
    MemoryFile file;
    file.fd = ::memfd_create(name, MFD_CLOEXEC);
    if (file.fd < 0) return make_error(std::string("couldn't hold the dictionary in memory: ") + std::strerror(errno));
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(file.fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return make_error(std::string("couldn't hold the dictionary in memory: ") + std::strerror(errno));
        }
        done += static_cast<std::size_t>(n);
    }
    return file;
}

std::string folder_of(const std::string& path) {
    return std::filesystem::path(path).parent_path().string();
}

std::string dic_path_for(const std::string& aff_path) {
    std::filesystem::path p(aff_path);
    p.replace_extension("dic");
    return p.string();
}

}  // namespace

DictionarySpeller::DictionarySpeller(std::string language, std::string name, std::unique_ptr<Hunspell> dictionary,
                                     int aff_file)
    : language_(std::move(language)), name_(std::move(name)), dictionary_(std::move(dictionary)), aff_file_(aff_file) {}

DictionarySpeller::~DictionarySpeller() {
    {
        std::lock_guard<std::mutex> hold(hunspell_tables());
        dictionary_.reset();
    }
    if (aff_file_ >= 0) ::close(aff_file_);
}

std::vector<bool> DictionarySpeller::check_words(const std::vector<std::string>& words) {
    std::vector<bool> out;
    out.reserve(words.size());
    for (const std::string& word : words) out.push_back(dictionary_->spell(word));
    return out;
}

std::vector<std::string> DictionarySpeller::suggest(const std::string& word) {
    if (word.size() > kMaxSuggestWordBytes) return {};
    return dictionary_->suggest(word);
}

bool DictionarySpeller::add_word(const std::string& word) {
    // One line only: a line break would smuggle in more entries.
    if (word.empty() || word.find_first_of("\r\n") != std::string::npos) return false;
    Result<MemoryFile> list = memory_file("tavrik-word", "1\n" + word + "\n");
    if (list.ok()) {
        std::lock_guard<std::mutex> hold(hunspell_tables());
        dictionary_->add_dic(list->path().c_str());
    }
    return false;
}

std::string affix_text_as_utf8(std::string_view aff, bool decoded_from_other_encoding) {
    std::string out = "SET UTF-8\n";
    out.reserve(aff.size() + 32);
    bool names_flag_type = false;
    while (!aff.empty()) {
        const std::size_t end = aff.find('\n');
        const std::string_view line = aff.substr(0, end == std::string_view::npos ? aff.size() : end + 1);
        if (line.starts_with("FLAG")) names_flag_type = true;
        if (!line.starts_with("SET")) out.append(line);
        aff.remove_prefix(line.size());
    }
    if (decoded_from_other_encoding && !names_flag_type) out.insert(10, "FLAG UTF-8\n");
    return out;
}

std::optional<std::string> word_list_problem(std::string_view dic) {
    if (dic.empty()) return "the word list is empty";
    std::string_view first = dic.substr(0, dic.find('\n'));
    // Read as Hunspell reads it: leading white space, an optional sign, then digits.
    std::size_t i = 0;
    while (i < first.size() && (first[i] == ' ' || first[i] == '\t' || first[i] == '\r' || first[i] == '\v' || first[i] == '\f')) ++i;
    if (i < first.size() && first[i] == '+') ++i;
    long long count = 0;
    bool digits = false;
    while (i < first.size() && first[i] >= '0' && first[i] <= '9') {
        digits = true;
        count = count * 10 + (first[i] - '0');
        if (count > INT_MAX) break;
        ++i;
    }
    // Hunspell also refuses a count too large to size its table with.
    const long long limit = (static_cast<long long>(INT_MAX) - 1 - 6) / static_cast<long long>(sizeof(void*));
    if (!digits || count <= 0 || count >= limit) return "the word list doesn't begin with its number of words";
    return std::nullopt;
}

Result<std::unique_ptr<DictionarySpeller>> read_dictionary_text(const std::string& stem, const std::string& aff_path) {
    Result<std::string> aff_bytes = read_dictionary_file(aff_path);
    if (!aff_bytes.ok()) return std::move(aff_bytes).take_error();
    const std::string dic_path = dic_path_for(aff_path);
    Result<std::string> dic_bytes = read_dictionary_file(dic_path);
    if (!dic_bytes.ok()) return std::move(dic_bytes).take_error();

    const std::string encoding = dictionary_encoding(*aff_bytes);
    const bool aff_was_utf8 = aff_bytes->starts_with("\xEF\xBB\xBF") ||
                              (encoding == "utf-8" && !aff_bytes->starts_with("\xFF\xFE") &&
                               !aff_bytes->starts_with("\xFE\xFF"));
    std::string aff = decode_with_bom(*aff_bytes, encoding);
    std::string dic = decode_with_bom(*dic_bytes, encoding);
    aff_bytes->clear();
    dic_bytes->clear();

    if (std::optional<std::string> problem = word_list_problem(dic)) return make_error(aff_path + ": " + *problem);

    Result<MemoryFile> aff_file = memory_file("tavrik-aff", affix_text_as_utf8(aff, !aff_was_utf8));
    if (!aff_file.ok()) return make_error(aff_path + ": " + aff_file.error());
    aff.clear();
    Result<MemoryFile> dic_file = memory_file("tavrik-dic", dic);
    if (!dic_file.ok()) return make_error(aff_path + ": " + dic_file.error());
    dic.clear();

    std::unique_ptr<Hunspell> dictionary;
    {
        std::lock_guard<std::mutex> hold(hunspell_tables());
        dictionary = std::make_unique<Hunspell>(aff_file->path().c_str(), dic_file->path().c_str());
    }
    return std::make_unique<DictionarySpeller>(stem, folder_of(aff_path), std::move(dictionary), aff_file->release());
}

}  // namespace tavrik
