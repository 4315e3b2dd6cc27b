#pragma once
// What a note's layout asks of the picture store, from the note's folder and the vault root:
// its pictures (a texture once decoded, the size to reserve while loading, or the store's
// failure text), the sizes the store already knows, and a revision that changes when either
// changes, or an animated picture's shown frame does, so the note lays itself out again.

#include <filesystem>
#include <optional>

#include "editor/layout/line_figures.h"

namespace tavrik {

struct ImageStore;

class NotePictures final : public note_layout::PictureSource {
public:
    explicit NotePictures(ImageStore& store) : store_(store) {}
    // The note being drawn: where its relative sources start.
    void set_note(std::optional<std::filesystem::path> folder, std::optional<std::filesystem::path> vault_root);

    note_layout::PictureState picture(std::string_view source, std::optional<float> width) override;
    note_layout::PictureState video_thumbnail(std::string_view video_id) override;
    note_layout::PdfPageAnswer pdf_page(std::string_view source, std::uint32_t page_index, float pixel_width) override;
    std::optional<note_layout::KnownPicture> known_picture_size(std::string_view source) override;
    std::uint64_t picture_generation() const override;

private:
    ImageStore& store_;
    std::optional<std::filesystem::path> folder_;
    std::optional<std::filesystem::path> vault_root_;
    // The animation clock's time at which a shown animated picture changes frame: the layout
    // is made again then, with the new frame's texture.
    mutable std::optional<double> next_frame_change_;
    mutable std::uint64_t frame_changes_ = 0;
};

}  // namespace tavrik
