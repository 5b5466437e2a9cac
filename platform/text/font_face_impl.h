#pragma once
// Internals of FontFace shared by the text sources only (never included outside platform/text).
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include <string>

#include "platform/text/font_bytes.h"
#include "platform/text/font_face.h"

namespace qv {

#include <memory>

// The FreeType library of a FontLibrary, shared by every face it made so that it outlives the last.
struct FreeTypeLibrary {
    FT_Library lib = nullptr;
    FreeTypeLibrary();
    ~FreeTypeLibrary();
};

struct FontFace::Impl {
    std::shared_ptr<FreeTypeLibrary> library;
    FT_Face face = nullptr;
    // The file contents; FreeType and HarfBuzz read from here. Shared by every face of one file, so a
    // large collection is mapped once however many of its faces are in use.
    std::shared_ptr<const FontBytes> bytes;
    hb_blob_t* blob = nullptr;
    hb_face_t* hb_face = nullptr;
    hb_font_t* hb_font = nullptr;  // scale = units per em: positions come back in font units
    int upem = 1000;
    std::string family;
    long pixel_size_26_6 = -1;        // the size FreeType is currently set to
    int strike_ppem = 0;              // bitmap-only faces: the pixel size of the chosen strike
    mutable float cap_ratio = -1.0f;  // cap height per em, measured on first use

    // Sets FreeType to a pixel size; for bitmap faces picks the nearest strike and returns the scale
    // from the strike to the asked size (1 for outline faces).
    float set_pixel_size(float px);
};

}  // namespace qv
