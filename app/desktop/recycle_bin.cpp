#include "app/desktop/recycle_bin.h"

#include <gio/gio.h>

namespace tavrik {
namespace {

class GioRecycleBin final : public RecycleBin {
public:
    Result<void> trash(const std::filesystem::path& path) override {
        GFile* file = g_file_new_for_path(path.c_str());
        GError* error = nullptr;
        const bool moved = g_file_trash(file, nullptr, &error);
        g_object_unref(file);
        if (moved) return {};
        std::string message = error && error->message ? error->message : "the recycle bin refused it";
        if (error) g_error_free(error);
        return make_error(std::move(message));
    }
};

}  // namespace

std::shared_ptr<RecycleBin> system_recycle_bin() { return std::make_shared<GioRecycleBin>(); }

}  // namespace tavrik
