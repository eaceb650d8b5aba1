// The progress block that scans report into.
import { $ } from './dom.js';

const LOG_LINES = 5;

export function progress(show) {
  $('#progress').hidden = !show;
  $('#cancelBtn').hidden = !show;
  $('#scanBtn').disabled = show || !folderAccess;
  $('#manualBtn').disabled = show || !folderAccess;
  if (!show) {
    $('#plog').textContent = '';
    const bar = $('#pbar');
    bar.classList.remove('indet');
    bar.style.width = '0%';
  }
}

export function stage(text, indeterminate) {
  $('#pstage').textContent = text;
  $('#pbar').classList.toggle('indet', !!indeterminate);
}

export function setCurrent(text) {
  $('#pcur').textContent = text;
}

export function setBar(fraction) {
  $('#pbar').style.width = `${(Math.max(0, Math.min(1, fraction)) * 100).toFixed(1)}%`;
}

export function logLine(text) {
  const log = $('#plog');
  const lines = (log.textContent + text + '\n').split('\n').slice(0, -1);
  log.textContent = lines.slice(-LOG_LINES).join('\n') + '\n';
  log.scrollTop = log.scrollHeight;
}

// Without folder access the two folder buttons stay disabled whatever the progress block does.
let folderAccess = true;
export function setFolderAccess(ok) {
  folderAccess = ok;
  $('#scanBtn').disabled = !ok;
  $('#manualBtn').disabled = !ok;
}
