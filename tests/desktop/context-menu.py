"""Opens a file manager's context menu on the folder it has selected and chooses an entry, as a
user does with the keyboard and the pointer; the menu's entries are found through the desktop's
accessibility bus (at-spi2) by their labels, never by where they are drawn.
Usage: context-menu.py APP VIEW KEYS LABEL [LABEL...]
APP is the application's accessible name; VIEW the role of its folder view, given the focus first
("-": the view has it already); KEYS the xdotool keys that select the folder and open the menu;
each LABEL but the last opens a submenu. Prints the path of labels it chose; status 1 and the
reason if a step found nothing within a minute."""
import re
import subprocess
import sys
import time

import pyatspi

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


def find(node, match, depth=0):
    try:
        if match(node):
            return node
        count = node.childCount
    except Exception:
        return None
    if depth >= 40:
        return None
    for i in range(min(count, 500)):
        try:
            found = find(node.getChildAtIndex(i), match, depth + 1)
        except Exception:
            found = None
        if found is not None:
            return found
    return None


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


def main(app_name, view_role, keys, labels):
    app = wait_for(f"{app_name} on the accessibility bus", lambda: application(app_name))
    if view_role != "-":
        view = wait_for(f"{view_role} in {app_name}",
                        lambda: find(app, lambda n: n.getRoleName() == view_role and showing(n)))
        view.queryComponent().grabFocus()
        time.sleep(0.5)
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
    if len(sys.argv) < 5:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:])
