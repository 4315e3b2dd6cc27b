#include "app/process/record/note_pictures.h"

#include <algorithm>

#include "ui/kit/gui/gui_context.h"
#include "ui/views/images/image_store.h"
#include "ui/views/images/picture_animation.h"
#include "ui/views/images/thumbnails.h"

namespace tavrik {

using note_layout::PictureState;

void NotePictures::set_note(std::optional<std::filesystem::path> folder, std::optional<std::filesystem::path> vault_root) {
    folder_ = std::move(folder);
    vault_root_ = std::move(vault_root);
}

PictureState NotePictures::picture(std::string_view source, std::optional<float>) {
    const PictureLook look = request_image(store_, source, folder_, vault_root_, false);
    PictureState out;
    switch (look.kind) {
        case PictureLook::Kind::Ready:
            out.kind = PictureState::Kind::Ready;
            out.width = look.width;
            out.height = look.height;
            out.texture = look.texture;
            if (look.animated) {
                const double change = store_.animation_clock + look.wait;
                next_frame_change_ = std::min(next_frame_change_.value_or(change), change);
                gui().request_repaint_after(animation_repaint_wait(gui().time(), look.wait));
            }
            return out;
        case PictureLook::Kind::Failed:
            out.kind = PictureState::Kind::Failed;
            out.error = look.message;
            return out;
        case PictureLook::Kind::Sized:
            out.width = look.width;
            out.height = look.height;
            return out;
        case PictureLook::Kind::Loading: break;
    }
    // While it loads, the header's size (once a worker read it) reserves the place.
    if (std::optional<SizeHint> hint = picture_size_hint(store_, source, folder_, vault_root_)) {
        out.width = hint->size.width;
        out.height = hint->size.height;
    }
    return out;
}

PictureState NotePictures::video_thumbnail(std::string_view video_id) {
    return picture(video_thumbnail_url(video_id), std::nullopt);
}

note_layout::PdfPageAnswer NotePictures::pdf_page(std::string_view source, std::uint32_t page_index,
                                                  float pixel_width) {
    const PdfPageState page = request_pdf(store_, source, folder_, vault_root_, page_index, pixel_width);
    note_layout::PdfPageAnswer out;
    out.page_count = page.page_count;
    out.ratio = page.aspect;
    switch (page.kind) {
        case PdfPageState::Kind::Ready:
            out.picture.kind = PictureState::Kind::Ready;
            out.picture.texture = page.texture;
            break;
        case PdfPageState::Kind::Failed:
            out.picture.kind = PictureState::Kind::Failed;
            out.picture.error = page.message;
            break;
        case PdfPageState::Kind::Pending:
        case PdfPageState::Kind::Loading: break;
    }
    return out;
}

std::optional<note_layout::KnownPicture> NotePictures::known_picture_size(std::string_view source) {
    std::optional<SizeHint> hint = picture_size_hint(store_, source, folder_, vault_root_);
    if (!hint) return std::nullopt;
    note_layout::KnownPicture out{hint->size.width, hint->size.height, std::nullopt};
    if (hint->colour) out.colour = Color32::from_straight(hint->colour->r, hint->colour->g, hint->colour->b, hint->colour->a);
    return out;
}

std::uint64_t NotePictures::picture_generation() const {
    if (next_frame_change_ && store_.animation_clock >= *next_frame_change_) {
        ++frame_changes_;
        next_frame_change_.reset();
    }
    return picture_revision(store_) + frame_changes_;
}

}  // namespace tavrik
