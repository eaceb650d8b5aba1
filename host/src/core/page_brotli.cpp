#include <brotli/decode.h>

#include "core/page.h"
#include "page_data.h"

namespace stowly {

Result<std::string> embedded_page() {
    std::string html(page_data::RAW_SIZE, '\0');
    size_t size = html.size();
    auto* out = reinterpret_cast<uint8_t*>(html.data());
    if (BrotliDecoderDecompress(page_data::SIZE, page_data::BYTES, &size, out) != BROTLI_DECODER_RESULT_SUCCESS ||
        size != html.size())
        return fail("the embedded page is damaged (Brotli decoding failed)");
    return html;
}

}  // namespace stowly
