// The design's fonts, registered from bytes the page carries in its "fontData" block. A face made
// from bytes is ready as soon as it is added, so the first layout already uses it: the page is not
// laid out once with the fallback fonts and again when the fonts arrive, and a window shown right
// after the first render never shows the fallback.
import { pageData } from './dom.js';

/** @param {string} base64 */
export function bytesOf(base64) {
  // The engine's own decoder, where it has one, takes a quarter of the time of the loop below.
  const decoder = /** @type {any} */ (Uint8Array);
  if (typeof decoder.fromBase64 === 'function') return decoder.fromBase64(base64);
  const text = atob(base64);
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
  return bytes;
}

/**
 * Adds each face to the document's fonts. A face the engine refuses is left out, and the text it
 * would have drawn keeps the fallback of its font stack.
 * @param {[string, string, string][]} [rows] [family, weight, base64 WOFF2] per face
 * @returns {number} the faces added
 */
export function addBundledFonts(rows = pageData('fontData', [])) {
  if (typeof FontFace !== 'function' || !globalThis.document?.fonts) return 0;
  let added = 0;
  for (const [family, weight, base64] of rows) {
    try {
      const face = new FontFace(family, bytesOf(base64), { weight, style: 'normal' });
      if (face.status === 'error') continue;
      document.fonts.add(face);
      added++;
    } catch {
      // an unreadable face: its text keeps the fallback
    }
  }
  return added;
}
