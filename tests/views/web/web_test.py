"""The browser edition in headless Chromium, played as a user plays it: real clicks, taps and keys
on the built site served on 127.0.0.1. Every file the page writes is compared byte for byte with
what tolvane95-save (the Linux build) writes from the same inputs.

Files reach the page as the browser hands them out: through the File System Access API, here
answered with files of the page's origin-private file system (whose handles can be written in
headless mode); and, with that API hidden from the page as Firefox and Safari have it, through
the file input and downloads.

Needs: SITE (the built site), TOLVANE95_SAVE (the Linux tolvane95-save), SAMPLES (samples/).
Usage: python3 web_test.py [TestClass ...]"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

sys.path.insert(0, os.path.dirname(__file__))
import browser  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLES = os.environ.get('SAMPLES', os.path.join(HERE, '../../../samples'))
TOLVANE95_SAVE = os.environ.get('TOLVANE95_SAVE', 'tolvane95-save')

with open(os.path.join(SAMPLES, 'Flag01'), 'rb') as f:
    SAVE = f.read()
with open(os.path.join(SAMPLES, 'Flag08'), 'rb') as f:
    FLAGS = f.read()


class Reference:
    """tolvane95-save on copies of the same files, in a folder of its own."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix='tolvane-web-reference-')

    def put(self, name, data):
        path = os.path.join(self.folder, name)
        with open(path, 'wb') as f:
            f.write(data)
        return path

    def run(self, *arguments):
        environment = dict(os.environ, XDG_STATE_HOME=os.path.join(self.folder, '.state'))
        result = subprocess.run([TOLVANE95_SAVE, *arguments], capture_output=True,
                                env=environment, cwd=self.folder)
        if result.returncode != 0:
            raise AssertionError('tolvane95-save %s: %s' % (arguments, result.stderr.decode()))
        return result.stdout.decode()

    def read(self, name):
        with open(os.path.join(self.folder, name), 'rb') as f:
            return f.read()

    def close(self):
        shutil.rmtree(self.folder, ignore_errors=True)


class PageTest(unittest.TestCase):
    """One site and one browser for a class; every test starts on a fresh page with empty
    storage."""

    width, height = 900, 700
    scripts = (browser.PICKER,)
    downloads = None

    @classmethod
    def setUpClass(cls):
        cls.site = browser.serve()
        if cls.downloads is not None:
            cls.downloads = tempfile.mkdtemp(prefix='tolvane-web-downloads-')
        cls.driver = browser.start_chromium(cls.width, cls.height, cls.downloads)
        for script in cls.scripts:
            browser.before_every_page(cls.driver, script)

    @classmethod
    def tearDownClass(cls):
        browser.quit_chromium(cls.driver)
        cls.site.close()
        if cls.downloads:
            shutil.rmtree(cls.downloads, ignore_errors=True)

    def setUp(self):
        self.reference = Reference()
        self.addCleanup(self.reference.close)
        self.driver.get(self.site.url)
        browser.wait_until_ready(self.driver)
        browser.clear_storage(self.driver)
        self.reload()

    def tearDown(self):
        errors = [entry for entry in self.driver.get_log('browser')
                  if entry['level'] == 'SEVERE' and 'favicon' not in entry['message']]
        self.assertEqual(errors, [], 'the page reported errors')

    # ---- Acting as the user.

    def reload(self):
        self.driver.get(self.site.url)
        browser.wait_until_ready(self.driver)

    def element(self, element_id):
        return self.driver.find_element(By.ID, element_id)

    def idle(self):
        """Until the program has finished, or waits for the user to answer a box."""
        browser.wait_for(self.driver, lambda d: d.execute_script(
            "return !document.body.classList.contains('busy') ||"
            " document.querySelector('dialog[open]') !== null"), 10, 'the program to finish')

    def click(self, element_id):
        self.element(element_id).click()
        self.idle()

    def choose(self, menu, command):
        """A menu command with the mouse: the title, then the entry."""
        self.element(menu).click()
        self.assertTrue(self.element(command).is_displayed())
        self.click(command)

    def pick(self, *names):
        """The next file pickers choose these files (None: the user cancels)."""
        for name in names:
            self.driver.execute_script('window.testPicks.push(arguments[0])', name)

    def open_save(self, name='Flag01', data=SAVE):
        browser.put_file(self.driver, name, data)
        self.pick(name)
        self.choose('FileMenu', 'OpenCommand')
        self.assertNoMessage()

    def save_as(self, name):
        self.pick(name)
        self.choose('FileMenu', 'SaveAsCommand')

    def type_into(self, element_id, keys):
        """Clicks into the box, selects what it holds and types, key by key."""
        box = self.element(element_id)
        box.click()
        box.send_keys(Keys.CONTROL, 'a')
        box.send_keys(keys)
        self.idle()

    def insert_into(self, element_id, text):
        """Replaces what the box holds with `text` in one input, as a paste or an input
        method's commit does."""
        box = self.element(element_id)
        box.click()
        box.send_keys(Keys.CONTROL, 'a')
        self.driver.execute_cdp_cmd('Input.insertText', {'text': text})
        self.idle()

    def step(self, spin, up=True, times=1):
        arrow = self.driver.find_element(By.CSS_SELECTOR, '#%s .%s' % (spin, 'up' if up else 'down'))
        for _ in range(times):
            arrow.click()
            self.idle()

    def value(self, element_id):
        return self.element(element_id).get_attribute('value')

    def text(self, element_id):
        return self.driver.execute_script(
            'return document.getElementById(arguments[0]).textContent', element_id)

    def message(self):
        """The message box on view: (title, text, icon), after waiting for it."""
        browser.wait_for(self.driver, lambda d: d.execute_script(
            "return document.getElementById('message-box').open"), 10, 'a message box')
        icon = self.element('message-icon')
        return (self.text('message-caption'), self.text('message-text'),
                '' if not icon.is_displayed() else icon.get_attribute('class'))

    def answer(self):
        """OK on the message box, with the keyboard as often as not."""
        self.element('message-ok').click()
        self.idle()

    def assertMessage(self, text, title='エラー'):
        shown = self.message()
        self.assertEqual(shown[:2], (title, text))
        self.answer()
        return shown

    def assertNoMessage(self):
        self.assertFalse(self.driver.execute_script(
            "return document.getElementById('message-box').open"))

    def stored(self, name='Flag02'):
        return browser.read_file(self.driver, name)


