"""Walks the running editor's AT-SPI tree as a screen reader would and checks what it finds.

Run by atspi_test.sh with the editor started on the save given as the only argument. Names are
read through the bus as they arrive: a change the editor does not announce is not seen.
"""

import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

SAVE = sys.argv[1]
HEROINES = ["ミルネ", "カリサ", "トヴァ", "ネリエ", "フルナ", "ベスカ", "ユラン",
            "オルテ", "ピルカ", "マウラ", "エニス", "ソラネ", "ラネア"]
TEXT_ROLES = (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY)

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what, flush=True)


def pump(seconds):
    """Lets the bus deliver what the editor announced."""
    end = time.monotonic() + seconds
    context = GLib.MainContext.default()
    while time.monotonic() < end:
        while context.iteration(False):
            pass
        time.sleep(0.02)


def wait_for(condition, seconds=20):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = condition()
        if value:
            return value
        pump(0.1)
    return condition()


def descendants(node):
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is None:
            continue
        yield child
        yield from descendants(child)


def editor_frame():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is None or app.name != "tolvane95-edit":
            continue
        for j in range(app.childCount):
            frame = app.getChildAtIndex(j)
            if frame is not None and frame.name.startswith("Tolvane for"):
                return frame
    return None


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def fields(frame):
    return [n for n in descendants(frame) if n.getRole() in TEXT_ROLES and showing(n)]


def by_role(frame, role):
    return [n for n in descendants(frame) if n.getRole() == role]


def item_row_names(frame):
    """The names of the item rows on view, top to bottom, left to right."""
    rows = []
    for node in fields(frame):
        extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        if node.description == "持ち物":
            rows.append(((extents.y, extents.x), node.name))
    return [name for _, name in sorted(rows)]


def focused_field(frame):
    for node in fields(frame):
        if node.getState().contains(pyatspi.STATE_FOCUSED):
            return node
    return None


frame = wait_for(editor_frame, 60)
if frame is None:
    print("FAIL: the editor never appeared on the accessibility bus", flush=True)
    sys.exit(1)

# The save named on the command line is open: the caption says so.
def caption():
    found = editor_frame()
    return found.name if found is not None else ""


check(wait_for(lambda: caption().endswith(SAVE)),
      "caption %r does not end with the save's path" % caption())
frame = editor_frame()

# Every field a user can type into has its label's name.
names = [n.name for n in fields(frame)]
check(len(names) == 24, "%d edit boxes on view, expected 24: %r" % (len(names), names))
check(all(names), "unnamed edit boxes: %r" % names)
for expected in ["月", "日", "時", "分", "所持金", "名前"] + HEROINES + [
        "月夜の詩集", "月夜の小説", "パズルブック", "流行語辞典", "風景写真集"]:
    check(expected in names, "no edit box named %s" % expected)

# The spinners are spin buttons named like their fields, each with its two buttons.
spinners = [n for n in by_role(frame, pyatspi.ROLE_SPIN_BUTTON) if showing(n)]
check(len(spinners) == 23, "%d spin buttons, expected 23" % len(spinners))
for spinner in spinners:
    check(spinner.name in names, "spin button %r is named after no field" % spinner.name)
    buttons = [spinner.getChildAtIndex(i).name for i in range(spinner.childCount)]
    check(buttons == ["増やす", "減らす"], "spin button %r has buttons %r" % (spinner.name, buttons))

# A field is labelled by the label beside it.
mirune = [n for n in fields(frame) if n.name == "ミルネ"]
labelled_by = [r.getTarget(0).name for r in mirune[0].getRelationSet()
               if r.getRelationType() == pyatspi.RELATION_LABELLED_BY] if mirune else []
check(labelled_by == ["ミルネ"], "ミルネ's box is labelled by %r" % labelled_by)

# The weekday and the status bar can be read.
weekday = [n for n in by_role(frame, pyatspi.ROLE_LABEL) if n.description == "曜日"]
check(len(weekday) == 1 and weekday[0].name == "（金曜日）",
      "weekday label: %r" % [(n.name, n.description) for n in weekday])
status = by_role(frame, pyatspi.ROLE_STATUS_BAR)
check(len(status) == 1, "%d status bars" % len(status))

# The item rows are renamed when another category is pressed, through AT-SPI's own action.
medicine = [n for n in descendants(frame) if n.name == "薬" and n.getRole() in (pyatspi.ROLE_RADIO_BUTTON,
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON)]
check(len(medicine) == 1, "no 薬 category button: %r" % [(n.getRoleName(), n.name) for n in descendants(frame) if n.name == "薬"])
if medicine:
    medicine[0].queryAction().doAction(0)
    rows = wait_for(lambda: item_row_names(frame) == ["喉の薬", "胃の薬", "熱の薬"] and
                    item_row_names(frame), 10)
    check(rows, "after 薬 the item rows read %r" % item_row_names(frame))

# Tabbing from the month box: the focus that a screen reader follows, field by field.
window = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Tolvane for"],
                        capture_output=True, text=True, check=True).stdout.split()[0]
subprocess.run(["xdotool", "windowactivate", "--sync", window], check=False)
month = [n for n in fields(frame) if n.name == "月"]
check(month and wait_for(lambda: focused_field(frame) is not None and
                         focused_field(frame).name == "月", 10),
      "the month box does not have the focus after opening")
# The window's tab order: date, time, money, the heroines, the item rows on view, the name.
expected = ["日", "時", "分", "所持金"] + HEROINES + ["喉の薬", "胃の薬", "熱の薬", "名前", "月"]
heard = []


def focused_name():
    node = focused_field(frame)
    return node.name if node is not None else None


for _ in expected:
    before = focused_name()
    subprocess.run(["xdotool", "key", "--window", window, "Tab"], check=True)
    now = wait_for(lambda: focused_name() not in (None, before) and focused_name(), 10)
    heard.append(now or "(none)")
check(heard == expected, "tabbing focused %r, expected %r" % (heard, expected))

# The status bar reads the hint of the highlighted menu entry.
subprocess.run(["xdotool", "key", "--window", window, "alt+f"], check=True)
hint = wait_for(lambda: status and status[0].name == "セーブデータファイルを開きます", 10)
check(hint, "status bar reads %r with File > 開く highlighted" % (status[0].name if status else None))
subprocess.run(["xdotool", "key", "--window", window, "Escape"], check=True)

if failures:
    sys.exit(1)
print("AT-SPI: %d named edit boxes, %d spin buttons, item names follow the category, "
      "tab order and status bar as expected" % (len(names), len(spinners)))
