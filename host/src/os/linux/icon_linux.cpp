// Icons of Windows executables on Linux: the icon resources are read straight from the file
// and drawn with GdkPixbuf, which needs no display and no other part of the window toolkit.
#include <fcntl.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "os/icon.h"
#include "support/pe_icon.h"
#include "support/system_error.h"

namespace stowly::os {

namespace {

struct GObjectUnref {
    void operator()(gpointer p) const {
        if (p) g_object_unref(p);
    }
};
template <class T>
using GRef = std::unique_ptr<T, GObjectUnref>;

class File {
public:
    explicit File(int fd) : m_fd(fd) {}
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File() {
        if (m_fd >= 0) close(m_fd);
    }
    int fd() const { return m_fd; }

private:
    int m_fd;
};

std::optional<std::string> read_at(int fd, std::uint64_t offset, std::size_t size) {
    std::string bytes(size, '\0');
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = pread(fd, bytes.data() + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::nullopt;
        done += static_cast<std::size_t>(n);
    }
    return bytes;
}

GRef<GdkPixbuf> decode(StoredIcon& icon, RgbaImage& rgba) {
    if (icon.format == StoredIcon::Format::Png) {
        GRef<GdkPixbufLoader> loader(gdk_pixbuf_loader_new_with_type("png", nullptr));
        if (!loader) return nullptr;
        bool ok = gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(icon.bytes.data()),
                                          icon.bytes.size(), nullptr);
        ok = gdk_pixbuf_loader_close(loader.get(), nullptr) && ok;
        GdkPixbuf* pixbuf = ok ? gdk_pixbuf_loader_get_pixbuf(loader.get()) : nullptr;
        return GRef<GdkPixbuf>(pixbuf ? GDK_PIXBUF(g_object_ref(pixbuf)) : nullptr);
    }
    auto image = decode_icon_bitmap(icon.bytes);
    if (!image) return nullptr;
    rgba = std::move(*image);
    // The pixels stay in `rgba`, which outlives the picture drawn from them.
    return GRef<GdkPixbuf>(gdk_pixbuf_new_from_data(rgba.pixels.data(), GDK_COLORSPACE_RGB, TRUE, 8,
                                                    static_cast<int>(rgba.width), static_cast<int>(rgba.height),
                                                    static_cast<int>(rgba.width * 4), nullptr, nullptr));
}

}  // namespace

Result<std::optional<std::string>> file_icon_png(const std::filesystem::path& file, unsigned size) {
    File in(open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.fd() < 0) return fail(errno_text(errno));
    auto icon = find_icon([&in](std::uint64_t offset, std::size_t n) { return read_at(in.fd(), offset, n); }, size);
    if (!icon) return std::optional<std::string>();

    RgbaImage rgba;
    GRef<GdkPixbuf> picture = decode(*icon, rgba);
    if (!picture) return std::optional<std::string>();
    const int edge = static_cast<int>(size);
    if (gdk_pixbuf_get_width(picture.get()) != edge || gdk_pixbuf_get_height(picture.get()) != edge) {
        // Smoothing matters when shrinking a large image; growing a small one needs less.
        GdkInterpType quality = gdk_pixbuf_get_width(picture.get()) > edge ? GDK_INTERP_HYPER : GDK_INTERP_BILINEAR;
        picture.reset(gdk_pixbuf_scale_simple(picture.get(), edge, edge, quality));
        if (!picture) return std::optional<std::string>();
    }
    gchar* buffer = nullptr;
    gsize length = 0;
    // Compressing is most of the work: the fastest level halves the time of the default one
    // for pictures about a third larger, which the Shelf asking for dozens at once prefers.
    if (!gdk_pixbuf_save_to_buffer(picture.get(), &buffer, &length, "png", nullptr, "compression", "1", nullptr))
        return std::optional<std::string>();
    std::string png(buffer, length);
    g_free(buffer);
    return std::optional<std::string>(std::move(png));
}

}  // namespace stowly::os