class Opening(PageTest):

    def test_open_shows_every_value_of_the_save(self):
        self.open_save()
        shown = json.loads(self.reference.run('show', '--json', os.path.join(SAMPLES, 'Flag01')))
        self.assertEqual(self.text('caption'), 'Tolvane for Windows95 ｴﾃﾞｨﾀ Flag01')
        for field in ('Month', 'Day', 'Hour', 'Minute', 'Money'):
            self.assertEqual(self.value(field + 'Edit'), str(shown[field.lower()]), field)
        self.assertEqual(self.value('NameEdit'), shown['name'])
        self.assertEqual(self.text('WeekdayLabel'), shown['weekday'])
        for k, heroine in enumerate(shown['heroines'], 1):
            self.assertEqual(self.value('Heroine%dEdit' % k), str(heroine['value']))
        # The first category, its button down, and the keyboard in the month box.
        self.assertEqual(self.element('CategoryButton1').get_attribute('aria-checked'), 'true')
        self.assertEqual([self.text('ItemLabel%d' % r) for r in range(1, 6)],
                         ['月夜の詩集', '月夜の小説', 'パズルブック', '流行語辞典', '風景写真集'])
        self.assertEqual([self.value('Item%dEdit' % r) for r in range(1, 6)],
                         ['3', '1', '0', '2', '5'])
        self.assertIsNone(self.element('SaveAsCommand').get_attribute('aria-disabled'))
        self.assertEqual(self.driver.switch_to.active_element.get_attribute('id'), 'MonthEdit')

    def test_refusals_and_their_messages(self):
        cases = [
            # (file, its bytes, the message)
            ('Flag08', FLAGS, 'データの入ったセーブファイルではありません'),
            ('Flag05', SAVE[:8000], 'データの入ったセーブファイルではありません'),
            ('セーブ🎮', SAVE, 'ファイルが開けません'),  # a name code page 932 cannot hold
        ]
        self.open_save()
        for name, data, text in cases:
            with self.subTest(name=name):
                browser.put_file(self.driver, name, data)
                self.pick(name)
                self.choose('FileMenu', 'OpenCommand')
                self.assertEqual(self.message(), ('エラー', text, 'icon icon-30'))
                self.answer()
                self.assertEqual(self.text('caption'), 'Tolvane for Windows95 ｴﾃﾞｨﾀ Flag01')
        # The flag file took the save away: nothing left to save.
        self.assertEqual(self.element('SaveAsCommand').get_attribute('aria-disabled'), 'true')

    def test_cancelling_the_picker_changes_nothing(self):
        self.pick(None)
        self.choose('FileMenu', 'OpenCommand')
        self.assertNoMessage()
        self.assertEqual(self.text('caption'), 'Tolvane for Windows95　エディタ')

    def test_a_dropped_file_opens(self):
        browser.put_file(self.driver, 'Flag03', SAVE)
        self.driver.execute_async_script("""
          const done = arguments[0];
          (async () => {
            const root = await navigator.storage.getDirectory();
            const folder = await root.getDirectoryHandle('files');
            const file = await (await folder.getFileHandle('Flag03')).getFile();
            const transfer = new DataTransfer();
            transfer.items.add(new File([file], 'Flag03'));
            const client = document.getElementById('client');
            for (const type of ['dragenter', 'dragover', 'drop']) {
              client.dispatchEvent(new DragEvent(type, {bubbles: true, cancelable: true,
                                                        dataTransfer: transfer}));
            }
          })().then(() => done(null));""")
        browser.wait_for(self.driver, lambda d: self.text('caption').endswith('Flag03'), 10,
                         'the dropped file to open')
        self.assertEqual(self.value('NameEdit'), 'ユウキ')


