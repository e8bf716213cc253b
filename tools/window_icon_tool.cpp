// Draws the program's mark, a soft-edged speech bubble in dark green, and turns
// it into the compiled-in window icon and the package icons. Everything is drawn
// from the one shape function below, so the icons cannot drift apart.
//
// Usage:
//   quilmare_icon_tool source OUTPUT.cpp   the window icon as a C++ source (build)
//   quilmare_icon_tool package DIRECTORY   write the package icons (run by hand)
//   quilmare_icon_tool check DIRECTORY     verify that the package icons show the mark

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>
#include <zlib.h>

namespace {

// The window icon's field, in icon units; the mark lies in columns 7 to 22 and
// rows 6 to 18 of it.
constexpr int k_field_width = 32;
constexpr int k_field_height = 27;
constexpr std::uint8_t k_red = 35;
constexpr std::uint8_t k_green = 91;
constexpr std::uint8_t k_blue = 52;
// Even the middle of the mark lets a little of the background through.
constexpr int k_max_alpha = 228;
// Samples per pixel along each axis; the share of samples inside the shape
// gives the pixel's alpha, which softens the edges.
constexpr int k_samples = 16;

bool inside_rounded_box(double x, double y, double left, double top, double right, double bottom,
                        double radius) {
    if (x < left || x > right || y < top || y > bottom)
        return false;
    double dx = std::max({left + radius - x, 0.0, x - (right - radius)});
    double dy = std::max({top + radius - y, 0.0, y - (bottom - radius)});
    return dx * dx + dy * dy <= radius * radius;
}

double edge(double ax, double ay, double bx, double by, double x, double y) {
    return (bx - ax) * (y - ay) - (by - ay) * (x - ax);
}

bool inside_triangle(double x, double y) {
    // The bubble's tail, pointing down and to the left.
    const double ax = 10.0, ay = 15.5, bx = 15.0, by = 15.5, cx = 9.25, cy = 18.75;
    double e1 = edge(ax, ay, bx, by, x, y);
    double e2 = edge(bx, by, cx, cy, x, y);
    double e3 = edge(cx, cy, ax, ay, x, y);
    return (e1 >= 0 && e2 >= 0 && e3 >= 0) || (e1 <= 0 && e2 <= 0 && e3 <= 0);
}

bool inside_dot(double x, double y) {
    const double centre_y = 11.375, radius = 1.2;
    for (double centre_x : {11.0, 15.0, 19.0}) {
        double dx = x - centre_x, dy = y - centre_y;
        if (dx * dx + dy * dy <= radius * radius)
            return true;
    }
    return false;
}

// The mark, in icon units: a rounded bubble with a tail and three dots cut out.
bool inside_mark(double x, double y) {
    bool body = inside_rounded_box(x, y, 7.25, 6.25, 22.75, 16.5, 3.5) || inside_triangle(x, y);
    return body && !inside_dot(x, y);
}

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// Draws the mark `scale` output pixels per icon unit on a width × height canvas,
// the icon field starting `offset_y` pixels from the top.
Image render(int width, int height, int scale, int offset_y) {
    Image image{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4, 0)};
    for (int py = 0; py < height; ++py) {
        for (int px = 0; px < width; ++px) {
            int covered = 0;
            for (int j = 0; j < k_samples; ++j) {
                for (int i = 0; i < k_samples; ++i) {
                    double x = (px + (i + 0.5) / k_samples) / scale;
                    double y = (py - offset_y + (j + 0.5) / k_samples) / scale;
                    covered += inside_mark(x, y) ? 1 : 0;
                }
            }
            if (covered == 0)
                continue;
            constexpr int total = k_samples * k_samples;
            int alpha = std::max(1, (k_max_alpha * covered + total / 2) / total);
            std::uint8_t* pixel = &image.rgba[(std::size_t(py) * width + px) * 4];
            pixel[0] = k_red;
            pixel[1] = k_green;
            pixel[2] = k_blue;
            pixel[3] = static_cast<std::uint8_t>(alpha);
        }
    }
    return image;
}

Image window_icon() {
    return render(k_field_width, k_field_height, 1, 0);
}

// A square package icon: the icon field scaled up and centred vertically.
Image package_icon(int size) {
    int scale = size / k_field_width;
    return render(size, size, scale, (size - k_field_height * scale) / 2);
}

