#!/usr/bin/python3
"""Prints what a screen reader finds of one application over AT-SPI: one line per object,
role, name and text, tab-separated, and the names of the objects that label it where some do. Then presses each named push button, as a screen reader
user would, and prints the whole application again.
Usage: readAccessibleTree.py APPLICATION-NAME [BUTTON-NAME...]"""
import sys
import time

import pyatspi


def find_application(name, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        for application in pyatspi.Registry.getDesktop(0):
            if application is not None and application.name == name:
                return application
        time.sleep(0.2)
    return None


def text_of(node):
    try:
        text = node.queryText()
    except NotImplementedError:
        return ""
    return text.getText(0, -1)


def labels_of(node):
    names = []
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            names += [relation.getTarget(i).name for i in range(relation.getNTargets())]
    return names


def walk(node, depth=0):
    if node is None or depth > 40:
        return
    line = "\t".join([node.getRoleName(), node.name or "", text_of(node)] + labels_of(node))
    print(line.replace("\n", " "))
    for child in node:
        walk(child, depth + 1)


def find_button(node, name, depth=0):
    if node is None or depth > 40:
        return None
    if node.getRoleName() == "push button" and node.name == name:
        return node
    for child in node:
        found = find_button(child, name, depth + 1)
        if found is not None:
            return found
    return None


def main():
    application = find_application(sys.argv[1], 15)
    if application is None:
        print("readAccessibleTree: no application named %s" % sys.argv[1], file=sys.stderr)
        return 1
    walk(application)
    for name in sys.argv[2:]:
        button = find_button(application, name)
        if button is None:
            print("readAccessibleTree: no button named %s" % name, file=sys.stderr)
            return 1
        action = button.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        # A pull-down button opens its menu; any other button is pressed.
        action.doAction(names.index("showMenu") if "showMenu" in names else 0)
        time.sleep(1)
    if len(sys.argv) > 2:
        walk(application)
    return 0


if __name__ == "__main__":
    sys.exit(main())