class Editing(PageTest):

    def test_spinners_and_typing_with_corrections_save_as_the_command_line_does(self):
        self.open_save()
        browser.put_file(self.driver, 'Flag02', SAVE)
        # Typed text is corrected at once, as in the other windows.
        for box, keys, shown in [('Heroine1Edit', '300', '255'), ('Heroine2Edit', '12abc', '12'),
                                 ('Heroine3Edit', 'abc', '0'), ('Heroine13Edit', '999999999', '255'),
                                 ('MinuteEdit', '57', '55'), ('MonthEdit', '13', '12'),
                                 ('DayEdit', '31', '31')]:
            self.type_into(box, keys)
            self.assertEqual(self.value(box), shown, box)
        # A box takes no more than it may: the heroine boxes three characters.
        self.type_into('Heroine4Edit', '1234')
        self.assertEqual(self.value('Heroine4Edit'), '123')
        # Money in hundreds, pasted whole.
        self.insert_into('MoneyEdit', '250')
        self.assertEqual(self.value('MoneyEdit'), '200')
        # Spinners: heroine 12 steps by 7, the month wraps round and takes the day with it.
        self.type_into('Heroine12Edit', '250')
        self.step('Heroine12Spin', up=False)
        self.assertEqual(self.value('Heroine12Edit'), '243')
        self.step('MonthSpin')
        self.assertEqual((self.value('MonthEdit'), self.value('DayEdit')), ('1', '31'))
        self.assertEqual(self.text('WeekdayLabel'), '（金曜日）')
        self.step('MonthSpin')
        self.assertEqual((self.value('MonthEdit'), self.value('DayEdit')), ('2', '28'))
        self.step('MinuteSpin')
        self.assertEqual(self.value('MinuteEdit'), '0')
        self.step('HourSpin', up=False, times=17)
        self.assertEqual(self.value('HourEdit'), '23')
        # A spinner click leaves the keyboard in its box.
        self.assertEqual(self.driver.switch_to.active_element.get_attribute('id'), 'HourEdit')

        self.save_as('Flag02')
        self.assertNoMessage()
        self.reference.put('Flag01', SAVE)
        self.reference.put('Flag02', SAVE)
        self.reference.run('set', 'Flag01', 'heroine1=255', 'heroine2=12', 'heroine3=0',
                           'heroine13=255', 'heroine4=123', 'heroine12=243', 'month=2', 'day=28',
                           'hour=23', 'minute=0', 'money=200', '--output', 'Flag02')
        self.assertEqual(self.stored('Flag02'), self.reference.read('Flag02'))
        # Save As writes over the chosen file and no other.
        self.assertEqual(browser.read_file(self.driver, 'Flag01'), SAVE)

    def test_categories_keep_their_counts_until_saved(self):
        self.open_save()
        browser.put_file(self.driver, 'Flag02', SAVE)
        self.click('CategoryButton3')  # ｱｲﾃﾑ
        self.assertEqual([self.text('ItemLabel%d' % r) for r in range(1, 6)],
                         ['革の小銭入れ', '木でできた人形', '手編みのマフラー', '小さな鉢植え', ''])
        self.assertFalse(self.element('Item5Edit').is_displayed())
        self.type_into('Item2Edit', '20')
        self.assertEqual(self.value('Item2Edit'), '15')
        self.step('Item4Spin', times=3)
        self.click('CategoryButton2')  # ｵﾙｺﾞｰﾙ: rows 3 to 5 hidden
        self.assertEqual([self.element('Item%dEdit' % r).is_displayed() for r in range(1, 6)],
                         [True, True, False, False, False])
        self.step('Item1Spin', up=False)
        self.click('CategoryButton3')
        self.assertEqual(self.value('Item2Edit'), '15')
        self.click('CategoryButton7')  # その他, on view when saving
        self.type_into('Item2Edit', '9')
        self.save_as('Flag02')
        self.assertNoMessage()
        self.reference.put('Flag01', SAVE)
        self.reference.put('Flag02', SAVE)
        self.reference.run('set', 'Flag01', 'item9=15', 'item11=3', 'item6=0', 'item24=9',
                           '--output', 'Flag02')
        self.assertEqual(self.stored('Flag02'), self.reference.read('Flag02'))

    def test_the_name_takes_what_code_page_932_holds_up_to_16_bytes(self):
        self.open_save()
        browser.put_file(self.driver, 'Flag02', SAVE)
        self.insert_into('NameEdit', 'ミナト')
        self.assertEqual(self.value('NameEdit'), 'ミナト')
        # A character code page 932 does not hold is not taken; the box keeps its text.
        box = self.element('NameEdit')
        self.driver.execute_cdp_cmd('Input.insertText', {'text': '😀'})
        self.idle()
        self.assertEqual(self.value('NameEdit'), 'ミナト')
        # More than 16 bytes are not taken either: eight kanji fit, the ninth does not.
        self.insert_into('NameEdit', '一二三四五六七八')
        self.driver.execute_cdp_cmd('Input.insertText', {'text': '九'})
        self.idle()
        self.assertEqual(self.value('NameEdit'), '一二三四五六七八')
        # What code page 932 holds only as another character shows as what the save holds.
        self.insert_into('NameEdit', 'a¥b')
        self.assertEqual(self.value('NameEdit'), 'a\\b')
        box.send_keys(Keys.END, 'c')
        self.idle()
        self.save_as('Flag02')
        self.reference.put('Flag01', SAVE)
        self.reference.put('Flag02', SAVE)
        self.reference.run('set', 'Flag01', 'name=a\\bc', '--output', 'Flag02')
        self.assertEqual(self.stored('Flag02'), self.reference.read('Flag02'))


