#include "platform/text/system_font.h"

#include "platform/text/system_font_lookup.h"

namespace qv {

SystemFont::SystemFont(std::vector<std::string> font_names, int weight, bool italic)
    : _names(std::move(font_names)), _weight(weight), _italic(italic) {
    resolve();
}

void SystemFont::resolve() {
    std::vector<std::shared_ptr<FontFace>> faces;
    _found.clear();
    auto& lookup = SystemFontLookup::get();
    for (const auto& name : _names) {
        auto loc = lookup.find_family(name, _weight, _italic);
        if (!loc) continue;
        auto face = FontFace::load(loc->path, loc->index);
        if (!face) continue;
        bool dup = false;
        for (const auto& f : faces) dup = dup || f == face;
        if (!dup) faces.push_back(std::move(face));
        _found.push_back(name);
    }
    set_faces(std::move(faces));
}

}  // namespace qv
