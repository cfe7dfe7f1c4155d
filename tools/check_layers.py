#!/usr/bin/env python3
"""Lists the include arrows between the layers of the source tree and fails
on any arrow the layer order does not allow.

The layers, lowest first, each with the layers it stands on (it may include
their headers and, through them, those they stand on; nothing else):

  platform            the COM layer and the DirectX utility substitute
  framework/core      entry seams, value types, settings, file layer
  framework/script    the engine and its host side          on core
  framework/audio     sound manager, sounds, streams        on core
  framework/graphics  display, renderer, textures, text     on script, platform
  framework/windows   window tree and manager, widgets      on graphics, audio
                      (buttons play sounds)
  web                 HTTP, high scores, the host bridge    on core
  framework/app       the application object, the entry,    on windows, web
                      and the adapters that bind each
                      subsystem's seam to it
  game                the game program                      on app
  control             the browser control                   on web, platform
  tools               build-time tools                      on script

So core < script < graphics < windows (audio beside script) < app < game,
and web stands on core alone: what it needs from the display or the
application object it asks through a seam of its own, which the application
layer binds.

The tests mirror the sources: tests/<layer>/... stands where its layer
stands and may include product and test files of that layer and of what it
stands on; test folders outside the mirror (tests/support, tests/fuzz) may
include anything. One addition for tests: the browser control's page tests
run the game program inside the control and read its screens, so the
control's tests also stand on the game's.

Product code (everything outside tests/) never includes a file under
tests/, whatever layer that file mirrors: test code is not built into the
program.

Every include counts, in the forms a compiler reads: "quoted" ones, looked up
beside the including file first (so "../x.h" and "x.h" beside it are its
neighbours) and then from the top of the tree (the build's include folder),
and <angle-bracket> ones, looked up from the top of the tree.

  check_layers.py [--root DIR] [--list]
    --root  the source tree (default: the tree this script lies in)
    --list  print every arrow with its count, not only the upward ones
Exit status 0 when every arrow runs downwards and no product file includes
test code, 1 otherwise (each arrow that does not is printed with the files
that draw it).
"""

import argparse
import collections
import os
import posixpath
import re
import sys

# Each layer and the layers it stands on directly.
STANDS_ON = {
    "platform": [],
    "framework/core": [],
    "framework/script": ["framework/core"],
    "framework/audio": ["framework/core"],
    "framework/graphics": ["framework/script", "platform"],
    "framework/windows": ["framework/graphics", "framework/audio"],
    "web": ["framework/core"],
    "framework/app": ["framework/windows", "web"],
    "game": ["framework/app"],
    "control": ["web", "platform"],
    "tools": ["framework/script"],
}


# What a layer's tests stand on besides what the layer itself does.
TESTS_ALSO_STAND_ON = {
    "control": ["game"],
}


def below(layer, tests=False):
    """Every layer that layer (or its tests) may include: what it stands on,
    transitively."""
    seen = set()
    stack = list(STANDS_ON[layer])
    if tests:
        stack.extend(TESTS_ALSO_STAND_ON.get(layer, []))
    while stack:
        name = stack.pop()
        if name not in seen:
            seen.add(name)
            stack.extend(STANDS_ON[name])
    return seen


SOURCE_ENDINGS = (".h", ".hpp", ".c", ".cpp", ".cc", ".inl", ".inc")
INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)')


def included_path(root, path, line):
    """The repository path that an include line of the file at path names,
    or None for a line that includes nothing, or a file outside the tree."""
    match = INCLUDE.match(line)
    if not match:
        return None
    quoted, angled = match.groups()
    name = (quoted or angled).replace("\\", "/")
    beside = posixpath.normpath(posixpath.join(posixpath.dirname(path), name))
    from_top = posixpath.normpath(name)
    # Where the compiler finds it: beside the including file (quoted only),
    # then from the top of the tree.
    if quoted and os.path.isfile(os.path.join(root, beside)):
        found = beside
    elif os.path.isfile(os.path.join(root, from_top)):
        found = from_top
    # A file the tree does not hold (a generated or a system header, say): a
    # quoted "./" or "../" path can only mean the file's neighbour; any other
    # name is looked for from the top (a system header belongs to no layer).
    elif quoted and (name.startswith("./") or name.startswith("../")):
        found = beside
    else:
        found = from_top
    if found == ".." or found.startswith("../") or posixpath.isabs(found):
        return None
    return found


def layer_of(path):
    """The layer of a repository path, or None for a path that belongs to no
    layer. tests/<layer>/... takes its layer's place."""
    if path.startswith("tests/"):
        path = path[len("tests/"):]
    best = None
    for name in STANDS_ON:
        if path == name or path.startswith(name + "/"):
            if best is None or len(name) > len(best):
                best = name
    return best


def source_files(root):
    for top in ["framework", "web", "game", "control", "platform", "tools", "tests"]:
        base = os.path.join(root, top)
        for folder, dirs, files in os.walk(base):
            dirs.sort()
            for name in sorted(files):
                if name.endswith(SOURCE_ENDINGS):
                    full = os.path.join(folder, name)
                    yield os.path.relpath(full, root).replace(os.sep, "/")


def arrows(root):
    """({(from_layer, to_layer, from_tests): [(file, included), ...]} for
    every include that crosses from one layer into another,
    [(file, included), ...] for every include of test code from product
    code)."""
    found = collections.defaultdict(list)
    test_code = []
    for path in source_files(root):
        source = layer_of(path)
        from_tests = path.startswith("tests/")
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            for line in f:
                included = included_path(root, path, line)
                if included is None:
                    continue
                if not from_tests and included.startswith("tests/"):
                    test_code.append((path, included))
                target = layer_of(included)
                if source is None or target is None or target == source:
                    continue
                found[(source, target, from_tests)].append((path, included))
    return found, test_code


def main(argv):
    parser = argparse.ArgumentParser(description="Fails on include arrows the layer order does not allow.")
    here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser.add_argument("--root", default=here)
    parser.add_argument("--list", action="store_true")
    args = parser.parse_args(argv)

    found, test_code = arrows(args.root)
    upward = 0
    for (source, target, tests), places in sorted(found.items()):
        up = target not in below(source, tests)
        if args.list or up:
            print("%s%s%s -> %s (%d)" % ("UPWARD " if up else "", "tests/" if tests else "",
                                         source, target, len(places)))
        if up:
            upward += 1
            for path, included in places:
                print("    %s includes %s" % (path, included))
    if upward:
        print("%d upward arrow(s): move the code up, or give the lower layer a seam that the "
              "higher one binds" % upward)
    if test_code:
        print("PRODUCT CODE INCLUDES TEST CODE (%d)" % len(test_code))
        for path, included in test_code:
            print("    %s includes %s" % (path, included))
        print("move what the product needs out of tests/")
    return 1 if upward or test_code else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
