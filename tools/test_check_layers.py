#!/usr/bin/env python3
"""The layer check on small made-up trees: it passes arrows the order allows
and fails, naming the file, on each one it does not."""

import contextlib
import io
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layers  # noqa: E402


def run(files):
    """Writes files ({path: text}) into a scratch tree and runs the check
    over it: (exit status, output)."""
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as f:
                f.write(text)
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            status = check_layers.main(["--root", root])
        return status, out.getvalue()


def including(header):
    return '#include "%s"\n' % header


class CheckLayersTest(unittest.TestCase):
    def test_arrows_down_the_order_pass(self):
        status, out = run({
            "framework/windows/win32/TButton.cpp": including("framework/graphics/TTexture.h") +
            including("framework/audio/TSound.h") + including("framework/core/str.h"),
            "framework/app/win32/hosts/TAppWindowHost.cpp": including("framework/windows/TWindow.h") +
            including("web/HostBridge.h"),
            "game/program/GameMain.cpp": including("framework/app/win32/FrameworkMain.h"),
            "control/win32/Control.cpp": including("web/ScriptPieces.h") +
            including("platform/com/ComLayer.h"),
            # Inside one layer, and headers of no layer, are no arrows.
            "web/HostBridge.cpp": including("web/HostBridge.h") + including("lua.h"),
        })
        self.assertEqual(0, status, out)
        self.assertEqual("", out)

    def test_each_arrow_up_or_across_fails_and_names_its_file(self):
        cases = [
            ("framework/windows/win32/TAppMovieHost.cpp", "framework/app/win32/TWin32App.h"),
            ("framework/graphics/win32/TAppDisplayHost.cpp", "framework/windows/TWindowManager.h"),
            # web stands on core alone: no display, no application object.
            ("web/win32/TWin32HostBridgeSystem.cpp", "framework/graphics/TPlatform.h"),
            ("framework/core/TFramework.cpp", "framework/script/TScript.h"),
            # Peers: audio and script know nothing of each other.
            ("framework/audio/TSound.cpp", "framework/script/TScript.h"),
            ("control/Control.cpp", "game/program/GameMain.h"),
        ]
        for path, header in cases:
            with self.subTest(path=path, header=header):
                status, out = run({path: including(header)})
                self.assertEqual(1, status, out)
                self.assertIn("UPWARD", out)
                self.assertIn("%s includes %s" % (path, header), out)

    def test_tests_stand_where_their_layer_stands(self):
        status, out = run({"tests/framework/windows/TWindowTest.cpp":
                           including("framework/app/win32/TWin32App.h")})
        self.assertEqual(1, status, out)
        self.assertIn("tests/framework/windows -> framework/app", out)
        # The control's page tests run the game inside the control.
        status, out = run({"tests/control/win32/PageHost.cpp":
                           including("tests/game/process/MainMenuPicture.h")})
        self.assertEqual(0, status, out)
        # ... the control itself may not.
        status, out = run({"control/win32/PageHost.cpp":
                           including("tests/game/process/MainMenuPicture.h")})
        self.assertEqual(1, status, out)
        # Test folders outside the mirror may include anything.
        status, out = run({"tests/support/PeakMemory.cpp": including("game/program/GameMain.h")})
        self.assertEqual(0, status, out)

    def test_every_include_form_counts(self):
        # (including file, include line, arrow or None for none)
        cases = [
            ("framework/windows/win32/TAppMovieHost.cpp", "#include <framework/app/win32/TWin32App.h>",
             "framework/windows -> framework/app"),
            ("control/Control.cpp", "#  include  <game/program/GameMain.h>", "control -> game"),
            # Quoted, relative to the including file: its neighbours.
            ("framework/windows/win32/TAppMovieHost.cpp", '#include "../../app/win32/TWin32App.h"',
             "framework/windows -> framework/app"),
            ("framework/core/TFramework.cpp", '#include "./../script/TScript.h"',
             "framework/core -> framework/script"),
            ("framework/audio/win32/TSound.cpp", '#include "..\\..\\script\\TScript.h"',
             "framework/audio -> framework/script"),
            # Within one layer, out of the tree, a system header: no arrow.
            ("framework/windows/win32/TButton.cpp", '#include "../TWindow.h"', None),
            ("web/HostBridge.cpp", '#include "../../../elsewhere/framework/app/App.h"', None),
            ("web/HostBridge.cpp", "#include <windows.h>", None),
        ]
        for path, line, arrow in cases:
            with self.subTest(path=path, line=line):
                status, out = run({path: line + "\n"})
                if arrow is None:
                    self.assertEqual((0, ""), (status, out))
                else:
                    self.assertEqual(1, status, out)
                    self.assertIn("UPWARD %s" % arrow, out)
                    self.assertIn("%s includes %s/" % (path, arrow.split(" -> ")[1]), out)

    def test_product_code_never_includes_test_code(self):
        # Each one would run downwards (or belongs to no layer): only the
        # rule on tests/ fails them.
        cases = [
            ("game/program/GameMain.cpp", '#include "tests/framework/core/Helper.h"',
             "tests/framework/core/Helper.h"),
            ("framework/core/TFramework.cpp", "#include <tests/support/PeakMemory.h>",
             "tests/support/PeakMemory.h"),
            ("control/win32/PageHost.cpp", '#include "../../tests/control/win32/support/FakePage.h"',
             "tests/control/win32/support/FakePage.h"),
            ("tools/luachunk/main.cpp", '#include "tests/framework/script/ScriptTestSupport.h"',
             "tests/framework/script/ScriptTestSupport.h"),
        ]
        for path, line, included in cases:
            with self.subTest(path=path, line=line):
                status, out = run({path: line + "\n"})
                self.assertEqual(1, status, out)
                self.assertIn("PRODUCT CODE INCLUDES TEST CODE", out)
                self.assertIn("%s includes %s" % (path, included), out)
        # Test code may include test code.
        status, out = run({"tests/framework/core/FileTest.cpp": including("tests/support/PeakMemory.h"),
                           "tests/game/program/GameTest.cpp": including("../../support/PeakMemory.h")})
        self.assertEqual((0, ""), (status, out))


if __name__ == "__main__":
    unittest.main()
