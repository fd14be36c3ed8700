"""Opens a file manager's context menu on the folder it has selected and chooses an entry, as a
user does with the keyboard and the pointer; the menu's entries are found through the desktop's
accessibility bus (at-spi2) by their labels, never by where they are drawn.
Usage: context-menu.py [--selected NAME] [--walk] APP VIEW KEYS LABEL [LABEL...]
APP is the application's accessible name; VIEW the role of its folder view, given the focus first
("-": the view has it already); KEYS the xdotool keys that select the folder and open the menu;
each LABEL but the last opens a submenu.
--selected NAME: the keys only open the menu; they are sent once the application tells that the
item NAME is selected in the view and the view holds the keyboard focus.
--walk: the application puts no menu in its tree (Qt 5 leaves pop-ups out), but tells which
entry has the focus: the entries are stepped through from the keyboard until the focus is on
LABEL, and chosen with Return (a submenu opened with Right).
Prints the path of labels it chose; status 1 and the reason if a step found nothing within a
minute."""
import re
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

MENU_ROLES = {pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_MENU, pyatspi.ROLE_CHECK_MENU_ITEM,
              pyatspi.ROLE_RADIO_MENU_ITEM}


def label_of(name):
    """A menu entry's label as a user reads it: without its mnemonic, "(_S)", "(S)" or "_"."""
    return re.sub(r"\(_?[A-Z0-9]\)$", "", (name or "").replace("_", "")).strip()


def showing(node):
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:  # a node that went away while it was looked at
        return False


def wait_for(what, look, seconds=60, fatal=True):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = look()
        if found is not None:
            return found
        time.sleep(0.25)
    if fatal:
        sys.exit(f"no {what} within {seconds} s")
    return None


def application(name):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == name:
            return app
    return None


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True)


def focused(node):
    try:
        return node.getState().contains(pyatspi.STATE_FOCUSED)
    except Exception:
        return False


def path_to(node, match, depth=0):
    """The nodes from `node` down to the first that `match`es, or None. Some views name no
    parent (Dolphin's), so a node's ancestors are known only on the way down."""
    try:
        if match(node):
            return [node]
        count = node.childCount
    except Exception:
        return None
    if depth >= 40:
        return None
    for i in range(min(count, 500)):
        try:
            found = path_to(node.getChildAtIndex(i), match, depth + 1)
        except Exception:
            found = None
        if found is not None:
            return [node] + found
    return None


def find(node, match):
    """The first node below `node`, or `node` itself, that `match`es, or None."""
    path = path_to(node, match)
    return path[-1] if path else None


def selected_in_focused_view(app, view_role, name):
    """The item `name`, where it is selected in a showing view of `view_role` and that view (or
    the widget that holds it, the nearest focusable ancestor) has the keyboard focus."""
    def look():
        path = path_to(app, lambda n: n.getRoleName() == view_role and showing(n))
        if path is None:
            return None
        item = find(path[-1], lambda n: n.name == name and showing(n)
                    and n.getState().contains(pyatspi.STATE_SELECTED))
        if item is None:
            return None
        holders = [n for n in path if n.getState().contains(pyatspi.STATE_FOCUSABLE)]
        return item if holders and focused(holders[-1]) else None
    return look


class FocusEvents:
    """The menus' comings and goings and the entries that take the focus, as the application
    tells them on the bus, gathered while the script waits."""

    def __init__(self):
        self.events = []
        pyatspi.Registry.registerEventListener(
            self._on, "object:state-changed:focused", "object:state-changed:showing")

    def _on(self, event):
        try:
            role, name = event.source.getRole(), event.source.name
        except Exception:
            return
        if event.detail1 != 1:
            return
        if event.type == "object:state-changed:showing" and role == pyatspi.ROLE_POPUP_MENU:
            self.events.append(("menu", ""))
        elif event.type == "object:state-changed:focused" and role in MENU_ROLES:
            self.events.append(("entry", label_of(name)))

    def next(self, kind, seconds):
        """The next event of `kind` within `seconds`, or None; earlier ones of other kinds go."""
        deadline = time.monotonic() + seconds
        context = GLib.MainContext.default()
        while time.monotonic() < deadline:
            while context.iteration(False):
                pass
            while self.events:
                got, name = self.events.pop(0)
                if got == kind:
                    return name
            time.sleep(0.05)
        return None

    def drop(self):
        context = GLib.MainContext.default()
        while context.iteration(False):
            pass
        self.events.clear()


