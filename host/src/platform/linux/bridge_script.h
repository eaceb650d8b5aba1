#pragma once

#include <string>

#include "app/host_object_script.h"

namespace stowly {

// The global `stowlyHost` object, injected into the top frame before any page script runs.
// Messages go to the host's "stowly" handler and come back as the promise's value; errors
// arrive as Error objects and are handed to the page as the plain text they carry.
inline const std::string BRIDGE_SCRIPT = std::string(R"JS((() => {
  if (window.top !== window || 'stowlyHost' in window) return;
  const channel = window.webkit.messageHandlers.stowly;
  const asText = (e) => (typeof e === 'string' ? e : e && 'message' in e ? String(e.message) : String(e));
  const call = (message) => channel.postMessage(message).catch((e) => { throw asText(e); });
  const { host, emit } = )JS") + HOST_OBJECT_SCRIPT +
                                         R"JS((call);
  Object.defineProperty(window, '__stowlyEmit', { value: emit });
  Object.defineProperty(window, 'stowlyHost', { value: host, enumerable: true });
})();)JS";

}  // namespace stowly
