// The drawn icons, rendered straight from the generator into a scratch folder: art that reads as a
// placeholder (a copied icon, a flat disc) fails.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tools/assetgen/textures.h"

namespace qv::assetgen {
namespace {

struct Rgba8 {
    int w = 0, h = 0;
    std::vector<unsigned char> px;
    [[nodiscard]] int alpha(int x, int y) const { return px[(static_cast<size_t>(y) * w + x) * 4 + 3]; }
};

class TextureArt : public ::testing::Test {
  protected:
    static inline std::string dir;
    static void SetUpTestSuite() {
        dir = (std::filesystem::temp_directory_path() / ("qv_art_" + std::to_string(getpid()))).string();
        ASSERT_TRUE(write_icons(dir));
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    static Rgba8 load(const std::string& rel) {
        Rgba8 img;
        int comp = 0;
        unsigned char* p = stbi_load((dir + "/assets/" + rel).c_str(), &img.w, &img.h, &comp, 4);
        if (!p) return img;
        img.px.assign(p, p + static_cast<size_t>(img.w) * img.h * 4);
        stbi_image_free(p);
        return img;
    }
};

TEST_F(TextureArt, TheTiltNoteMedalIsItsOwnPicture) {
    const Rgba8 vennic = load("sprites/icons/vennic_medal.png");
    const Rgba8 ostravine = load("sprites/icons/ostravine_medal.png");
    ASSERT_EQ(vennic.px.size(), ostravine.px.size());
    ASSERT_FALSE(vennic.px.empty());
    size_t differing = 0;
    for (size_t i = 3; i < vennic.px.size(); i += 4) differing += vennic.px[i] != ostravine.px[i];
    EXPECT_GT(differing, vennic.px.size() / 4 / 10) << "at least a tenth of the pixels differ";
}

// The glass bead: a solid rim round a body the tint shows through, not a filled disc.
TEST_F(TextureArt, TheCircleIconIsAGlassBeadNotAFilledDisc) {
    const Rgba8 img = load("sprites/icons/ostravine_circle.png");
    ASSERT_EQ(img.w, 128);
    EXPECT_GT(img.alpha(64 + 39, 64), 240) << "the rim is solid";
    const int body = img.alpha(70, 74);
    EXPECT_GT(body, 40);
    EXPECT_LT(body, 200) << "the body is translucent";
    EXPECT_EQ(img.alpha(1, 1), 0);
}

}  // namespace
}  // namespace qv::assetgen
