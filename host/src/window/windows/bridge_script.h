#pragma once

#include <string>

#include "app/host_object_script.h"

namespace stowly {

// The global `stowlyHost` object, added to every document before its scripts run and kept to
// the top frame. WebView2 carries plain messages both ways, so each request carries an id and
// the answer comes back with it: {id, value} or {id, error}. Ids start at a random number per
// document, so an answer meant for a page that has since reloaded finds no waiting promise.
// Host events arrive as {event, payload}. Errors reach the page as the plain text they carry.
inline const std::string BRIDGE_SCRIPT = std::string(R"JS((() => {
  if (window.top !== window || 'stowlyHost' in window) return;
  const channel = window.chrome && window.chrome.webview;
  if (!channel) return;
  const pending = new Map();
  let nextId = Math.floor(Math.random() * 0x40000000) * 2;
  const call = (message) => new Promise((resolve, reject) => {
    const id = nextId++;
    pending.set(id, { resolve, reject });
    channel.postMessage({ ...message, id });
  });
  const { host, emit } = )JS") + HOST_OBJECT_SCRIPT +
                                         R"JS((call);
  channel.addEventListener('message', (e) => {
    const m = e.data;
    if (m === null || typeof m !== 'object') return;
    if (typeof m.event === 'string') return emit(m.event, m.payload);
    const waiting = pending.get(m.id);
    if (!waiting) return;
    pending.delete(m.id);
    if ('error' in m) waiting.reject(String(m.error));
    else waiting.resolve(m.value);
  });
  Object.defineProperty(window, '__stowlyEmit', { value: emit });
  Object.defineProperty(window, 'stowlyHost', { value: host, enumerable: true });
})();)JS";

}  // namespace stowly
