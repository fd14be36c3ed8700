"""Prints what a screen reader reads of vornex's dialog through at-spi: a line for the dialog and
one for each of its controls, "ROLE<TAB>NAME", names with their line breaks as \\n, and for a
text area a line "text contents<TAB>TEXT" after it. Waits up to
ten seconds for the dialog to appear on the accessibility bus."""
import sys
import time

import pyatspi


def find_dialog(title):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is None:
            continue
        for window in app:
            if window is not None and window.name == title:
                return window
    return None


def main(title):
    window = None
    for _ in range(100):
        window = find_dialog(title)
        if window is not None:
            break
        time.sleep(0.1)
    if window is None:
        print("no dialog named %s on the accessibility bus" % title, file=sys.stderr)
        return 1
    print("%s\t%s" % (window.getRoleName(), window.name))

    def walk(node):
        for child in node:
            if child is None:
                continue
            name = child.name.replace("\n", "\\n")
            print("%s\t%s" % (child.getRoleName(), name))
            if child.getRoleName() == "text":
                # What a reader reads of a text area: its whole text.
                text = child.queryText()
                print("text contents\t%s" % text.getText(0, text.characterCount).replace("\n", "\\n"))
            walk(child)
    walk(window)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
