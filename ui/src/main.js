import { NATIVE, invoke } from './bridge.js';

// Two frames after the first paint, so the window is revealed with the page already drawn.
if (NATIVE) requestAnimationFrame(() => requestAnimationFrame(() => invoke('app_ready').catch(() => {})));
