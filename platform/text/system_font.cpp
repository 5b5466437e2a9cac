/*
 * Looks up each family name once, at construction, loads the faces found and hands them to the
 * base font in the order of the names. A null library leaves the font without faces of its own.
 */
#include "platform/text/system_font.h"

#include "platform/text/system_font_lookup.h"

namespace qv {

SystemFont::SystemFont(std::shared_ptr<FontLibrary> library, std::vector<std::string> font_names, int weight,
                       bool italic)
    : Font(std::move(library)), _names(std::move(font_names)), _weight(weight), _italic(italic) {
    resolve();
}

void SystemFont::resolve() {
    std::vector<std::shared_ptr<FontFace>> faces;
    _found.clear();
    if (!library()) return;
    FontLibrary& fonts = *library();
    auto& lookup = fonts.system();
    for (const auto& name : _names) {
        auto loc = lookup.find_family(name, _weight, _italic);
        if (!loc) continue;
        auto face = fonts.load_face(loc->path, loc->index);
        if (!face) continue;
        bool dup = false;
        // Two names can lead to one face: it is added once, yet both names count as found.
        for (const auto& f : faces) dup = dup || f == face;
        if (!dup) faces.push_back(std::move(face));
        _found.push_back(name);
    }
    set_faces(std::move(faces));
}

}  // namespace qv