class Saving(PageTest):

    def test_save_as_refuses_the_flag_file_by_name_and_by_content(self):
        self.open_save()
        browser.put_file(self.driver, 'Flag08', FLAGS)
        browser.put_file(self.driver, 'flag08', SAVE)  # a save under the flag file's name
        browser.put_file(self.driver, 'Flag03', FLAGS)  # the flag file's bytes under a save's name
        for name in ('Flag08', 'flag08', 'Flag03'):
            with self.subTest(name=name):
                self.save_as(name)
                self.assertMessage('セーブファイルではありません')
        self.assertEqual(self.stored('Flag08'), FLAGS)
        self.assertEqual(self.stored('flag08'), SAVE)
        self.assertEqual(self.stored('Flag03'), FLAGS)
        self.assertEqual(browser.list_files(self.driver, 'backups'), [])

    def test_save_as_keeps_the_bytes_past_the_image_and_backs_the_file_up(self):
        self.open_save()
        longer = SAVE[:100] + b'\x7f' * (len(SAVE) - 100) + b'tail that stays'
        browser.put_file(self.driver, 'Flag04', longer)
        self.type_into('Heroine5Edit', '1')
        self.save_as('Flag04')
        self.assertNoMessage()
        self.reference.put('Flag01', SAVE)
        self.reference.put('Flag04', longer)
        self.reference.run('set', 'Flag01', 'heroine5=1', '--output', 'Flag04')
        self.assertEqual(self.stored('Flag04'), self.reference.read('Flag04'))
        backups = browser.list_files(self.driver, 'backups')
        self.assertEqual(len(backups), 1)
        self.assertTrue(backups[0].startswith('Flag04.'), backups)
        self.assertEqual(browser.read_file(self.driver, backups[0], 'backups'), longer)

    def test_a_file_gone_since_it_was_picked_cannot_be_opened(self):
        self.open_save()
        browser.put_file(self.driver, 'Flag07', SAVE)
        self.save_as('gone:Flag07')
        self.assertMessage('ファイルが開けません')
        self.assertEqual(browser.list_files(self.driver, 'files'), ['Flag01'])

    def test_the_flag_file_rewrite_matches_the_command_line(self):
        browser.put_file(self.driver, 'Flag08', FLAGS)
        self.reference.put('Flag08', FLAGS)
        for command, state in (('EnableAllCommand', 'on'), ('ClearAllCommand', 'off')):
            with self.subTest(command=command):
                self.pick('Flag08')
                self.choose('MusicCgMenu', command)
                self.assertEqual(self.message(), ('Tolvane for Windows95', '書き換えました', ''))
                self.answer()
                self.reference.run('flags', 'Flag08', state)
                self.assertEqual(self.stored('Flag08'), self.reference.read('Flag08'))
        # A save picked by mistake loses nothing.
        browser.put_file(self.driver, 'Flag01', SAVE)
        self.pick('Flag01')
        self.choose('MusicCgMenu', 'EnableAllCommand')
        self.assertMessage('フラグファイルではありません')
        self.assertEqual(self.stored('Flag01'), SAVE)

    def test_backups_are_listed_and_written_back(self):
        self.open_save()
        browser.put_file(self.driver, 'Flag02', SAVE)
        for value in ('10', '20'):
            self.type_into('Heroine1Edit', value)
            self.save_as('Flag02')
            self.assertNoMessage()
        # The first Save As kept the sample, the second the file after the first.
        self.click('backups-button')
        rows = self.driver.find_elements(By.CSS_SELECTOR, '#backup-list tr')
        self.assertEqual(len(rows), 2)
        self.assertEqual(rows[0].find_elements(By.TAG_NAME, 'td')[1].text, 'Flag02')
        self.assertEqual(rows[0].find_elements(By.TAG_NAME, 'td')[2].text, '8,192 バイト')
        # Writing the older one back over the file.
        self.pick('Flag02')
        rows[1].find_element(By.XPATH, './/button[2]').click()
        self.assertMessage('元に戻しました', 'Tolvane for Windows95')
        self.assertEqual(self.stored('Flag02'), SAVE)
        # That write was backed up first, so it can be undone as well.
        self.assertEqual(len(browser.list_files(self.driver, 'backups')), 3)


# Failures the browser can give, brought about on purpose through `window.testFaults`: no room
# for backups (noBackups), the file named by failWrites not written when its stream closes (a
# full disk).
FAULTS = """
window.testFaults = {};
const getDirectoryHandle = FileSystemDirectoryHandle.prototype.getDirectoryHandle;
FileSystemDirectoryHandle.prototype.getDirectoryHandle = function(name, options) {
  if (name === 'backups' && window.testFaults.noBackups) {
    return Promise.reject(new DOMException('The storage is full.', 'QuotaExceededError'));
  }
  return getDirectoryHandle.call(this, name, options);
};
const createWritable = FileSystemFileHandle.prototype.createWritable;
FileSystemFileHandle.prototype.createWritable = async function(options) {
  const stream = await createWritable.call(this, options);
  stream.testName = this.name;
  return stream;
};
const close = FileSystemWritableFileStream.prototype.close;
FileSystemWritableFileStream.prototype.close = async function() {
  if (window.testFaults.failWrites === this.testName) {
    await this.abort();
    throw new DOMException('The disk is full.', 'QuotaExceededError');
  }
  return close.call(this);
};
"""


