// Packs PNG images into one Windows icon file (.ico), each kept as PNG, for the executable's
// icon resource. Usage: icon_pack OUTPUT.ico IMAGE.png...
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Image
{
    std::string path;
    std::vector<unsigned char> bytes;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

std::uint32_t big_endian(const unsigned char *p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

bool read_png(Image &image)
{
    std::ifstream in(image.path, std::ios::binary);
    image.bytes.assign(std::istreambuf_iterator<char>(in), {});
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The signature, then the IHDR chunk whose first fields are the width and the height.
    if (image.bytes.size() < 24 || !std::equal(signature, signature + 8, image.bytes.begin())
        || std::string(image.bytes.begin() + 12, image.bytes.begin() + 16) != "IHDR")
        return false;
    image.width = big_endian(&image.bytes[16]);
    image.height = big_endian(&image.bytes[20]);
    return image.width >= 1 && image.width <= 256 && image.height >= 1 && image.height <= 256;
}

void put16(std::vector<unsigned char> &out, std::uint32_t v)
{
    out.push_back(v & 0xff);
    out.push_back(v >> 8 & 0xff);
}

void put32(std::vector<unsigned char> &out, std::uint32_t v)
{
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fputs("usage: icon_pack OUTPUT.ico IMAGE.png...\n", stderr);
        return 2;
    }
    std::vector<Image> images;
    for (int i = 2; i < argc; ++i) {
        Image image {argv[i], {}, 0, 0};
        if (!read_png(image)) {
            std::fprintf(stderr, "icon_pack: %s is not a PNG of at most 256 by 256\n", argv[i]);
            return 1;
        }
        images.push_back(std::move(image));
    }

    // ICONDIR, one ICONDIRENTRY per image, then the images themselves.
    std::vector<unsigned char> out;
    put16(out, 0);
    put16(out, 1);
    put16(out, std::uint32_t(images.size()));
    std::uint32_t offset = 6 + 16 * std::uint32_t(images.size());
    for (const Image &image : images) {
        out.push_back(image.width & 0xff); // 256 is written as 0
        out.push_back(image.height & 0xff);
        out.push_back(0); // no palette
        out.push_back(0);
        put16(out, 1); // planes
        put16(out, 32); // bits per pixel
        put32(out, std::uint32_t(image.bytes.size()));
        put32(out, offset);
        offset += std::uint32_t(image.bytes.size());
    }
    for (const Image &image : images)
        out.insert(out.end(), image.bytes.begin(), image.bytes.end());

    std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char *>(out.data()), std::streamsize(out.size()));
    if (!file) {
        std::fprintf(stderr, "icon_pack: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
