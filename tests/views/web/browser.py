"""The built site served on the loopback address, and headless Chromium driven by Selenium over
it: what the page's tests and the benchmark share. Debian's chromium, chromium-driver and
python3-selenium, run with Debian's own Python."""

import base64
import os
import shutil
import sys
import tempfile

from selenium import webdriver
from selenium.common.exceptions import TimeoutException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.support.ui import WebDriverWait

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '../../../scripts'))
from serve_site import SITE as BUILT_SITE, SiteServer  # noqa: E402

SITE = os.environ.get('SITE', BUILT_SITE)


def serve(folder=SITE):
    """The site served on 127.0.0.1 for a test (scripts/serve_site.py)."""
    return SiteServer(folder).start()


def start_chromium(width=900, height=700, downloads=None):
    """Headless Chromium with a profile of its own that talks to nothing but the page."""
    profile = tempfile.mkdtemp(prefix='tolvane-web-profile-')
    options = webdriver.ChromeOptions()
    options.binary_location = '/usr/bin/chromium'
    for argument in ('--headless=new', '--no-sandbox', '--disable-gpu',
                     '--disable-background-networking', '--disable-component-update',
                     '--disable-sync', '--no-first-run', '--no-default-browser-check',
                     '--disable-default-apps', '--disable-extensions', '--lang=ja',
                     '--user-data-dir=' + profile, '--window-size=%d,%d' % (width, height)):
        options.add_argument(argument)
    options.set_capability('goog:loggingPrefs', {'browser': 'ALL', 'performance': 'ALL'})
    if downloads:
        # What the user grants when the browser asks whether the page may download more files.
        options.add_experimental_option(
            'prefs', {'profile.default_content_setting_values.automatic_downloads': 1})
    driver = webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=options)
    driver.profile = profile
    if downloads:
        driver.execute_cdp_cmd('Browser.setDownloadBehavior',
                               {'behavior': 'allow', 'downloadPath': downloads,
                                'eventsEnabled': True})
    return driver


def quit_chromium(driver):
    driver.quit()
    shutil.rmtree(driver.profile, ignore_errors=True)


def wait_for(driver, condition, timeout=10, message=''):
    """Waits until `condition(driver)` holds and returns what it gave."""
    try:
        return WebDriverWait(driver, timeout, poll_frequency=0.02).until(condition)
    except TimeoutException:
        raise AssertionError('timed out waiting: ' + message) from None


def wait_until_ready(driver, timeout=20):
    wait_for(driver, lambda d: d.execute_script(
        "return document.body.classList.contains('ready')"), timeout, 'the program to start')


# What the page's origin-private file system holds for the tests: the user's own files, as the
# browser's file picker would hand them out (folder "files"), apart from the editor's backups.
_OPFS_WRITE = """
const [name, data, done] = arguments;
(async () => {
  const root = await navigator.storage.getDirectory();
  const folder = await root.getDirectoryHandle('files', {create: true});
  const handle = await folder.getFileHandle(name, {create: true});
  const stream = await handle.createWritable();
  await stream.write(Uint8Array.from(atob(data), c => c.charCodeAt(0)));
  await stream.close();
})().then(() => done(null), e => done(String(e)));
"""

_OPFS_READ = """
const [folderName, name, done] = arguments;
(async () => {
  const root = await navigator.storage.getDirectory();
  const folder = await root.getDirectoryHandle(folderName);
  const file = await (await folder.getFileHandle(name)).getFile();
  const bytes = new Uint8Array(await file.arrayBuffer());
  let text = '';
  for (let i = 0; i < bytes.length; i += 8192) {
    text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
  }
  return btoa(text);
})().then(done, e => done('error:' + e));
"""

_OPFS_LIST = """
const [folderName, done] = arguments;
(async () => {
  const root = await navigator.storage.getDirectory();
  let folder;
  try { folder = await root.getDirectoryHandle(folderName); } catch (e) { return []; }
  const names = [];
  const entries = folder.values();
  for (let next = await entries.next(); !next.done; next = await entries.next()) {
    names.push(next.value.name);
  }
  return names.sort();
})().then(done, e => done('error:' + e));
"""

_OPFS_CLEAR = """
const done = arguments[0];
(async () => {
  const root = await navigator.storage.getDirectory();
  for (const name of ['files', 'backups']) {
    try { await root.removeEntry(name, {recursive: true}); } catch (e) {}
  }
  localStorage.clear();
})().then(() => done(null), e => done(String(e)));
"""


def put_file(driver, name, data):
    error = driver.execute_async_script(_OPFS_WRITE, name, base64.b64encode(data).decode())
    assert error is None, error


def read_file(driver, name, folder='files'):
    text = driver.execute_async_script(_OPFS_READ, folder, name)
    assert not text.startswith('error:'), text
    return base64.b64decode(text)


def list_files(driver, folder):
    names = driver.execute_async_script(_OPFS_LIST, folder)
    assert not isinstance(names, str), names
    return names


def clear_storage(driver):
    error = driver.execute_async_script(_OPFS_CLEAR)
    assert error is None, error


# The browser's file picker answered by the test: each pick takes the next file of the page's
# private storage named in `window.testPicks` (null: the user cancels; "gone:NAME": the file
# NAME, deleted right after it was picked). Installed before the page's own script runs, on
# every page of the session.
PICKER = """
window.testPicks = [];
window.showOpenFilePicker = async () => {
  let name = window.testPicks.shift();
  if (!name) throw new DOMException('The user aborted a request.', 'AbortError');
  const root = await navigator.storage.getDirectory();
  const folder = await root.getDirectoryHandle('files');
  const gone = name.startsWith('gone:');
  if (gone) name = name.slice(5);
  const handle = await folder.getFileHandle(name);
  if (gone) await folder.removeEntry(name);
  return [handle];
};
"""

# A browser without the File System Access API, as Firefox and Safari are.
NO_FILE_SYSTEM_ACCESS = """
for (const name of ['showOpenFilePicker', 'showSaveFilePicker', 'showDirectoryPicker']) {
  Object.defineProperty(window, name, {value: undefined, configurable: true});
}
Object.defineProperty(DataTransferItem.prototype, 'getAsFileSystemHandle',
                      {value: undefined, configurable: true});
"""


def before_every_page(driver, script):
    driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {'source': script})