class Faults(PageTest):
    """Nothing is lost when the browser fails under the editor."""

    scripts = (browser.PICKER, FAULTS)

    def fault(self, name, on=True):
        self.driver.execute_script('window.testFaults[arguments[0]] = arguments[1]', name, on)

    def test_without_a_backup_nothing_is_written(self):
        self.open_save()
        browser.put_file(self.driver, 'Flag02', SAVE)
        browser.put_file(self.driver, 'Flag08', FLAGS)
        self.type_into('Heroine1Edit', '1')
        self.fault('noBackups')
        self.save_as('Flag02')
        self.assertMessage('バックアップを作成できません')
        self.pick('Flag08')
        self.choose('MusicCgMenu', 'EnableAllCommand')
        self.assertMessage('バックアップを作成できません')
        self.assertEqual(self.stored('Flag02'), SAVE)
        self.assertEqual(self.stored('Flag08'), FLAGS)

    def test_a_failed_write_leaves_the_file_and_the_save_as_they_were(self):
        self.open_save()
        browser.put_file(self.driver, 'Flag02', SAVE)
        self.type_into('Heroine1Edit', '1')
        self.fault('failWrites', 'Flag02')
        self.save_as('Flag02')
        self.assertMessage('ファイルに書き込めません')
        self.assertEqual(self.stored('Flag02'), SAVE)
        # The save is still held, unchanged, and the next Save As writes it whole.
        self.fault('failWrites', None)
        self.save_as('Flag02')
        self.assertNoMessage()
        self.reference.put('Flag01', SAVE)
        self.reference.put('Flag02', SAVE)
        self.reference.run('set', 'Flag01', 'heroine1=1', '--output', 'Flag02')
        self.assertEqual(self.stored('Flag02'), self.reference.read('Flag02'))

    def test_a_file_far_larger_than_a_save_is_refused_unread(self):
        self.driver.execute_async_script("""
          const done = arguments[0];
          (async () => {
            const root = await navigator.storage.getDirectory();
            const folder = await root.getDirectoryHandle('files', {create: true});
            const stream = await (await folder.getFileHandle('Flag06', {create: true})).createWritable();
            await stream.write(new Uint8Array(17 << 20));
            await stream.close();
          })().then(() => done());""")
        self.pick('Flag06')
        self.choose('FileMenu', 'OpenCommand')
        self.assertMessage('データの入ったセーブファイルではありません')

    def test_settings_that_cannot_be_read_are_kept_aside_and_never_written_over(self):
        key = 'tolvane95-edit/registry'
        self.driver.execute_script('localStorage.setItem(arguments[0], "not a store")', key)
        self.reload()
        self.assertEqual(self.element('SmallFontCommand').get_attribute('aria-checked'), 'true')
        self.assertEqual(self.driver.execute_script(
            'return localStorage.getItem(arguments[0])', key + '.unreadable'), 'not a store')
        self.choose('SizeMenu', 'LargeFontCommand')
        self.choose('FileMenu', 'ExitCommand')
        store = self.driver.execute_script('return localStorage.getItem(arguments[0])', key)
        self.assertTrue(store.startswith('TOLVANE95-EDIT REGISTRY 1'), store)

    def test_the_newest_twenty_backups_are_kept(self):
        self.open_save()
        browser.put_file(self.driver, 'Flag02', SAVE)
        for value in range(1, 23):
            self.type_into('Heroine1Edit', str(value))
            self.save_as('Flag02')
            self.assertNoMessage()
        backups = browser.list_files(self.driver, 'backups')
        self.assertEqual(len(backups), 20)
        # The newest holds the file as it was before the last Save As.
        expected = self.reference
        expected.put('Flag01', SAVE)
        expected.put('Flag02', SAVE)
        expected.run('set', 'Flag01', 'heroine1=21', '--output', 'Flag02')
        self.assertIn(expected.read('Flag02'),
                      [browser.read_file(self.driver, name, 'backups') for name in backups])


class Downloads(PageTest):
    """Without the File System Access API: the file input and downloads."""

    scripts = (browser.NO_FILE_SYSTEM_ACCESS, FAULTS)
    downloads = True

    def setUp(self):
        super().setUp()
        self.driver.execute_cdp_cmd('Page.setInterceptFileChooserDialog', {'enabled': True})
        self.files = tempfile.mkdtemp(prefix='tolvane-web-files-')
        self.addCleanup(shutil.rmtree, self.files, True)
        for name in os.listdir(self.downloads):
            os.remove(os.path.join(self.downloads, name))

    def give_file(self, name, data):
        """The user picks `name` in the browser's file chooser."""
        path = os.path.join(self.files, name)
        with open(path, 'wb') as f:
            f.write(data)
        browser.wait_for(self.driver, lambda d: d.execute_script(
            "return document.getElementById('file-input').onchange !== null"), 10, 'the chooser')
        document = self.driver.execute_cdp_cmd('DOM.getDocument', {})
        node = self.driver.execute_cdp_cmd('DOM.querySelector', {
            'nodeId': document['root']['nodeId'], 'selector': '#file-input'})
        self.driver.execute_cdp_cmd('DOM.setFileInputFiles', {'files': [path],
                                                              'nodeId': node['nodeId']})

    def downloaded(self, name):
        path = os.path.join(self.downloads, name)
        browser.wait_for(self.driver, lambda d: os.path.exists(path), 30, 'the download')
        time.sleep(0.2)
        with open(path, 'rb') as f:
            return f.read()

    def test_open_and_save_as_through_the_file_input_and_a_download(self):
        self.element('FileMenu').click()
        self.element('OpenCommand').click()
        self.give_file('Flag01', SAVE)
        browser.wait_for(self.driver, lambda d: self.text('caption').endswith('Flag01'), 10, 'open')
        self.type_into('Heroine7Edit', '99')
        self.element('FileMenu').click()
        self.element('SaveAsCommand').click()
        self.give_file('Flag02', SAVE + b'extra')
        title, text, _ = self.message()
        self.assertEqual(title, 'Tolvane for Windows95')
        self.assertIn('Flag02 をブラウザのダウンロード先に保存しました', text)
        self.answer()
        self.reference.put('Flag01', SAVE)
        self.reference.put('Flag02', SAVE + b'extra')
        self.reference.run('set', 'Flag01', 'heroine7=99', '--output', 'Flag02')
        self.assertEqual(self.downloaded('Flag02'), self.reference.read('Flag02'))

    def test_a_backup_can_be_downloaded(self):
        self.element('FileMenu').click()
        self.element('OpenCommand').click()
        self.give_file('Flag01', SAVE)
        browser.wait_for(self.driver, lambda d: self.text('caption').endswith('Flag01'), 10, 'open')
        self.element('FileMenu').click()
        self.element('SaveAsCommand').click()
        self.give_file('Flag03', SAVE[:-1] + b'\x01')
        self.assertIn('Flag03 をブラウザのダウンロード先に保存しました', self.message()[1])
        self.answer()
        self.assertEqual(len(self.downloaded('Flag03')), len(SAVE))
        # Under DevTools the browser writes a download over one of the same name: out of its way.
        os.rename(os.path.join(self.downloads, 'Flag03'), os.path.join(self.downloads, 'saved'))
        self.click('backups-button')
        row = self.driver.find_element(By.CSS_SELECTOR, '#backup-list tr')
        self.assertEqual(row.find_elements(By.TAG_NAME, 'td')[1].text, 'Flag03')
        row.find_element(By.XPATH, './/button[1]').click()
        self.assertEqual(self.downloaded('Flag03'), SAVE[:-1] + b'\x01')

    def enable_music_and_cg_as_a_download(self):
        self.element('MusicCgMenu').click()
        self.element('EnableAllCommand').click()
        self.give_file('Flag08', FLAGS)
        self.assertIn('Flag08 をブラウザのダウンロード先に保存しました', self.message()[1])
        self.answer()
        self.assertMessage('書き換えました', 'Tolvane for Windows95')
        self.reference.put('Flag08', FLAGS)
        self.reference.run('flags', 'Flag08', 'on')
        self.assertEqual(self.downloaded('Flag08'), self.reference.read('Flag08'))

    def test_a_download_needs_no_backup_as_it_overwrites_nothing(self):
        self.driver.execute_script('window.testFaults.noBackups = true')
        self.enable_music_and_cg_as_a_download()

    def test_the_flag_rewrite_as_a_download_and_its_refusals(self):
        self.enable_music_and_cg_as_a_download()
        # The same checks as ever: a file too short to hold the flags is refused.
        self.element('MusicCgMenu').click()
        self.element('ClearAllCommand').click()
        self.give_file('Flag06', FLAGS[:1000])
        self.assertMessage('フラグファイルではありません')


