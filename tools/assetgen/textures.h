#pragma once
// The drawn textures: icons, judgment lines and halos, note sprites and sheets, particles, glass
// panels, noise images and the studio logo.
#include <string>

namespace qv::assetgen {

bool write_icons(const std::string& out_dir);
bool write_judgment_textures(const std::string& out_dir);
bool write_note_textures(const std::string& out_dir);
bool write_fire_sheets(const std::string& out_dir);
bool write_particles(const std::string& out_dir);
bool write_glass_and_noise(const std::string& out_dir);
bool write_studio_logo(const std::string& out_dir);

class Image;
// The studio mark (a ring pierced by a rising line, a four-pointed star inside) on a 512 px canvas; the
// logo and the splash video both draw it.
void draw_studio_mark(Image& img);

}  // namespace qv::assetgen
