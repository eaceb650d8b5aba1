// Icons on Windows: the shell picks and draws the icon at the wanted size, WIC encodes it.
#include <windows.h>
// After windows.h, which they build on.
#include <objbase.h>
#include <shellapi.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <algorithm>
#include <fstream>
#include <vector>

#include "os/icon.h"
#include "support/pe_icon.h"

namespace stowly::os {

namespace {

using Microsoft::WRL::ComPtr;

struct IconHandle {
    HICON icon = nullptr;
    IconHandle() = default;
    IconHandle(const IconHandle&) = delete;
    IconHandle& operator=(const IconHandle&) = delete;
    ~IconHandle() {
        if (icon) DestroyIcon(icon);
    }
};

// COM for the calling worker thread, released when the work is done; a thread already set
// up for COM keeps its own model.
class ComScope {
public:
    ComScope() : m_result(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;
    ~ComScope() {
        if (SUCCEEDED(m_result)) CoUninitialize();
    }

private:
    HRESULT m_result;
};

// An executable's icon as our own reader picks it, which bounds what it takes (it passes over
// a PNG that declares an edge past 1024 px, and caps the entries of a group), rather than the
// shell's extraction, which decodes whatever the file holds at its full declared size first.
// Answers whether the file is an executable; then `out` holds its icon, or the system's
// generic one when the reader found none it would take.
bool load_executable_icon(const std::filesystem::path& file, unsigned size, IconHandle& out) {
    std::ifstream in(file, std::ios::binary);
    char magic[2] = {};
    if (!in.read(magic, 2) || magic[0] != 'M' || magic[1] != 'Z') return false;
    auto icon = find_icon(
        [&in](std::uint64_t offset, std::size_t n) -> std::optional<std::string> {
            std::string bytes(n, '\0');
            in.clear();
            in.seekg(static_cast<std::streamoff>(offset));
            if (!in.read(bytes.data(), static_cast<std::streamsize>(n))) return std::nullopt;
            return bytes;
        },
        size);
    if (icon) {
        out.icon = CreateIconFromResourceEx(reinterpret_cast<PBYTE>(icon->bytes.data()),
                                            static_cast<DWORD>(icon->bytes.size()), TRUE, 0x00030000,
                                            static_cast<int>(size), static_cast<int>(size), LR_DEFAULTCOLOR);
    }
    // The shared generic icon is copied, so that destroying ours leaves the system's alone.
    if (!out.icon) out.icon = CopyIcon(LoadIconW(nullptr, IDI_APPLICATION));
    return true;
}

// The file's first icon at the wanted size, or the icon of the program that opens it.
void load_icon(const std::filesystem::path& file, unsigned size, IconHandle& out) {
    if (load_executable_icon(file, size, out)) return;
    UINT id = 0;
    UINT found =
        PrivateExtractIconsW(file.c_str(), 0, static_cast<int>(size), static_cast<int>(size), &out.icon, &id, 1, 0);
    if (found != 0 && found != 0xFFFFFFFF && out.icon) return;
    out.icon = nullptr;
    // The call may write a different path into the buffer, so it gets room of its own.
    std::vector<wchar_t> buffer(file.native().begin(), file.native().end());
    buffer.resize(std::max<std::size_t>(buffer.size() + 1, MAX_PATH), L'\0');
    WORD index = 0;
    out.icon = ExtractAssociatedIconW(nullptr, buffer.data(), &index);
}

std::optional<std::string> encode_png(HICON icon, unsigned size) {
    ComPtr<IWICImagingFactory> factory;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory))))
        return std::nullopt;
    ComPtr<IWICBitmap> bitmap;
    if (FAILED(factory->CreateBitmapFromHICON(icon, &bitmap))) return std::nullopt;
    ComPtr<IWICBitmapSource> source = bitmap;
    UINT width = 0, height = 0;
    bitmap->GetSize(&width, &height);
    if (width != size || height != size) {
        // The associated icon comes in the system's size, not the one asked for.
        ComPtr<IWICBitmapScaler> scaler;
        if (FAILED(factory->CreateBitmapScaler(&scaler)) ||
            FAILED(scaler->Initialize(bitmap.Get(), size, size, WICBitmapInterpolationModeFant)))
            return std::nullopt;
        source = scaler;
    }

    ComPtr<IStream> stream;
    ComPtr<IWICBitmapEncoder> encoder;
    ComPtr<IWICBitmapFrameEncode> frame;
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream)) ||
        FAILED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder)) ||
        FAILED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache)) ||
        FAILED(encoder->CreateNewFrame(&frame, nullptr)) || FAILED(frame->Initialize(nullptr)) ||
        FAILED(frame->SetSize(size, size)) || FAILED(frame->SetPixelFormat(&format)) ||
        FAILED(frame->WriteSource(source.Get(), nullptr)) || FAILED(frame->Commit()) || FAILED(encoder->Commit()))
        return std::nullopt;

    ULARGE_INTEGER length{};
    if (FAILED(stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_CUR, &length))) return std::nullopt;
    HGLOBAL memory = nullptr;
    if (FAILED(GetHGlobalFromStream(stream.Get(), &memory))) return std::nullopt;
    const void* bytes = GlobalLock(memory);
    if (!bytes) return std::nullopt;
    std::string png(static_cast<const char*>(bytes), static_cast<std::size_t>(length.QuadPart));
    GlobalUnlock(memory);
    return png;
}

}  // namespace

Result<std::optional<std::string>> file_icon_png(const std::filesystem::path& file, unsigned size) {
    IconHandle icon;
    load_icon(file, size, icon);
    if (!icon.icon) return std::optional<std::string>();
    ComScope com;
    return encode_png(icon.icon, size);
}

}  // namespace stowly::os