class Keyboard(PageTest):

    def active(self):
        return self.driver.switch_to.active_element.get_attribute('id')

    def keys(self, *keys):
        ActionChains(self.driver).send_keys(*keys).perform()
        self.idle()

    def test_tab_follows_the_old_window(self):
        self.element('MonthEdit').click()
        order = [self.active()]
        for _ in range(23):
            self.keys(Keys.TAB)
            order.append(self.active())
        self.assertEqual(order, ['MonthEdit', 'DayEdit', 'HourEdit', 'MinuteEdit', 'MoneyEdit'] +
                         ['Heroine%dEdit' % k for k in range(1, 14)] +
                         ['Item%dEdit' % r for r in range(1, 6)] + ['NameEdit'])

    def test_every_command_is_reached_by_keyboard_with_its_hint(self):
        self.element('MonthEdit').click()
        # Alt+F opens the File menu on its first entry, whose hint the status bar shows.
        self.keys(Keys.ALT + 'f')
        self.assertEqual(self.active(), 'OpenCommand')
        self.assertEqual(self.text('StatusBar'), 'セーブデータファイルを開きます')
        self.keys(Keys.ARROW_DOWN)
        self.assertEqual(self.text('StatusBar'), '現在のデータに名前を付けて保存します')
        self.keys(Keys.ENTER)  # grey: nothing happens
        self.assertNoMessage()
        self.keys(Keys.ESCAPE, Keys.ESCAPE)
        self.assertEqual(self.text('StatusBar'), '')
        self.assertEqual(self.active(), 'MonthEdit')
        # The size menu: F10, along the bar, down to Large Font.
        self.keys(Keys.F10, Keys.ARROW_RIGHT, Keys.ARROW_DOWN)
        self.assertEqual(self.text('StatusBar'), 'フォントサイズが小さいフォントの時に指定します')
        self.keys(Keys.ARROW_DOWN, Keys.ENTER)
        self.assertEqual(self.element('LargeFontCommand').get_attribute('aria-checked'), 'true')
        self.assertEqual(self.element('SmallFontCommand').get_attribute('aria-checked'), 'false')
        self.assertEqual(self.driver.execute_script(
            "const w = document.getElementById('window'); return [w.offsetWidth, w.offsetHeight]"),
            [490, 500])
        # About, from the bar by its access key; the box closes with Enter.
        self.keys(Keys.ALT + 'a')
        title, text, icon = self.message()
        self.assertEqual((title, icon), ('Tolvane for Windows95', ''))
        self.assertEqual(text.split('\n')[:3], ['Tolvane for Windows95 エディタ', '',
                                                '           Version 0.05a'])
        self.keys(Keys.ENTER)
        self.assertNoMessage()
        # The category buttons: one stop after the name box; the arrows press them.
        self.element('NameEdit').click()
        self.keys(Keys.TAB)
        self.assertEqual(self.active(), 'CategoryButton1')
        self.keys(Keys.ARROW_RIGHT)
        self.assertEqual(self.element('CategoryButton2').get_attribute('aria-checked'), 'true')
        # In a box the arrow keys step its spinner.
        self.element('Heroine2Edit').click()
        self.keys(Keys.ARROW_UP, Keys.ARROW_UP)
        self.assertEqual(self.value('Heroine2Edit'), '2')

    def test_exit_keeps_the_settings_for_the_next_visit(self):
        self.choose('SizeMenu', 'LargeFontCommand')
        self.choose('FileMenu', 'ExitCommand')
        self.assertTrue(self.element('notice').is_displayed())
        self.reload()
        self.assertEqual(self.element('LargeFontCommand').get_attribute('aria-checked'), 'true')
        self.assertEqual(self.driver.execute_script(
            "return document.getElementById('window').offsetWidth"), 490)
        store = self.driver.execute_script("return localStorage.getItem('tolvane95-edit/registry')")
        self.assertIn('val FontSize 4 00000000', store)

    def test_leaving_or_hiding_the_page_keeps_the_settings(self):
        self.choose('SizeMenu', 'LargeFontCommand')
        # Sent to the background (a phone may end the page there without a word): kept at once.
        self.driver.execute_script("""
          Object.defineProperty(document, 'visibilityState', {value: 'hidden', configurable: true});
          document.dispatchEvent(new Event('visibilitychange'));""")
        store = self.driver.execute_script("return localStorage.getItem('tolvane95-edit/registry')")
        self.assertIn('val FontSize 4 00000000', store)
        self.driver.execute_script("localStorage.removeItem('tolvane95-edit/registry')")
        # Left for another page: kept as the close button keeps them.
        self.reload()
        self.assertEqual(self.element('LargeFontCommand').get_attribute('aria-checked'), 'true')

    def test_a_second_tab_stays_inert(self):
        first = self.driver.current_window_handle
        self.driver.switch_to.new_window('tab')
        try:
            self.driver.get(self.site.url)
            browser.wait_for(self.driver, lambda d: self.element('notice').is_displayed(), 10,
                             'the notice')
            self.assertIn('ほかのタブ', self.text('notice-text'))
            self.assertTrue(self.driver.execute_script(
                "return document.getElementById('window').inert"))
        finally:
            self.driver.close()
            self.driver.switch_to.window(first)


