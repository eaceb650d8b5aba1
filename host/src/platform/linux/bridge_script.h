#pragma once

namespace stowly {

// The global `stowlyHost` object, injected into the top frame before any page script runs.
// Messages go to the host's "stowly" handler and come back as the promise's value; errors
// arrive as Error objects and are handed to the page as the plain text they carry.
inline constexpr const char* BRIDGE_SCRIPT = R"JS((() => {
  if (window.top !== window || 'stowlyHost' in window) return;
  const channel = window.webkit.messageHandlers.stowly;
  const asText = (e) => (typeof e === 'string' ? e : e && 'message' in e ? String(e.message) : String(e));
  const call = (message) => channel.postMessage(message).catch((e) => { throw asText(e); });
  const listeners = new Map();
  const host = {
    invoke: (name, args) => call({ op: 'invoke', name: String(name), args: args ?? {} }),
    listen(event, handler) {
      if (!listeners.has(event)) listeners.set(event, new Set());
      const set = listeners.get(event);
      const entry = (payload) => handler(payload);
      set.add(entry);
      return () => set.delete(entry);
    },
    pickFolder: (title) => call({ op: 'pickFolder', title: String(title ?? '') }),
    fetch: (url, init = {}) =>
      call({ op: 'fetch', url: String(url), method: String(init.method ?? 'GET'),
             headers: Object.fromEntries(Object.entries(init.headers ?? {}).map(([k, v]) => [String(k), String(v)])),
             body: init.body == null ? null : String(init.body) }),
  };
  Object.defineProperty(window, '__stowlyEmit', {
    value: (event, payload) => {
      for (const handler of [...(listeners.get(event) ?? [])]) {
        try { handler(payload); } catch (e) { console.error(e); }
      }
    },
  });
  Object.defineProperty(window, 'stowlyHost', { value: Object.freeze(host), enumerable: true });
})();)JS";

}  // namespace stowly
