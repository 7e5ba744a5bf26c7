// The browser's side of the system services (files.cpp, backups.cpp, registry.cpp,
// instance_lock.cpp): what the page was given to read and write, and its private storage.
// Included in the program's script ahead of the compiled code.

// How long the program has waited for the browser to read and write files and storage, in
// milliseconds: what the page's own timings (and the benchmark) tell apart from the program's
// own work.
var WebWaits = {
  total: 0,
  async on(promise) {
    const start = performance.now();
    try {
      return await promise;
    } finally {
      WebWaits.total += performance.now() - start;
    }
  },
};

// The files the user has picked or dropped in this page, by name, and those open now. A pick is
// opened right after it is made, so the latest pick of a name is the one meant.
var WebFiles = {
  picked: new Map(),  // name -> {handle: FileSystemFileHandle or null, file: File or null}
  open: new Map(),    // id -> {name, entry, file, position}
  nextId: 1,
  // Set by the view: called with a file's name after its new contents were offered as a
  // download; resolves once the user has been told where it went.
  onDownloaded: null,

  pick(name, entry) { this.picked.set(name, entry); },

  // Offers `bytes` as a download under `name`.
  download(name, bytes) {
    const url = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    link.hidden = true;
    // Inside the modal box that is open, if any: the rest of the page is inert under it.
    (document.querySelector('dialog[open]') || document.body).appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  },

  // Opens the picked file `name`: the number of the open file, or a negative code.
  async openFile(name, forWriting) {
    const entry = this.picked.get(name);
    if (!entry) return this.missing;
    const file = await this.snapshot(entry, forWriting);
    if (typeof file === 'number') return file;
    const id = this.nextId++;
    this.open.set(id, {name: name, entry: entry, file: file, position: 0});
    return id;
  },

  // Whether the open file `name` can only be offered as a download: then it is never written
  // over, whatever happens.
  onlyDownloaded(name) {
    for (const open of this.open.values()) {
      if (open.name === name) return !open.entry.handle;
    }
    return false;
  },

  size(id) {
    const open = this.open.get(id);
    return open ? open.file.size : -1;
  },

  // Up to `count` bytes from the open file's position; null when it cannot be read (it changed
  // or went away since it was picked).
  async read(id, count) {
    const open = this.open.get(id);
    if (!open) return null;
    try {
      const start = open.position;
      const bytes = new Uint8Array(await open.file.slice(start, start + count).arrayBuffer());
      open.position = start + bytes.length;
      return bytes;
    } catch (e) {
      return null;
    }
  },

  seek(id, position) {
    const open = this.open.get(id);
    if (open) open.position = position;
  },

  close(id) { this.open.delete(id); },

  // The picked file's current contents as a File, asking for write permission first when the
  // file is to be written. A negative errno-like code when it cannot be had.
  async snapshot(entry, forWriting) {
    if (!entry.handle) return entry.file;
    if (forWriting) {
      const mode = {mode: 'readwrite'};
      let state = await entry.handle.queryPermission(mode);
      if (state === 'prompt') {
        try { state = await entry.handle.requestPermission(mode); } catch (e) { state = 'denied'; }
      }
      if (state !== 'granted') return WebFiles.denied;
    }
    try {
      return await entry.handle.getFile();
    } catch (e) {
      return e && e.name === 'NotFoundError' ? WebFiles.missing : WebFiles.failed;
    }
  },
  missing: -1,
  denied: -2,
  failed: -3,

  // Makes `bytes` the whole contents of the open file `id`: through the picked handle, which the
  // browser swaps in whole when the stream closes; or, without one, as a download under the
  // file's name.
  async replace(id, bytes) {
    const open = this.open.get(id);
    if (!open) return false;
    const handle = open.entry.handle;
    if (!handle) {
      this.download(open.name, bytes);
      open.file = new File([bytes], open.name);
      if (this.onDownloaded) await this.onDownloaded(open.name);
      return true;
    }
    let stream = null;
    try {
      stream = await handle.createWritable();
      await stream.write(bytes);
      await stream.close();
      stream = null;
      open.file = new File([bytes], open.name);
      return true;
    } catch (e) {
      if (stream) { try { await stream.abort(); } catch (ignored) {} }
      return false;
    }
  },
};

