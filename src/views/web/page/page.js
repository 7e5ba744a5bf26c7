// The page around the program: it draws what the program's view (window_view.cpp) tells it,
// hands every click, tap and key to the program, and shows the modal boxes and the file pickers
// the program waits for. It decides no rule of its own. Included in the program's script ahead of
// the compiled code.

var Page = {
  started: false,
  busy: false,
  // What each edit box shows as the program last said, to put back what it does not take.
  shown: new Map(),
  // The menu entry whose items are open, and whether the menu bar has the keyboard.
  openMenu: null,
  menuMode: false,
  focusBeforeMenu: null,
  repeat: null,
  lastPick: Promise.resolve(null),
  focusWanted: null,

  element(id) { return document.getElementById(id); },

  shownText(id) {
    const text = Page.shown.get(id);
    return text === undefined ? '' : text;
  },

  // ---- What the program tells the page.

  setText(id, text) {
    const element = Page.element(id);
    if (element && element.textContent !== text) element.textContent = text;
  },

  setValue(id, text) {
    Page.shown.set(id, text);
    const box = Page.element(id);
    if (!box || box.value === text) return;
    // Where the user is typing, the caret stays where it was; elsewhere the start shows.
    const typing = document.activeElement === box;
    const caret = typing ? Math.min(box.selectionStart, text.length) : 0;
    box.value = text;
    if (typing) box.setSelectionRange(caret, caret);
  },

  setHidden(id, hidden) {
    const element = Page.element(id);
    if (element && element.hidden !== !!hidden) element.hidden = !!hidden;
  },

  setPressed(id, pressed) {
    const button = Page.element(id);
    if (!button) return;
    button.setAttribute('aria-checked', pressed ? 'true' : 'false');
    Page.updateGroupStop(button.parentElement);
  },

  setSpinner(id, now, min, max, text) {
    const spin = Page.element(id);
    if (!spin) return;
    spin.setAttribute('aria-valuenow', String(now));
    spin.setAttribute('aria-valuemin', String(min));
    spin.setAttribute('aria-valuemax', String(max));
    if (text) {
      spin.setAttribute('aria-valuetext', text);
    } else {
      spin.removeAttribute('aria-valuetext');
    }
  },

  setName(id, name) {
    const element = Page.element(id);
    if (element && element.getAttribute('aria-label') !== name) element.setAttribute('aria-label', name);
  },

  // `checked` is -1 for an entry that carries no check mark.
  setMenuItem(id, html, enabled, checked) {
    const item = Page.element(id);
    if (!item) return;
    const caption = item.querySelector('.caption');
    if (caption.innerHTML !== html) caption.innerHTML = html;  // made by the program, escaped
    if (enabled) {
      item.removeAttribute('aria-disabled');
    } else {
      item.setAttribute('aria-disabled', 'true');
    }
    if (checked >= 0) item.setAttribute('aria-checked', checked ? 'true' : 'false');
  },

  // The window's outer size as the program last set it; asking the page for it would cost a
  // layout every time the form changes.
  windowSize: [0, 0],

  setWindow(caption, width, height) {
    Page.setText('caption', caption);
    const frame = Page.element('window');
    if (frame.getAttribute('aria-label') !== caption) frame.setAttribute('aria-label', caption);
    if (Page.windowSize[0] !== width || Page.windowSize[1] !== height) {
      Page.windowSize = [width, height];
      frame.style.width = width + 'px';
      frame.style.height = height + 'px';
      Page.fit();
    }
  },

  // The keyboard goes where the program put it last once the call is over: each move of the focus
  // costs the browser a layout.
  focus(id) {
    Page.focusWanted = id;
  },

  applyFocus() {
    const element = Page.focusWanted && Page.element(Page.focusWanted);
    Page.focusWanted = null;
    if (element && document.activeElement !== element && !Page.menuMode) {
      element.focus({preventScroll: true});
    }
  },

  closed() {
    Page.closeMenus();
    Page.showNotice('終了しました。', 'もう一度開く');
  },

  alreadyOpen() {
    Page.showNotice('このエディタはほかのタブかウィンドウで開いています。', 'もう一度試す');
  },

  ready() {
    performance.mark('ready');
    // Where the pickers were left last time, looked up now rather than when one is opened.
    Page.lastPick = PageMemory.get('lastPick');
    Page.started = true;
    document.body.classList.add('ready');
  },

  showNotice(text, again) {
    const frame = Page.element('window');
    frame.inert = true;
    frame.classList.add('inert');
    Page.element('notice-text').textContent = text;
    Page.element('notice-again').textContent = again;
    Page.element('notice').hidden = false;
  },

  // ---- Calls into the program, one at a time: what the user does while a call waits for a
  // modal box or a file is dropped, as the old window's modal boxes drop it.

  call(name, argTypes, args, returnType) {
    if (!Page.started || Page.busy) return Promise.resolve(null);
    Page.busy = true;
    const start = performance.now();
    const waitedBefore = WebWaits.total;
    // How long the last call of each kind took, and how much of it went on waiting for the
    // browser's files and storage: for the browser's performance tools and the benchmark.
    const measure = () => {
      performance.clearMeasures(name);
      performance.measure(name, {start: start, detail: {waited: WebWaits.total - waitedBefore}});
    };
    let result;
    try {
      // A promise only when the program went on to wait for the browser or the user.
      result = ccall(name, returnType || null, argTypes, args);
    } catch (e) {
      Page.busy = false;
      throw e;
    }
    if (!(result instanceof Promise)) {
      Page.applyFocus();
      Page.busy = false;
      measure();
      return Promise.resolve(result);
    }
    document.body.classList.add('busy');
    return result.finally(() => {
      Page.applyFocus();
      Page.busy = false;
      document.body.classList.remove('busy');
      measure();
    });
  },

  // ---- Edit boxes.

  async typed(box) {
    const text = box.value;
    const accepted = await Page.call('WebTyped', ['string', 'string'], [box.id, text], 'number');
    if (accepted) return;
    // Not taken: what the box showed comes back, the caret where the change began.
    const shown = Page.shownText(box.id);
    const caret = Math.max(0, box.selectionStart - (text.length - shown.length));
    box.value = shown;
    if (document.activeElement === box) box.setSelectionRange(caret, caret);
  },

  // ---- Spinners: a press is one step; held, the arrow repeats, as the old spinners do.

  startSteps(arrow) {
    const spin = arrow.parentElement;
    const up = arrow.classList.contains('up') ? 1 : 0;
    Page.stopSteps();
    const step = () => Page.call('WebStepped', ['string', 'number'], [spin.id, up]);
    step();
    Page.repeat = setTimeout(function again() {
      step();
      Page.repeat = setTimeout(again, 50);
    }, 400);
    arrow.classList.add('pressed');
    Page.pressedArrow = arrow;
  },

  stopSteps() {
    if (Page.repeat !== null) clearTimeout(Page.repeat);
    Page.repeat = null;
    if (Page.pressedArrow) Page.pressedArrow.classList.remove('pressed');
    Page.pressedArrow = null;
  },

  // ---- Category buttons: one stop for the keyboard, on the button that is down.

  updateGroupStop(group) {
    if (!group || group.getAttribute('role') !== 'radiogroup') return;
    const buttons = [...group.querySelectorAll('[role=radio]')];
    const down = buttons.find(b => b.getAttribute('aria-checked') === 'true') || buttons[0];
    for (const button of buttons) button.tabIndex = button === down ? 0 : -1;
  },

  // ---- The menu bar.

  titles() { return [...Page.element('MainMenu').querySelectorAll('.menu-title')]; },

  itemsOf(title) {
    const menu = Page.element(title.id + '-items');
    return menu ? [...menu.querySelectorAll('.menu-item')] : [];
  },

  highlight(entry) {
    Page.call('WebHighlighted', ['string'], [entry ? entry.id : '']);
  },

  openItems(title, focusFirst) {
    Page.closeMenus(true);
    const menu = Page.element(title.id + '-items');
    Page.openMenu = title;
    title.classList.add('open');
    if (!menu) return;
    menu.hidden = false;
    title.setAttribute('aria-expanded', 'true');
    Page.highlight(title);
    if (focusFirst) Page.itemsOf(title)[0].focus();
  },

  closeMenus(keepMode) {
    for (const title of Page.titles()) {
      title.classList.remove('open');
      if (title.hasAttribute('aria-expanded')) title.setAttribute('aria-expanded', 'false');
      const menu = Page.element(title.id + '-items');
      if (menu) menu.hidden = true;
    }
    const wasOpen = Page.openMenu !== null;
    Page.openMenu = null;
    if (!keepMode) {
      const hadMode = Page.menuMode;
      Page.menuMode = false;
      for (const title of Page.titles()) title.tabIndex = -1;
      if (wasOpen || hadMode) Page.highlight(null);
      if (hadMode && Page.focusBeforeMenu) Page.focusBeforeMenu.focus({preventScroll: true});
      Page.focusBeforeMenu = null;
    }
  },

  enterMenuMode(title) {
    if (!Page.menuMode) {
      Page.focusBeforeMenu = document.activeElement;
      Page.menuMode = true;
    }
    for (const other of Page.titles()) other.tabIndex = other === title ? 0 : -1;
    title.focus({preventScroll: true});
    Page.highlight(title);
  },

  // A command: the menu closes, then the command runs.
  choose(entry) {
    if (entry.getAttribute('aria-disabled') === 'true') return;
    Page.closeMenus();
    Page.call('WebChosen', ['string'], [entry.id]);
  },

  titleWithKey(key) {
    return Page.titles().find(t => t.dataset.key === key) || null;
  },

  menuKey(event) {
    const key = event.key;
    const target = document.activeElement;
    const titles = Page.titles();
    const title = Page.openMenu || (titles.includes(target) ? target : titles[0]);
    const items = Page.openMenu ? Page.itemsOf(Page.openMenu) : [];
    const index = items.indexOf(target);
    const moveTitle = by => {
      const next = titles[(titles.indexOf(title) + by + titles.length) % titles.length];
      if (Page.openMenu && Page.element(next.id + '-items')) {
        Page.openItems(next, true);
        Page.highlight(Page.itemsOf(next)[0]);
      } else {
        Page.closeMenus(true);
      }
      Page.enterMenuMode(next);
      if (Page.openMenu) Page.itemsOf(next)[0].focus();
    };
    if (key === 'Escape') {
      if (Page.openMenu) {
        Page.closeMenus(true);
        Page.enterMenuMode(title);
      } else {
        Page.closeMenus();
      }
    } else if (key === 'ArrowLeft') {
      moveTitle(-1);
    } else if (key === 'ArrowRight') {
      moveTitle(1);
    } else if ((key === 'ArrowDown' || key === 'ArrowUp') && items.length) {
      const by = key === 'ArrowDown' ? 1 : -1;
      const next = index < 0 ? items[by > 0 ? 0 : items.length - 1]
                             : items[(index + by + items.length) % items.length];
      next.focus();
      Page.highlight(next);
    } else if ((key === 'ArrowDown' || key === 'Enter' || key === ' ') && !Page.openMenu) {
      if (Page.element(title.id + '-items')) {
        Page.openItems(title, true);
        Page.highlight(Page.itemsOf(title)[0]);
      } else if (key !== 'ArrowDown') {
        Page.choose(title);
      }
    } else if ((key === 'Enter' || key === ' ') && index >= 0) {
      Page.choose(items[index]);
    } else if (key.length === 1 && !event.ctrlKey && !event.metaKey) {
      const lower = key.toLowerCase();
      const entry = Page.openMenu ? items.find(i => i.dataset.key === lower) : Page.titleWithKey(lower);
      if (!entry) return false;
      if (Page.openMenu || !Page.element(entry.id + '-items')) {
        Page.choose(entry);
      } else {
        Page.enterMenuMode(entry);
        Page.openItems(entry, true);
        Page.highlight(Page.itemsOf(entry)[0]);
      }
    } else if (key !== 'Tab') {
      return false;
    }
    return true;
  },

  // ---- Modal boxes: the program waits until the user has answered.

  messageBox(text, caption, icon) {
    Page.closeMenus();
    Page.stopSteps();
    const box = Page.element('message-box');
    Page.element('message-caption').textContent = caption;
    Page.element('message-text').textContent = text;
    const iconElement = Page.element('message-icon');
    iconElement.className = 'icon icon-' + icon.toString(16);
    iconElement.hidden = icon === 0;
    const before = document.activeElement;
    return new Promise(resolve => {
      box.addEventListener('close', function closed() {
        box.removeEventListener('close', closed);
        if (before && before.isConnected) before.focus({preventScroll: true});
        resolve();
      });
      box.showModal();
      Page.element('message-ok').focus();
    });
  },

  // The name of the file the user picked, or null when they cancelled. The browser's own
  // picker where it can hand out a file to write back; elsewhere the page's file input. Both
  // pick existing files only, for saving too (Save As never makes a file), and both offer every
  // file: a browser's picker filters by type and extension, and the saves have neither, so the
  // filter's pattern ("Flag0?") cannot be given to it.
  async pickFile(forSaving, filter) {
    Page.closeMenus();
    if (typeof window.showOpenFilePicker !== 'function') return Page.pickWithInput();
    // Where the pickers were left last time, kept in the page's own storage.
    const options = {id: 'tolvane95-saves'};
    const last = await Page.lastPick;
    if (last) options.startIn = last;
    let handles;
    try {
      handles = await window.showOpenFilePicker(options);
    } catch (e) {
      if (!last || (e && e.name === 'AbortError')) return null;
      // The last place is gone: where the browser would start.
      try {
        handles = await window.showOpenFilePicker({id: options.id});
      } catch (again) {
        return null;
      }
    }
    const handle = handles[0];
    WebFiles.pick(handle.name, {handle: handle, file: null});
    Page.lastPick = Promise.resolve(handle);
    // Kept once the command that waits for the file is under way.
    setTimeout(() => PageMemory.set('lastPick', handle), 0);
    performance.mark('picked');
    return handle.name;
  },

  pickWithInput() {
    const input = Page.element('file-input');
    input.value = '';
    return new Promise(resolve => {
      const done = name => {
        input.onchange = null;
        input.oncancel = null;
        resolve(name);
      };
      input.onchange = () => {
        const file = input.files[0];
        if (!file) return done(null);
        WebFiles.pick(file.name, {handle: null, file: file});
        performance.mark('picked');
        done(file.name);
      };
      input.oncancel = () => done(null);
      input.click();
    });
  },

  // Save As and the flag rewrite without a writable file: where the result went.
  downloaded(name) {
    return Page.messageBox(
        name + ' をブラウザのダウンロード先に保存しました。\n' +
            'ゲームのフォルダの ' + name + ' をこのファイルで置き換えてください。',
        'Tolvane for Windows95', 0x40);
  },

  // A file dropped on the page opens as File > 開く would open it.
  async dropped(event) {
    const item = [...event.dataTransfer.items].find(i => i.kind === 'file');
    if (!item) return;
    let handle = null;
    if (typeof item.getAsFileSystemHandle === 'function') {
      const pending = item.getAsFileSystemHandle();
      const file = item.getAsFile();
      handle = await pending;
      if (handle && handle.kind !== 'file') return;
      WebFiles.pick(file.name, {handle: handle, file: handle ? null : file});
      return Page.call('WebOpenDropped', ['string'], [file.name]);
    }
    const file = item.getAsFile();
    if (!file) return;
    WebFiles.pick(file.name, {handle: null, file: file});
    return Page.call('WebOpenDropped', ['string'], [file.name]);
  },

  // ---- The backups kept in the page's storage.

  async showBackups() {
    if (!Page.started || Page.busy) return;
    Page.closeMenus();
    const list = Page.element('backup-list');
    list.textContent = '';
    let backups = [];
    const pointer = await Page.call('WebBackups', [], [], 'number');
    if (pointer) {
      backups = JSON.parse(UTF8ToString(pointer));
      _free(pointer);
    }
    Page.element('backup-empty').hidden = backups.length > 0;
    for (const backup of backups) {
      const row = document.createElement('tr');
      const stamp = backup.stamp;
      const when = stamp.slice(0, 4) + '/' + stamp.slice(4, 6) + '/' + stamp.slice(6, 8) + ' ' +
          stamp.slice(9, 11) + ':' + stamp.slice(11, 13) + ':' + stamp.slice(13, 15);
      for (const text of [when, backup.file, backup.size.toLocaleString('ja-JP') + ' バイト']) {
        const cell = document.createElement('td');
        cell.textContent = text;
        row.appendChild(cell);
      }
      const actions = document.createElement('td');
      const download = document.createElement('button');
      download.type = 'button';
      download.textContent = 'ダウンロード';
      download.setAttribute('aria-label', backup.file + ' ' + when + ' をダウンロード');
      download.addEventListener('click', async () => {
        const bytes = await WebStorage.readBackup(backup.path.slice(backup.path.indexOf('/') + 1),
                                                  Infinity);
        if (bytes) WebFiles.download(backup.file, bytes);
      });
      const restore = document.createElement('button');
      restore.type = 'button';
      restore.textContent = '書き戻す...';
      restore.setAttribute('aria-label', backup.file + ' ' + when + ' を書き戻す');
      restore.addEventListener('click', () => {
        Page.element('backups').close();
        Page.call('WebRestore', ['string'], [backup.path]);
      });
      actions.append(download, restore);
      row.appendChild(actions);
      list.appendChild(row);
    }
    Page.element('backups').showModal();
  },

  // ---- The window scaled to fit the page, so that a phone shows all of it.

  fit() {
    const frame = Page.element('window');
    const stage = Page.element('stage');
    const [width, height] = Page.windowSize[0] ? Page.windowSize : [frame.offsetWidth, frame.offsetHeight];
    const room = Page.element('room');
    const scale = Math.min(1.5, room.clientWidth / width, room.clientHeight / height);
    frame.style.transform = scale === 1 ? '' : 'scale(' + scale + ')';
    stage.style.width = Math.floor(width * scale) + 'px';
    stage.style.height = Math.floor(height * scale) + 'px';
  },

  // ---- Every event of the page, handed to the program.

  listen() {
    const client = Page.element('client');
    const frame = Page.element('window');

    client.addEventListener('input', event => {
      const box = event.target;
      if (!box.classList.contains('edit') || event.isComposing) return;
      if (!Page.started || Page.busy) {
        box.value = Page.shownText(box.id);
        return;
      }
      Page.typed(box);
    });
    client.addEventListener('compositionend', event => {
      if (event.target.classList.contains('edit')) Page.typed(event.target);
    });
    client.addEventListener('focusin', event => {
      if (event.target.classList.contains('edit')) {
        Page.call('WebFocused', ['string'], [event.target.id]);
      }
    });
    client.addEventListener('keydown', event => {
      const target = event.target;
      const spin = target.classList.contains('spin') ? target :
          target.classList.contains('edit') && target.dataset.spin ? Page.element(target.dataset.spin) : null;
      if (spin && (event.key === 'ArrowUp' || event.key === 'ArrowDown') && !event.altKey) {
        event.preventDefault();
        Page.call('WebStepped', ['string', 'number'], [spin.id, event.key === 'ArrowUp' ? 1 : 0]);
      } else if (target.getAttribute('role') === 'radio') {
        const buttons = [...target.parentElement.querySelectorAll('[role=radio]')];
        const index = buttons.indexOf(target);
        const by = {ArrowRight: 1, ArrowDown: 1, ArrowLeft: -1, ArrowUp: -1}[event.key];
        if (by) {
          event.preventDefault();
          const next = buttons[(index + by + buttons.length) % buttons.length];
          next.focus();
          Page.call('WebPressed', ['string'], [next.id]);
        }
      }
    });
    // Arrows and buttons never take the focus from the box being edited.
    client.addEventListener('pointerdown', event => {
      const arrow = event.target.closest('.arrow');
      if (arrow) {
        event.preventDefault();
        if (event.button === 0) Page.startSteps(arrow);
      } else if (event.target.closest('.speed')) {
        event.preventDefault();
      }
    });
    for (const end of ['pointerup', 'pointercancel', 'pointerleave']) {
      client.addEventListener(end, event => {
        if (event.type !== 'pointerleave' || event.target === Page.pressedArrow) Page.stopSteps();
      }, true);
    }
    client.addEventListener('click', event => {
      const button = event.target.closest('.speed');
      if (button) Page.call('WebPressed', ['string'], [button.id]);
    });
    // A finger held on an arrow repeats its steps, with no menu of the browser's over it.
    client.addEventListener('contextmenu', event => {
      if (event.target.closest('.arrow')) event.preventDefault();
    });

    const bar = Page.element('MainMenu');
    bar.addEventListener('pointerdown', event => event.preventDefault());
    bar.addEventListener('click', event => {
      const entry = event.target.closest('.menu-title, .menu-item');
      if (!entry) return;
      if (entry.classList.contains('menu-item') || !Page.element(entry.id + '-items')) {
        Page.choose(entry);
      } else if (Page.openMenu === entry) {
        Page.closeMenus();
      } else {
        Page.openItems(entry, false);
      }
    });
    // The highlight follows the pointer when it moves, not when a menu opens under it.
    let pointer = null;
    bar.addEventListener('pointermove', event => {
      const moved = !pointer || pointer[0] !== event.clientX || pointer[1] !== event.clientY;
      pointer = [event.clientX, event.clientY];
      const entry = event.target.closest('.menu-title, .menu-item');
      if (!moved || !entry || Page.openMenu === null) return;
      if (entry.classList.contains('menu-title')) {
        if (entry !== Page.openMenu && Page.element(entry.id + '-items')) Page.openItems(entry, false);
      } else if (document.activeElement !== entry) {
        Page.highlight(entry);
        if (Page.menuMode) entry.focus({preventScroll: true});
      }
    });
    document.addEventListener('pointerdown', event => {
      if (Page.openMenu && !event.target.closest('#MainMenu')) Page.closeMenus();
    });

    let altAlone = false;
    document.addEventListener('keydown', event => {
      if (!Page.started || document.querySelector('dialog[open]')) return;
      altAlone = event.key === 'Alt';
      if (Page.menuMode || Page.openMenu) {
        if (Page.menuKey(event)) event.preventDefault();
      } else if (event.key === 'F10' && !event.shiftKey) {
        event.preventDefault();
        Page.enterMenuMode(Page.titles()[0]);
      } else if (event.altKey && !event.ctrlKey && event.key.length === 1) {
        const title = Page.titleWithKey(event.key.toLowerCase()) ||
            Page.titleWithKey(event.code.replace('Key', '').toLowerCase());
        if (!title) return;
        event.preventDefault();
        Page.enterMenuMode(title);
        if (Page.element(title.id + '-items')) {
          Page.openItems(title, true);
          Page.highlight(Page.itemsOf(title)[0]);
        } else {
          Page.choose(title);
        }
      }
    });
    document.addEventListener('keyup', event => {
      // Alt pressed and let go alone gives the menu bar the keyboard, as on Windows.
      if (event.key === 'Alt' && altAlone && Page.started && !document.querySelector('dialog[open]')) {
        event.preventDefault();
        if (Page.menuMode) {
          Page.closeMenus();
        } else {
          Page.enterMenuMode(Page.titles()[0]);
        }
      }
      altAlone = false;
    });
    bar.addEventListener('focusout', event => {
      if (Page.menuMode && !bar.contains(event.relatedTarget) && event.relatedTarget !== null) {
        Page.closeMenus();
      }
    });

    Page.element('close-button').addEventListener('click', () => Page.call('WebCloseRequested', [], []));
    Page.element('message-ok').addEventListener('click', () => Page.element('message-box').close());
    Page.element('notice-again').addEventListener('click', () => location.reload());
    Page.element('backups-button').addEventListener('click', () => Page.showBackups());
    Page.element('backups-close').addEventListener('click', () => Page.element('backups').close());

    // A file dropped anywhere on the page opens; the browser would otherwise leave the page
    // to show it.
    document.addEventListener('dragover', event => {
      if ([...event.dataTransfer.types].includes('Files')) event.preventDefault();
    });
    document.addEventListener('drop', event => {
      event.preventDefault();
      Page.dropped(event);
    });

    // Leaving the page closes the window as its close button would, keeping the settings; a page
    // sent to the background may never come back, so they are kept then too.
    window.addEventListener('pagehide', () => {
      if (Page.started) ccall('WebCloseRequested', null, [], []);
    });
    // A page brought back from the browser's history cache had its window closed when it was
    // left: it starts afresh.
    window.addEventListener('pageshow', event => {
      if (event.persisted) location.reload();
    });
    document.addEventListener('visibilitychange', () => {
      if (document.visibilityState === 'hidden' && Page.started && !Page.busy) {
        ccall('WebHidden', null, [], []);
      }
    });
    window.addEventListener('resize', Page.fit);
    Page.fit();
  },
};

// A few things kept between visits in the page's own storage (IndexedDB, which can hold a file
// handle): where the file pickers were left.
var PageMemory = {
  database: null,

  open() {
    if (!PageMemory.database) {
      PageMemory.database = new Promise((resolve, reject) => {
        const request = indexedDB.open('tolvane95-edit', 1);
        request.onupgradeneeded = () => request.result.createObjectStore('memory');
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => reject(request.error);
      });
    }
    return PageMemory.database;
  },

  async get(key) {
    try {
      const database = await PageMemory.open();
      return await new Promise(resolve => {
        const request = database.transaction('memory').objectStore('memory').get(key);
        request.onsuccess = () => resolve(request.result === undefined ? null : request.result);
        request.onerror = () => resolve(null);
      });
    } catch (e) {
      return null;
    }
  },

  async set(key, value) {
    try {
      const database = await PageMemory.open();
      database.transaction('memory', 'readwrite').objectStore('memory').put(value, key);
    } catch (e) {
      // Not kept: the pickers start where the browser would.
    }
  },
};

WebFiles.onDownloaded = Page.downloaded;
Page.listen();
