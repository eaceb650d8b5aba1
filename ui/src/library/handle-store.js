// Directory handles kept for rescans in a browser. Every failure is swallowed: the only effect
// of a lost handle is that a rescan asks for the folder again.
const DB = 'stowly';
const STORE = 'handles';

function open() {
  return new Promise((resolve, reject) => {
    const req = indexedDB.open(DB, 1);
    req.onupgradeneeded = () => req.result.createObjectStore(STORE);
    req.onsuccess = () => resolve(req.result);
    req.onerror = () => reject(req.error);
  });
}

async function run(mode, op) {
  const db = await open();
  try {
    return await new Promise((resolve, reject) => {
      const tx = db.transaction(STORE, mode);
      const req = op(tx.objectStore(STORE));
      tx.oncomplete = () => resolve(req.result);
      tx.onerror = () => reject(tx.error);
      tx.onabort = () => reject(tx.error);
    });
  } finally {
    db.close();
  }
}

export const handleStore = {
  async set(key, handle) {
    try {
      await run('readwrite', (s) => s.put(handle, key));
    } catch {
      /* see above */
    }
  },
  async get(key) {
    try {
      return await run('readonly', (s) => s.get(key));
    } catch {
      return undefined;
    }
  },
  async del(key) {
    try {
      await run('readwrite', (s) => s.delete(key));
    } catch {
      /* see above */
    }
  },
};