class Accessibility(PageTest):
    """Names, roles and values as Chromium's accessibility tree gives them to assistive
    technology."""

    def tree(self):
        nodes = self.driver.execute_cdp_cmd('Accessibility.getFullAXTree', {})['nodes']
        by_id = {node['nodeId']: node for node in nodes}
        return nodes, by_id

    @staticmethod
    def prop(node, name):
        for item in node.get('properties', []):
            if item['name'] == name:
                return item['value'].get('value')
        return None

    @staticmethod
    def val(node, key):
        return node.get(key, {}).get('value')

    def find(self, nodes, role, name):
        found = [n for n in nodes if self.val(n, 'role') == role and self.val(n, 'name') == name
                 and not n.get('ignored')]
        self.assertTrue(found, 'no %s named %s' % (role, name))
        return found

    def test_fields_are_named_by_their_labels_as_in_the_qt_window(self):
        nodes, by_id = self.tree()
        heroines = ['ミルネ', 'カリサ', 'トヴァ', 'ネリエ', 'フルナ', 'ベスカ', 'ユラン', 'オルテ',
                    'ピルカ', 'マウラ', 'エニス', 'ソラネ', 'ラネア']
        cases = ([('月', '日付'), ('日', '日付'), ('時', '時刻'), ('分', '時刻'), ('所持金', None)] +
                 [(h, '気分値') for h in heroines] + [('持ち物 %d' % r, '持ち物') for r in range(1, 6)])
        for name, description in cases:
            with self.subTest(name=name):
                box = self.find(nodes, 'textbox', name)[0]
                self.assertEqual(self.val(box, 'description'), description)
                spin = self.find(nodes, 'spinbutton', name)[0]
                self.assertEqual(self.val(spin, 'description'), description)
                arrows = [self.val(by_id[c], 'name') for c in spin.get('childIds', [])
                          if c in by_id and self.val(by_id[c], 'role') == 'button']
                self.assertEqual(arrows, ['増やす', '減らす'])
        self.find(nodes, 'textbox', '名前')
        # A spin button says its value; after an open, the item rows say their item.
        self.open_save()
        nodes, _ = self.tree()
        spin = self.find(nodes, 'spinbutton', 'ミルネ')[0]
        self.assertEqual(str(self.val(spin, 'value')), '128')
        self.find(nodes, 'textbox', '月夜の詩集')
        self.find(nodes, 'spinbutton', '風景写真集')
        # The weekday says what it is.
        nodes, by_id = self.tree()
        notes = [n for n in nodes if self.val(n, 'role') == 'note']
        self.assertEqual([self.val(n, 'description') for n in notes], ['曜日'])
        self.assertEqual([self.val(by_id[c], 'name') for c in notes[0]['childIds']], ['（金曜日）'])

    def test_categories_are_a_radio_group_and_the_menu_a_menu_bar(self):
        nodes, by_id = self.tree()
        group = self.find(nodes, 'radiogroup', '持ち物')[0]
        radios = [by_id[c] for c in group['childIds'] if c in by_id]
        self.assertEqual([self.val(r, 'name') for r in radios],
                         ['本', 'ｵﾙｺﾞｰﾙ', 'ｱｲﾃﾑ', 'ｱｸｾｻﾘ', '薬', 'ｲﾌｸ', 'その他'])
        self.assertTrue(all(self.val(r, 'role') == 'radio' for r in radios))
        menubar = [n for n in nodes if self.val(n, 'role') == 'menubar']
        self.assertEqual(len(menubar), 1)
        titles = [self.val(n, 'name') for n in nodes if self.val(n, 'role') == 'menuitem'
                  and not n.get('ignored')]
        self.assertIn('ファイル(F)', titles)
        self.assertIn('バージョン情報(A)...', titles)
        self.open_save()
        nodes, _ = self.tree()
        self.assertEqual(self.prop(self.find(nodes, 'radio', '本')[0], 'checked'), 'true')
        self.assertTrue([n for n in nodes if self.val(n, 'role') == 'status'])


