#include "platform/text/font_file.h"

namespace qv {

std::shared_ptr<FontFile> FontFile::load(const std::string& path, int face_index) {
    auto f = std::make_shared<FontFile>();
    if (!f->load_file(path, face_index)) return nullptr;
    return f;
}

bool FontFile::load_file(const std::string& path, int face_index) {
    auto face = FontFace::load(path, face_index);
    if (!face) return false;
    _path = path;
    _face_index = face_index;
    set_faces({std::move(face)});
    return true;
}

}  // namespace qv
