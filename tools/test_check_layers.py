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


if __name__ == "__main__":
    unittest.main()
