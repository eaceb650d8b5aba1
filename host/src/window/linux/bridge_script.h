#pragma once

#include <string>

#include "app/host_object_script.h"

namespace stowly {

// The global `stowlyHost` object, injected into the top frame before any page script runs.
// Messages go to the host's "stowly" handler and come back as the promise's value; errors
// arrive as Error objects and are handed to the page as the plain text they carry.
//
// The handler is there for every frame of the page, and the toolkit tells the host only the
// view's address, not which frame posted. So each message travels wrapped with `key`, a secret
// of this run that only this script, in the app's own top frame, holds (closed over, out of
// reach of the page's own scripts and of any frame): a message without it came from elsewhere.
inline std::string bridge_script(const std::string& key) {
    return std::string(R"JS((() => {
  if (window.top !== window || 'stowlyHost' in window) return;
  const channel = window.webkit.messageHandlers.stowly;
  const post = channel.postMessage.bind(channel);
  const key = ')JS") +
           key +
           R"JS(';
  const asText = (e) => (typeof e === 'string' ? e : e && 'message' in e ? String(e.message) : String(e));
  const call = (message) => post({ key, message }).catch((e) => { throw asText(e); });
  const { host, emit } = )JS" +
           HOST_OBJECT_SCRIPT + R"JS((call);
  Object.defineProperty(window, '__stowlyEmit', { value: emit });
  Object.defineProperty(window, 'stowlyHost', { value: host, enumerable: true });
})();)JS";
}

}  // namespace stowly
