#include "core/page.h"
#include "page_data.h"

namespace stowly {

Result<std::string> embedded_page() {
    return std::string(reinterpret_cast<const char*>(page_data::BYTES), page_data::SIZE);
}

}  // namespace stowly
