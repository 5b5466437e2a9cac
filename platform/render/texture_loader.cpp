#include "platform/render/texture_loader.h"

#include <utility>

#include "platform/io/resources.h"
#include "platform/render/image.h"
#include "platform/render/texture.h"

namespace qv {
namespace {

// The decoded pixels travel from the worker to the main thread in this.
struct DecodedImage : Resource {
    explicit DecodedImage(Image i) : image(std::move(i)) {}
    Image image;
};

}  // namespace

void TextureLoader::install(ResourceLoader& loader) {
    ResourceLoader::Decoder png;
    png.decode = [](std::span<const uint8_t> bytes, const std::string&,
                    std::string& error) -> std::shared_ptr<Resource> {
        Image image = Image::load_png_from_memory(bytes);
        if (image.is_empty()) {
            error = "not a PNG image";
            return nullptr;
        }
        return std::make_shared<DecodedImage>(std::move(image));
    };
    png.finish = [](std::shared_ptr<Resource> decoded, const std::string& name,
                    std::string& error) -> std::shared_ptr<Resource> {
        auto* d = dynamic_cast<DecodedImage*>(decoded.get());
        if (!d) {
            error = "no decoded image";
            return nullptr;
        }
        auto texture = std::make_shared<Texture>(std::move(d->image));
        // The GPU keeps the picture; the file gives it again should a new GPU context need it.
        texture->set_pixel_source([path = Resources::root() + "/" + name] { return Image::load_png(path); });
        return texture;
    };
    loader.register_decoder(".png", std::move(png));
}

void TextureLoader::ensure_installed(ResourceLoader& loader) {
    if (!loader.has_decoder_for("probe.png")) install(loader);
}

}  // namespace qv
