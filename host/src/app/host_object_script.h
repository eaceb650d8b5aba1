#pragma once

namespace stowly {

// The page-facing `stowlyHost` object, the same on every platform: a function of the
// platform's `call` (which sends one message to the host and answers with a promise of its
// value, rejected with the error's plain text) that returns the frozen object and `emit`, which
// hands a host event to its listeners. Each platform's bridge script adds only its transport.
inline constexpr const char* HOST_OBJECT_SCRIPT = R"JS(((call) => {
  const listeners = new Map();
  const emit = (event, payload) => {
    for (const handler of [...(listeners.get(event) ?? [])]) {
      try { handler(payload); } catch (e) { console.error(e); }
    }
  };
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
  return { host: Object.freeze(host), emit };
}))JS";

}  // namespace stowly
