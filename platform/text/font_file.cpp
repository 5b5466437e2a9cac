/*
 * Reads a font from one file by getting its face from the font's library; path, index and faces
 * change only once that succeeds, so a failed reload leaves the earlier font as it was.
 */
#include "platform/text/font_file.h"

namespace qv {

std::shared_ptr<FontFile> FontFile::load(std::shared_ptr<FontLibrary> library, const std::string& path,
                                         int face_index) {
    if (!library) return nullptr;
    auto f = std::make_shared<FontFile>(std::move(library));
    if (!f->load_file(path, face_index)) return nullptr;
    return f;
}

bool FontFile::load_file(const std::string& path, int face_index) {
    if (!library()) return false;
    auto face = library()->load_face(path, face_index);
    if (!face) return false;
    _path = path;
    _face_index = face_index;
    set_faces({std::move(face)});
    return true;
}

}  // namespace qv