class Phone(PageTest):
    """A phone: a narrow screen, touch."""

    width, height = 400, 800

    def setUp(self):
        self.driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
            'width': 360, 'height': 740, 'deviceScaleFactor': 3, 'mobile': True})
        self.driver.execute_cdp_cmd('Emulation.setTouchEmulationEnabled',
                                    {'enabled': True, 'maxTouchPoints': 5})
        super().setUp()

    def tap(self, selector):
        box = self.driver.execute_script(
            'const r = document.querySelector(arguments[0]).getBoundingClientRect();'
            'return [r.left + r.width / 2, r.top + r.height / 2];', selector)
        point = {'x': box[0], 'y': box[1]}
        self.driver.execute_cdp_cmd('Input.dispatchTouchEvent',
                                    {'type': 'touchStart', 'touchPoints': [point]})
        self.driver.execute_cdp_cmd('Input.dispatchTouchEvent',
                                    {'type': 'touchEnd', 'touchPoints': []})
        self.idle()

    def test_the_whole_window_shows_and_answers_taps(self):
        rect = self.driver.execute_script(
            "const r = document.getElementById('window').getBoundingClientRect();"
            "return [r.left, r.top, r.right, r.bottom, innerWidth, innerHeight];")
        left, top, right, bottom, width, height = rect
        self.assertGreaterEqual(left, 0)
        self.assertGreaterEqual(top, 0)
        self.assertLessEqual(right, width)
        self.assertLessEqual(bottom, height)
        self.open_save()
        self.tap('#Heroine1Spin .up')
        self.assertEqual(self.value('Heroine1Edit'), '129')
        self.tap('#CategoryButton5')
        self.assertEqual(self.text('ItemLabel1'), '喉の薬')
        self.tap('#SizeMenu')
        self.tap('#LargeFontCommand')
        self.assertEqual(self.element('LargeFontCommand').get_attribute('aria-checked'), 'true')
        rect = self.driver.execute_script(
            "const r = document.getElementById('window').getBoundingClientRect();"
            "return [r.right, r.bottom];")
        self.assertLessEqual(rect[0], 360)
        self.assertLessEqual(rect[1], 740)


class Offline(PageTest):
    """Nothing leaves the machine, and after one visit the network is not needed at all."""

    def settled(self, since):
        """The number of requests the site has answered once loading is over. A few seconds after
        each visit the browser itself asks for sw.js, to see whether the site has a new version:
        that request carries nothing of the page's and is waited for here."""
        browser.wait_for(self.driver, lambda d: ('GET', '/sw.js') in [
            request[1:] for request in self.site.requests[since:]], 20, 'the update check')
        time.sleep(0.5)
        return len(self.site.requests)

    def test_no_request_after_load_and_connections_refused(self):
        self.driver.execute_async_script(
            'navigator.serviceWorker.ready.then(() => arguments[0]())')
        since = len(self.site.requests)
        self.reload()
        before = self.settled(since)
        self.driver.get_log('performance')
        self.open_save()
        browser.put_file(self.driver, 'Flag02', SAVE)
        self.type_into('Heroine1Edit', '1')
        self.save_as('Flag02')
        browser.put_file(self.driver, 'Flag08', FLAGS)
        self.pick('Flag08')
        self.choose('MusicCgMenu', 'EnableAllCommand')
        self.answer()
        self.click('backups-button')
        self.element('backups-close').click()
        # The page's own attempt to reach anything is refused by its policy.
        refused = self.driver.execute_async_script("""
          const done = arguments[0];
          let violated = false;
          document.addEventListener('securitypolicyviolation', () => { violated = true; });
          fetch(location.origin + '/anything').then(() => done('sent'),
              () => setTimeout(() => done(violated ? 'refused' : 'failed'), 50));""")
        self.assertEqual(refused, 'refused')
        reported = [entry['message'] for entry in self.driver.get_log('browser')]
        self.assertTrue(any("violates the following Content Security Policy directive: "
                            "\"connect-src 'none'\"" in message for message in reported), reported)
        self.assertEqual(self.site.requests[before:], [])
        sent = [json.loads(entry['message'])['message'] for entry in
                self.driver.get_log('performance')]
        sent = [m['params']['request']['url'] for m in sent
                if m['method'] == 'Network.requestWillBeSent'
                and not m['params']['request']['url'].startswith(('data:', 'blob:'))]
        self.assertEqual(sent, [location for location in sent if location.endswith('/anything')])

    def test_the_page_works_offline_after_one_visit(self):
        self.driver.execute_async_script(
            'navigator.serviceWorker.ready.then(() => arguments[0]())')
        self.site.down = True
        try:
            self.reload()
            self.open_save()
            self.assertEqual(self.value('Heroine1Edit'), '128')
        finally:
            self.site.down = False

    def test_the_page_can_be_installed(self):
        manifest = self.driver.execute_async_script("""
          const done = arguments[0];
          const link = document.querySelector('link[rel=manifest]');
          caches.keys().then(keys => caches.open(keys[0]))
            .then(cache => cache.match(link.href)).then(r => r.json()).then(done, e => done(String(e)));""")
        self.assertEqual(manifest['start_url'], './')
        self.assertEqual(manifest['display'], 'standalone')
        self.assertTrue(any(icon['sizes'] == '512x512' for icon in manifest['icons']))


if __name__ == '__main__':
    unittest.main(verbosity=2)