// The promises the window icon makes to the host; a change of the shape that
// breaks one of them stops the build.
bool window_icon_is_sound(const Image& icon) {
    int left = k_field_width, right = -1, top = k_field_height, bottom = -1;
    for (int y = 0; y < icon.height; ++y) {
        for (int x = 0; x < icon.width; ++x) {
            const std::uint8_t* p = &icon.rgba[(std::size_t(y) * icon.width + x) * 4];
            if (p[3] == 0)
                continue;
            if (p[3] > k_max_alpha || p[0] != k_red || p[1] != k_green || p[2] != k_blue)
                return false;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    return left == 7 && right == 22 && top == 6 && bottom == 18;
}

int write_source(const char* path) {
    Image icon = window_icon();
    if (!window_icon_is_sound(icon)) {
        std::fprintf(stderr, "the mark leaves the window icon's bounds or colour\n");
        return 1;
    }
    std::ostringstream out;
    out << "// Generated by quilmare_icon_tool; edit the mark in tools/window_icon_tool.cpp.\n"
           "#include \"manifest/default_window_icon.h\"\n\n"
           "namespace quilmare::manifest {\nnamespace {\n\n"
           "constexpr std::uint8_t k_rgba["
        << icon.rgba.size() << "] = {\n";
    for (int y = 0; y < icon.height; ++y) {
        out << "    // row " << y << "\n";
        for (int x = 0; x < icon.width; ++x) {
            const std::uint8_t* p = &icon.rgba[(std::size_t(y) * icon.width + x) * 4];
            out << (x % 4 == 0 ? "    " : " ") << int(p[0]) << ", " << int(p[1]) << ", "
                << int(p[2]) << ", " << int(p[3]) << ',' << (x % 4 == 3 ? "\n" : "");
        }
    }
    out << "};\n\n} // namespace\n\n"
           "const DefaultWindowIcon& default_window_icon() {\n"
           "    static constexpr DefaultWindowIcon icon{k_rgba, "
        << icon.width << ", " << icon.height
        << "};\n    return icon;\n}\n\n} // namespace quilmare::manifest\n";

    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << out.str();
    file.close();
    if (!file) {
        std::fprintf(stderr, "cannot write %s\n", path);
        return 1;
    }
    return 0;
}

// ---- PNG, ICO and ICNS, as far as the package icons need them ----

using Bytes = std::vector<std::uint8_t>;

void put_be32(Bytes& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void put_le16(Bytes& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put_le32(Bytes& out, std::uint32_t v) {
    put_le16(out, static_cast<std::uint16_t>(v));
    put_le16(out, static_cast<std::uint16_t>(v >> 16));
}

std::uint32_t get_be32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

std::uint32_t get_le32(const std::uint8_t* p) {
    return std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
}

constexpr std::array<std::uint8_t, 8> k_png_signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

void put_chunk(Bytes& out, const char* type, const Bytes& data) {
    put_be32(out, static_cast<std::uint32_t>(data.size()));
    std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put_be32(out, static_cast<std::uint32_t>(
                      crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

bool encode_png(const Image& image, Bytes& png) {
    Bytes header;
    put_be32(header, static_cast<std::uint32_t>(image.width));
    put_be32(header, static_cast<std::uint32_t>(image.height));
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8-bit RGBA, no interlacing

    // Every row is stored unfiltered (filter type 0).
    Bytes raw;
    std::size_t stride = std::size_t(image.width) * 4;
    for (int y = 0; y < image.height; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), image.rgba.begin() + y * stride,
                   image.rgba.begin() + (y + 1) * stride);
    }
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes compressed(size);
    if (compress2(compressed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK)
        return false;
    compressed.resize(size);

    png.assign(k_png_signature.begin(), k_png_signature.end());
    put_chunk(png, "IHDR", header);
    put_chunk(png, "IDAT", compressed);
    put_chunk(png, "IEND", {});
    return true;
}

int paeth(int a, int b, int c) {
    int p = a + b - c;
    int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc)
        return a;
    return pb <= pc ? b : c;
}

// Reads an 8-bit RGBA PNG without interlacing, the form the package icons are
// written in. Any filter is undone, so a file that an optimiser has rewritten
// still reads back.
bool decode_png(const std::uint8_t* data, std::size_t size, Image& image, std::string& why) {
    if (size < 8 || std::memcmp(data, k_png_signature.data(), 8) != 0) {
        why = "not a PNG";
        return false;
    }
    Bytes compressed;
    bool have_header = false;
    for (std::size_t at = 8; at + 12 <= size;) {
        std::uint32_t length = get_be32(data + at);
        if (length > size - at - 12) {
            why = "truncated chunk";
            return false;
        }
        const std::uint8_t* type = data + at + 4;
        const std::uint8_t* body = type + 4;
        if (get_be32(body + length) != crc32(0, type, length + 4)) {
            why = "chunk checksum mismatch";
            return false;
        }
        if (std::memcmp(type, "IHDR", 4) == 0 && length == 13) {
            image.width = static_cast<int>(get_be32(body));
            image.height = static_cast<int>(get_be32(body + 4));
            if (body[8] != 8 || body[9] != 6 || body[12] != 0) {
                why = "not 8-bit RGBA without interlacing";
                return false;
            }
            have_header = true;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            compressed.insert(compressed.end(), body, body + length);
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            break;
        }
        at += 12 + length;
    }
    if (!have_header || image.width <= 0 || image.height <= 0 || image.width > 4096 ||
        image.height > 4096) {
        why = "missing or unusable header";
        return false;
    }
    std::size_t stride = std::size_t(image.width) * 4;
    Bytes raw(image.height * (stride + 1));
    uLongf raw_size = static_cast<uLongf>(raw.size());
    if (uncompress(raw.data(), &raw_size, compressed.data(),
                   static_cast<uLong>(compressed.size())) != Z_OK ||
        raw_size != raw.size()) {
        why = "image data does not inflate to the image's size";
        return false;
    }
    image.rgba.assign(image.height * stride, 0);
    for (int y = 0; y < image.height; ++y) {
        int filter = raw[y * (stride + 1)];
        const std::uint8_t* in = &raw[y * (stride + 1) + 1];
        std::uint8_t* out = &image.rgba[y * stride];
        const std::uint8_t* up = y > 0 ? out - stride : nullptr;
        for (std::size_t i = 0; i < stride; ++i) {
            int a = i >= 4 ? out[i - 4] : 0;
            int b = up ? up[i] : 0;
            int c = (up && i >= 4) ? up[i - 4] : 0;
            int predictor = 0;
            switch (filter) {
            case 0:
                predictor = 0;
                break;
            case 1:
                predictor = a;
                break;
            case 2:
                predictor = b;
                break;
            case 3:
                predictor = (a + b) / 2;
                break;
            case 4:
                predictor = paeth(a, b, c);
                break;
            default:
                why = "unknown row filter";
                return false;
            }
            out[i] = static_cast<std::uint8_t>(in[i] + predictor);
        }
    }
    return true;
}

// The icon sizes inside the ICO and ICNS files, with the ICNS type of each.
struct Frame {
    int size;
    const char* icns_type;
};
constexpr Frame k_frames[] = {{32, "icp5"}, {128, "ic07"}, {256, "ic08"}};

bool encode_ico(Bytes& ico) {
    std::vector<Bytes> images;
    for (const Frame& frame : k_frames) {
        Bytes png;
        if (!encode_png(package_icon(frame.size), png))
            return false;
        images.push_back(std::move(png));
    }
    put_le16(ico, 0);
    put_le16(ico, 1); // icon resource
    put_le16(ico, static_cast<std::uint16_t>(images.size()));
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        std::uint8_t side = static_cast<std::uint8_t>(k_frames[i].size % 256); // 0 means 256
        ico.insert(ico.end(), {side, side, 0, 0});
        put_le16(ico, 1);  // planes
        put_le16(ico, 32); // bits per pixel
        put_le32(ico, static_cast<std::uint32_t>(images[i].size()));
        put_le32(ico, offset);
        offset += static_cast<std::uint32_t>(images[i].size());
    }
    for (const Bytes& png : images)
        ico.insert(ico.end(), png.begin(), png.end());
    return true;
}

bool encode_icns(Bytes& icns) {
    Bytes body;
    for (const Frame& frame : k_frames) {
        Bytes png;
        if (!encode_png(package_icon(frame.size), png))
            return false;
        body.insert(body.end(), frame.icns_type, frame.icns_type + 4);
        put_be32(body, static_cast<std::uint32_t>(png.size() + 8));
        body.insert(body.end(), png.begin(), png.end());
    }
    icns.assign({'i', 'c', 'n', 's'});
    put_be32(icns, static_cast<std::uint32_t>(body.size() + 8));
    icns.insert(icns.end(), body.begin(), body.end());
    return true;
}

// The package icons: the PNG files with their sizes.
struct PngFile {
    const char* name;
    int size;
};
constexpr PngFile k_png_files[] = {
    {"32x32.png", 32}, {"128x128.png", 128}, {"128x128@2x.png", 256}};

bool write_file(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

bool read_file(const std::string& path, Bytes& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

int write_package(const std::string& directory) {
    for (const PngFile& file : k_png_files) {
        Bytes png;
        if (!encode_png(package_icon(file.size), png) ||
            !write_file(directory + "/" + file.name, png)) {
            std::fprintf(stderr, "cannot write %s/%s\n", directory.c_str(), file.name);
            return 1;
        }
    }
    Bytes ico, icns;
    if (!encode_ico(ico) || !write_file(directory + "/icon.ico", ico) || !encode_icns(icns) ||
        !write_file(directory + "/icon.icns", icns)) {
        std::fprintf(stderr, "cannot write the icon containers in %s\n", directory.c_str());
        return 1;
    }
    return 0;
}

bool check_png(const std::string& name, const std::uint8_t* data, std::size_t size,
               int expected_size) {
    Image image;
    std::string why;
    if (!decode_png(data, size, image, why)) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), why.c_str());
        return false;
    }
    Image expected = package_icon(expected_size);
    if (image.width != expected.width || image.height != expected.height) {
        std::fprintf(stderr, "%s: %dx%d, expected %dx%d\n", name.c_str(), image.width, image.height,
                     expected.width, expected.height);
        return false;
    }
    if (image.rgba != expected.rgba) {
        std::fprintf(stderr, "%s: the pixels differ from the mark\n", name.c_str());
        return false;
    }
    return true;
}

bool check_ico(const std::string& path, const Bytes& ico) {
    if (ico.size() < 6 || ico[0] != 0 || ico[1] != 0 || ico[2] != 1 || ico[3] != 0) {
        std::fprintf(stderr, "%s: not an icon file\n", path.c_str());
        return false;
    }
    std::size_t count = ico[4] | ico[5] << 8;
    if (count != std::size(k_frames) || ico.size() < 6 + 16 * count) {
        std::fprintf(stderr, "%s: expected %zu images\n", path.c_str(), std::size(k_frames));
        return false;
    }
    bool ok = true;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* entry = &ico[6 + 16 * i];
        int side = entry[0] == 0 ? 256 : entry[0];
        std::uint32_t length = get_le32(entry + 8), offset = get_le32(entry + 12);
        if (side != k_frames[i].size || offset > ico.size() || length > ico.size() - offset) {
            std::fprintf(stderr, "%s: image %zu is out of place\n", path.c_str(), i);
            return false;
        }
        ok &= check_png(path + " image " + std::to_string(i), &ico[offset], length, side);
    }
    return ok;
}

bool check_icns(const std::string& path, const Bytes& icns) {
    if (icns.size() < 8 || std::memcmp(icns.data(), "icns", 4) != 0 ||
        get_be32(&icns[4]) != icns.size()) {
        std::fprintf(stderr, "%s: not an icns file\n", path.c_str());
        return false;
    }
    bool ok = true;
    std::size_t found = 0;
    for (std::size_t at = 8; at + 8 <= icns.size();) {
        std::uint32_t length = get_be32(&icns[at + 4]);
        if (length < 8 || length > icns.size() - at) {
            std::fprintf(stderr, "%s: truncated entry\n", path.c_str());
            return false;
        }
        for (const Frame& frame : k_frames) {
            if (std::memcmp(&icns[at], frame.icns_type, 4) == 0) {
                ok &=
                    check_png(path + " " + frame.icns_type, &icns[at + 8], length - 8, frame.size);
                ++found;
            }
        }
        at += length;
    }
    if (found != std::size(k_frames)) {
        std::fprintf(stderr, "%s: expected %zu images, found %zu\n", path.c_str(),
                     std::size(k_frames), found);
        return false;
    }
    return ok;
}

int check_package(const std::string& directory) {
    bool ok = true;
    for (const PngFile& file : k_png_files) {
        std::string path = directory + "/" + file.name;
        Bytes png;
        if (!read_file(path, png)) {
            std::fprintf(stderr, "cannot read %s\n", path.c_str());
            ok = false;
            continue;
        }
        ok &= check_png(path, png.data(), png.size(), file.size);
    }
    Bytes ico, icns;
    std::string ico_path = directory + "/icon.ico", icns_path = directory + "/icon.icns";
    if (!read_file(ico_path, ico) || !read_file(icns_path, icns)) {
        std::fprintf(stderr, "cannot read the icon containers in %s\n", directory.c_str());
        return 1;
    }
    ok &= check_ico(ico_path, ico);
    ok &= check_icns(icns_path, icns);
    if (!ok)
        std::fprintf(stderr, "regenerate with: quilmare_icon_tool package %s\n", directory.c_str());
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s source OUTPUT.cpp | package DIRECTORY | check DIRECTORY\n",
                     argv[0]);
        return 2;
    }
    std::string mode = argv[1];
    if (mode == "source")
        return write_source(argv[2]);
    if (mode == "package")
        return write_package(argv[2]);
    if (mode == "check")
        return check_package(argv[2]);
    std::fprintf(stderr, "unknown mode '%s'\n", argv[1]);
    return 2;
}
