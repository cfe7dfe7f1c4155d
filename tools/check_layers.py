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

  check_layers.py [--root DIR] [--list]
    --root  the source tree (default: the tree this script lies in)
    --list  print every arrow with its count, not only the upward ones
Exit status 0 when every arrow runs downwards, 1 otherwise (each arrow that
does not is printed with the files that draw it).
"""

import argparse
import collections
import os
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
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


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
    """{(from_layer, to_layer, from_tests): [(file, included), ...]} for
    every include that crosses from one layer into another."""
    found = collections.defaultdict(list)
    for path in source_files(root):
        source = layer_of(path)
        if source is None:
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            for line in f:
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = layer_of(match.group(1))
                if target is None or target == source:
                    continue
                found[(source, target, path.startswith("tests/"))].append((path, match.group(1)))
    return found


def main(argv):
    parser = argparse.ArgumentParser(description="Fails on include arrows the layer order does not allow.")
    here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser.add_argument("--root", default=here)
    parser.add_argument("--list", action="store_true")
    args = parser.parse_args(argv)

    upward = 0
    for (source, target, tests), places in sorted(arrows(args.root).items()):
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
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
