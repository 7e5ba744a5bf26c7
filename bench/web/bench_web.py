"""The browser edition's figures, side by side in one headless Chromium:

- navigation to the first paint of the editor's page against a bare page with the very same
  window (its markup and style sheet) and no program behind it, alternating, caches and service
  worker bypassed; and to the moment the program has taken over the window;
- File > 開く and Save As, each from the file chosen in the picker (answered at once from the
  page's private storage) to the end of the command;
- the site's transfer size: each file compressed (gzip -9).

Absolute times vary between machines; the ratio matters.
Usage: python3 bench_web.py [runs] (default 21); SITE, SAMPLES as for the page's tests."""

import gzip
import os
import shutil
import statistics
import sys
import tempfile

from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '../../tests/views/web'))
import browser  # noqa: E402

SAMPLES = os.environ.get('SAMPLES', os.path.join(HERE, '../../samples'))


def bare_site(folder):
    """The site's page without its program: the same window, the same style sheet."""
    with open(os.path.join(browser.SITE, 'index.html'), encoding='utf-8') as f:
        page = f.read()
    page = page.replace('<script src="tolvane95-edit.js" defer></script>\n', '')
    page = page.replace('<link rel="manifest" href="manifest.webmanifest">\n', '')
    assert 'tolvane95-edit.js' not in page
    with open(os.path.join(folder, 'index.html'), 'w', encoding='utf-8') as f:
        f.write(page)
    for name in ('editor.css', 'icon.svg'):
        shutil.copy(os.path.join(browser.SITE, name), folder)


def first_paint(driver, url, ready):
    """Milliseconds from navigation to the first contentful paint, and to the program's start."""
    driver.get(url)
    browser.wait_for(driver, lambda d: d.execute_script(
        "return performance.getEntriesByName('first-contentful-paint').length > 0"
        " && (!arguments[0] || performance.getEntriesByName('ready').length > 0)", ready), 20)
    return driver.execute_script(
        "const paint = performance.getEntriesByName('first-contentful-paint')[0].startTime;"
        "const ready = performance.getEntriesByName('ready');"
        "return [paint, ready.length ? ready[0].startTime : null];")


def command_time(driver, name):
    """The last call `name`, from the file chosen in the picker to its end (what the user waits
    for once they have chosen), and the part of it that went on waiting for the browser to read
    and write the files and the page's storage."""
    return driver.execute_script(
        'const m = performance.getEntriesByName(arguments[0], "measure");'
        'const picked = performance.getEntriesByName("picked", "mark");'
        'const last = m[m.length - 1];'
        'return [last.startTime + last.duration - picked[picked.length - 1].startTime,'
        '        last.detail.waited];', name)


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 21
    bare_folder = tempfile.mkdtemp(prefix='tolvane-web-bare-')
    bare_site(bare_folder)
    editor, bare = browser.serve(), browser.serve(bare_folder)
    driver = browser.start_chromium(1024, 768)
    try:
        driver.execute_cdp_cmd('Network.enable', {})
        driver.execute_cdp_cmd('Network.setCacheDisabled', {'cacheDisabled': True})
        driver.execute_cdp_cmd('Network.setBypassServiceWorker', {'bypass': True})
        # One load of each first, unmeasured, so that both find the fonts in memory.
        first_paint(driver, editor.url, True)
        first_paint(driver, bare.url, False)
        editor_paint, editor_ready, bare_paint = [], [], []
        for _ in range(runs):
            paint, ready = first_paint(driver, editor.url, True)
            editor_paint.append(paint)
            editor_ready.append(ready)
            bare_paint.append(first_paint(driver, bare.url, False)[0])

        # The commands, on the editor's page with the picker answered from private storage.
        browser.before_every_page(driver, browser.PICKER)
        driver.get(editor.url)
        browser.wait_until_ready(driver)
        with open(os.path.join(SAMPLES, 'Flag01'), 'rb') as f:
            save = f.read()
        browser.put_file(driver, 'Flag01', save)
        browser.put_file(driver, 'Flag02', save)
        opens, saves = [], []
        for i in range(runs + 1):
            for command, target, times in (('OpenCommand', 'Flag01', opens),
                                           ('SaveAsCommand', 'Flag02', saves)):
                if command == 'SaveAsCommand':
                    # Each Save As writes something new, so that each keeps a backup first.
                    box = driver.find_element(By.ID, 'Heroine1Edit')
                    box.click()
                    box.send_keys(Keys.CONTROL, 'a')
                    box.send_keys(str(i % 200))
                driver.execute_script('window.testPicks.push(arguments[0])', target)
                driver.find_element(By.ID, 'FileMenu').click()
                driver.find_element(By.ID, command).click()
                browser.wait_for(driver, lambda d: d.execute_script(
                    "return !document.body.classList.contains('busy')"), 10)
                if i > 0:  # the first of each warms up
                    times.append(command_time(driver, 'WebChosen'))
    finally:
        browser.quit_chromium(driver)
        editor.close()
        bare.close()
        shutil.rmtree(bare_folder, ignore_errors=True)

    median = statistics.median
    print('== navigation to first paint, median of %d loads each, alternating (headless Chromium)'
          % runs)
    print('%-44s %8.1f ms' % ("the editor's page", median(editor_paint)))
    print('%-44s %8.1f ms' % ('bare page, same window, no program', median(bare_paint)))
    print('ratio editor / bare: %.3f (goal: at most 1.2)' % (median(editor_paint) / median(bare_paint)))
    print('%-44s %8.1f ms' % ('the program has taken over the window', median(editor_ready)))
    print('== commands, median of %d each (from the file chosen to the end; of it, waiting for '
          "the browser's files and storage, and the program's own work)" % runs)
    for label, times in (('File > 開く (file read, every box filled)', opens),
                         ('Save As (backup kept, file written whole)', saves)):
        whole = [t[0] for t in times]
        waited = [t[1] for t in times]
        own = [t[0] - t[1] for t in times]
        print('%-44s %8.2f ms (%.2f to %.2f); waiting %.2f ms, own work %.2f ms (least %.2f)'
              % (label, median(whole), min(whole), max(whole), median(waited), median(own),
                 min(own)))
    print('== transfer size (gzip -9)')
    total = 0
    for name in ('index.html', 'editor.css', 'tolvane95-edit.js'):
        with open(os.path.join(browser.SITE, name), 'rb') as f:
            data = f.read()
        size = len(gzip.compress(data, 9))
        total += size
        print('%-44s %8d bytes (%d uncompressed)' % (name, size, len(data)))
    print('%-44s %8d bytes = %.0f KB (goal: under 400 KB)' % ('the page in all', total, total / 1000))


if __name__ == '__main__':
    main()
