#pragma once

// Reads back the PNG pictures the icon commands answer, and makes PNG images for fixtures.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace stowly::testing {

struct Picture {
    int width = 0, height = 0;
    std::string rgba;  // 4 bytes a pixel, rows top to bottom, no padding

    // "rrggbbaa" of one pixel, for readable failures.
    std::string at(int x, int y) const {
        static constexpr char HEX[] = "0123456789abcdef";
        std::string out;
        for (int i = 0; i < 4; ++i) {
            auto b = static_cast<unsigned char>(rgba[(static_cast<std::size_t>(y) * width + x) * 4 + i]);
            out += HEX[b >> 4];
            out += HEX[b & 15];
        }
        return out;
    }
};

inline std::optional<Picture> picture_of_png(std::string_view png) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    bool ok = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(png.data()), png.size(), nullptr);
    ok = gdk_pixbuf_loader_close(loader, nullptr) && ok;
    GdkPixbuf* pixbuf = ok ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    std::optional<Picture> picture;
    if (pixbuf) {
        if (!gdk_pixbuf_get_has_alpha(pixbuf))
            pixbuf = gdk_pixbuf_add_alpha(pixbuf, FALSE, 0, 0, 0);
        else
            g_object_ref(pixbuf);
        picture.emplace();
        picture->width = gdk_pixbuf_get_width(pixbuf);
        picture->height = gdk_pixbuf_get_height(pixbuf);
        const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
        int stride = gdk_pixbuf_get_rowstride(pixbuf);
        for (int y = 0; y < picture->height; ++y)
            picture->rgba.append(reinterpret_cast<const char*>(pixels) + static_cast<std::size_t>(y) * stride,
                                 static_cast<std::size_t>(picture->width) * 4);
        g_object_unref(pixbuf);
    }
    g_object_unref(loader);
    return picture;
}

// The picture inside a "data:image/png;base64," URL; nullopt for anything else.
inline std::optional<Picture> picture_of_data_url(const std::string& url) {
    constexpr std::string_view PREFIX = "data:image/png;base64,";
    if (url.compare(0, PREFIX.size(), PREFIX) != 0) return std::nullopt;
    gsize length = 0;
    guchar* bytes = g_base64_decode(url.c_str() + PREFIX.size(), &length);
    auto picture = picture_of_png(std::string_view(reinterpret_cast<const char*>(bytes), length));
    g_free(bytes);
    return picture;
}

// A PNG file of one colour, `edge` pixels square.
inline std::string solid_png(int edge, std::uint32_t rgba) {
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, edge, edge);
    gdk_pixbuf_fill(pixbuf, rgba);
    gchar* buffer = nullptr;
    gsize length = 0;
    gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &length, "png", nullptr, nullptr);
    std::string png(buffer, length);
    g_free(buffer);
    g_object_unref(pixbuf);
    return png;
}

}  // namespace stowly::testing