// The page's private storage: the origin-private file system (backups) and the settings.
var WebStorage = {
  // Taken once: every look into the storage costs the browser a round trip.
  folder: null,

  async backupFolder(create) {
    if (this.folder) return this.folder;
    const root = await navigator.storage.getDirectory();
    const folder = await root.getDirectoryHandle('backups', {create: create});
    this.folder = folder;
    return folder;
  },

  // A new file made whole or not at all: written under a hidden name, which no listing takes for
  // a backup, then given its own. True when it was made.
  async writeNew(folder, name, bytes) {
    const partName = '.part-' + name;
    let stream = null;
    let direct = null;
    try {
      const handle = await folder.getFileHandle(partName, {create: true});
      stream = await handle.createWritable();
      await stream.write(bytes);
      await stream.close();
      stream = null;
      if (typeof handle.move === 'function') {
        await handle.move(name);
        return true;
      }
      // No renaming here: the stream alone still swaps the contents in whole.
      await folder.removeEntry(partName);
      direct = await folder.getFileHandle(name, {create: true});
      stream = await direct.createWritable();
      await stream.write(bytes);
      await stream.close();
      return true;
    } catch (e) {
      if (stream) { try { await stream.abort(); } catch (ignored) {} }
      try { await folder.removeEntry(direct ? name : partName); } catch (ignored) {}
      return false;
    }
  },

  // "name\tsize\n" for every copy kept, the size only when asked for (it costs a look at each);
  // null when the storage cannot be listed.
  async listBackups(withSizes) {
    let listing = '';
    try {
      const folder = await this.backupFolder(false);
      // Walked by hand: the script's optimizer reads no `for await`.
      const entries = folder.values();
      for (let next = await entries.next(); !next.done; next = await entries.next()) {
        const handle = next.value;
        if (handle.kind !== 'file') continue;
        const size = withSizes ? (await handle.getFile()).size : 0;
        listing += handle.name + '\t' + size + '\n';
      }
    } catch (e) {
      if (!e || e.name !== 'NotFoundError') return null;  // none made yet lists as empty
    }
    return listing;
  },

  // The bytes of the copy `name` when it holds at most `maxSize` of them, else null.
  async readBackup(name, maxSize) {
    try {
      const folder = await this.backupFolder(false);
      const file = await (await folder.getFileHandle(name)).getFile();
      if (file.size > maxSize) return null;
      return new Uint8Array(await file.arrayBuffer());
    } catch (e) {
      return null;
    }
  },

  async writeBackup(name, bytes) {
    try {
      if (await this.writeNew(await this.backupFolder(true), name, bytes)) return true;
    } catch (e) {
      // No private storage for this page.
    }
    this.folder = null;  // perhaps removed under the page: looked up afresh next time
    return false;
  },

  async removeBackup(name) {
    try {
      await (await this.backupFolder(false)).removeEntry(name);
    } catch (e) {
    }
  },

  // The settings: text in local storage. `undefined` when the storage is switched off.
  readSetting(key) {
    try {
      return localStorage.getItem(key);
    } catch (e) {
      return undefined;
    }
  },

  writeSetting(key, text) {
    try {
      localStorage.setItem(key, text);
      return true;
    } catch (e) {
      return false;  // full, or switched off
    }
  },

  moveSetting(from, to) {
    try {
      const value = localStorage.getItem(from);
      if (value !== null) localStorage.setItem(to, value);
      localStorage.removeItem(from);
      return true;
    } catch (e) {
      return false;
    }
  },

  // A copy of `text` in the program's memory, for it to free.
  copyText(text) {
    const size = lengthBytesUTF8(text) + 1;
    const copy = _malloc(size);
    stringToUTF8(text, copy, size);
    return copy;
  },
};

// One page of the editor at a time.
var WebLock = {
  // One page at a time: true when this page holds the lock `name` now, for as long as it lives
  // (the browser drops it when the page goes, however it goes). A browser without Web Locks
  // runs unlocked rather than not at all.
  take(name) {
    if (!navigator.locks) return Promise.resolve(true);
    return new Promise(resolve => {
      navigator.locks
          .request(name, {ifAvailable: true}, lock => {
            resolve(lock !== null);
            return lock ? new Promise(() => {}) : undefined;
          })
          .catch(() => resolve(true));
    });
  },
};
