// Scheme handlers on Linux: the desktop's own registry of them, read through GIO.
#include <gio/gio.h>

#include <string>

#include "os/os.h"

namespace stowly::os {

bool uri_scheme_registered(std::string_view scheme) {
    GAppInfo* handler = g_app_info_get_default_for_uri_scheme(std::string(scheme).c_str());
    if (!handler) return false;
    g_object_unref(handler);
    return true;
}

}  // namespace stowly::os
