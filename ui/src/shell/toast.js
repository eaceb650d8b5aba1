// One toast element; each message restarts a single timer so it stays 2.6 s after the latest.
// A message with an action (Undo) stays longer, since the user has to reach its button.
import { $ } from './dom.js';

export const TOAST_MS = 2600;
export const ACTION_TOAST_MS = 8000;
let timer = 0;
let current = null;

/** Runs the action of the toast on screen, if it has one; true when it did. */
export function runToastAction() {
  const act = current;
  if (!act) return false;
  hideToast();
  act.run();
  return true;
}

export function hideToast() {
  current = null;
  $('#toast').classList.remove('show', 'has-act');
}

/** `action`: `{ label, run }`, a button after the message, run once at most. */
export function toast(message, action = null) {
  const el = $('#toast');
  current = action;
  if (action) {
    el.replaceChildren();
    const text = document.createElement('span');
    text.className = 'tmsg';
    text.textContent = message;
    const btn = document.createElement('button');
    btn.type = 'button';
    btn.className = 'tact';
    btn.textContent = action.label;
    btn.addEventListener('click', runToastAction);
    el.append(text, btn);
  } else el.textContent = message;
  el.classList.toggle('has-act', !!action);
  el.classList.add('show');
  clearTimeout(timer);
  timer = setTimeout(hideToast, action ? ACTION_TOAST_MS : TOAST_MS);
}