def walk_to(events, label, first=None):
    """Steps through the open menu's entries with Up until the focus is on `label`, from `first`
    where an entry has it already; the entries seen, and whether `label` was found."""
    seen = []
    name = first
    while True:
        if name is not None:
            if name in seen:
                return seen, False
            seen.append(name)
            if name == label:
                return seen, True
        xdotool("key", "Up")
        name = events.next("entry", 10)
        if name is None:
            return seen, False


def main(app_name, view_role, keys, labels, selected=None, walk=False):
    app = wait_for(f"{app_name} on the accessibility bus", lambda: application(app_name))
    if selected is not None:
        wait_for(f"{selected!r} selected in the focused {view_role} of {app_name}",
                 selected_in_focused_view(app, view_role, selected))
    elif view_role != "-":
        view = wait_for(f"{view_role} in {app_name}",
                        lambda: find(app, lambda n: n.getRoleName() == view_role and showing(n)))
        view.queryComponent().grabFocus()
        time.sleep(0.5)
    if walk:
        events = FocusEvents()
        deadline = time.monotonic() + 60
        while True:
            events.drop()
            xdotool("key", "--delay", "300", *keys.split())
            if events.next("menu", 10) is not None:
                break
            # No Escape: in a view it clears the selection the keys need.
            if time.monotonic() > deadline:
                sys.exit(f"no menu within 60 s of {keys}")
        chosen = []
        for depth, label in enumerate(labels):
            first = None
            if depth > 0:
                # A submenu opened from the keyboard gives its first entry the focus.
                xdotool("key", "Right")
                if events.next("menu", 10) is None:
                    sys.exit(f"no submenu opened by {' > '.join(chosen)}")
                first = events.next("entry", 10)
            seen, found = walk_to(events, label, first)
            if not found:
                xdotool("key", "Escape")
                where = " > ".join(chosen) or "the menu"
                sys.exit(f"no entry {label!r} in {where}, which holds: {', '.join(seen)}")
            chosen.append(label)
        xdotool("key", "Return")
        print(" > ".join(chosen))
        return
    chosen = []
    for depth, label in enumerate(labels):
        def look():
            return find(app, lambda n: n.getRole() in MENU_ROLES and showing(n)
                        and label_of(n.name) == label)
        if depth == 0:
            # A window that has just come up may take the keys before its folder is there:
            # where no menu holds the entry, the menu is closed and opened again.
            deadline = time.monotonic() + 60
            entry = None
            while entry is None and time.monotonic() < deadline:
                xdotool("key", "--delay", "300", *keys.split())
                entry = wait_for(f"menu entry {label!r}", look, seconds=10, fatal=False)
                if entry is None:
                    xdotool("key", "Escape")
            if entry is None:
                sys.exit(f"no menu entry {label!r} within 60 s of {keys}")
        else:
            entry = wait_for(f"menu entry {label!r} after {' > '.join(chosen)}", look)
        chosen.append(label)
        box = entry.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        # The pointer rests on an entry first, as a hand does: a submenu opens under it.
        xdotool("mousemove", str(box.x + box.width // 2), str(box.y + box.height // 2))
        time.sleep(0.5)
        xdotool("click", "1")
    print(" > ".join(chosen))


if __name__ == "__main__":
    args = sys.argv[1:]
    options = {}
    while args and args[0].startswith("--"):
        option = args.pop(0)
        if option == "--walk":
            options["walk"] = True
        elif option == "--selected" and args:
            options["selected"] = args.pop(0)
        else:
            sys.exit(__doc__)
    if len(args) < 4:
        sys.exit(__doc__)
    main(args[0], args[1], args[2], args[3:], **options)
