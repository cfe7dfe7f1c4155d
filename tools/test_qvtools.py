#!/usr/bin/env python3
"""Checks the package builder and the ZXML packer against layouts written
out by hand."""
import os
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def run(*args):
    subprocess.run([sys.executable] + list(args), check=True, stdout=subprocess.DEVNULL)


class PackageBuilderTest(unittest.TestCase):
    def test_layout(self):
        with tempfile.TemporaryDirectory() as tmp:
            src = os.path.join(tmp, "src")
            os.makedirs(os.path.join(src, "UI"))
            with open(os.path.join(src, "UI", "Main.lua"), "wb") as f:
                f.write(b"abc")
            with open(os.path.join(src, "b.txt"), "wb") as f:
                f.write(b"")
            out = os.path.join(tmp, "out.qvp")
            run(os.path.join(HERE, "qvpack.py"), src, out)
            with open(out, "rb") as f:
                data = f.read()
        # 8 bytes of header; "b.txt" takes 1 + 5 + 8 = 14, "ui/main.lua" 1 + 11 + 8 = 20:
        # the data starts at 42.
        expected = (b"QVPK" + b"\x02\x00\x00\x00"
                    + b"\x05b.txt" + b"\x2a\x00\x00\x00" + b"\x00\x00\x00\x00"
                    + b"\x0bui/main.lua" + b"\x2a\x00\x00\x00" + b"\x03\x00\x00\x00"
                    + b"abc")
        self.assertEqual(data, expected)

    def test_clashing_names_are_refused(self):
        with tempfile.TemporaryDirectory() as tmp:
            src = os.path.join(tmp, "src")
            os.makedirs(src)
            for name in ("a.txt", "A.TXT"):
                with open(os.path.join(src, name), "wb") as f:
                    f.write(b"x")
            if len(os.listdir(src)) < 2:
                self.skipTest("file system ignores case")
            with self.assertRaises(subprocess.CalledProcessError):
                subprocess.run([sys.executable, os.path.join(HERE, "qvpack.py"), src,
                                os.path.join(tmp, "o.qvp")], check=True,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


    def test_listed_files_match_the_folder_form(self):
        with tempfile.TemporaryDirectory() as tmp:
            src = os.path.join(tmp, "src")
            os.makedirs(os.path.join(src, "UI"))
            with open(os.path.join(src, "UI", "Main.lua"), "wb") as f:
                f.write(b"abc")
            elsewhere = os.path.join(tmp, "b.txt")
            with open(elsewhere, "wb") as f:
                f.write(b"")
            folder_form = os.path.join(tmp, "folder.qvp")
            with open(os.path.join(src, "b.txt"), "wb") as f:
                f.write(b"")
            run(os.path.join(HERE, "qvpack.py"), src, folder_form)
            listed_form = os.path.join(tmp, "listed.qvp")
            # Given out of order and with a capital: sorted and lower-cased.
            run(os.path.join(HERE, "qvpack.py"), "-o", listed_form,
                "UI/Main.lua=" + os.path.join(src, "UI", "Main.lua"), "b.txt=" + elsewhere)
            with open(folder_form, "rb") as f:
                expected = f.read()
            with open(listed_form, "rb") as f:
                self.assertEqual(f.read(), expected)

    def test_listed_clashes_and_bad_pairs_are_refused(self):
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "a.txt")
            with open(path, "wb") as f:
                f.write(b"x")
            for pairs in (["a.txt=" + path, "A.TXT=" + path], ["a.txt"], ["a.txt="]):
                with self.assertRaises(subprocess.CalledProcessError):
                    subprocess.run([sys.executable, os.path.join(HERE, "qvpack.py"), "-o",
                                    os.path.join(tmp, "o.qvp")] + pairs, check=True,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


class ZxmlPackerTest(unittest.TestCase):
    def test_header_and_round_trip(self):
        text = b"<settings><game>velmora</game></settings>\n" * 10
        with tempfile.TemporaryDirectory() as tmp:
            src = os.path.join(tmp, "in.xml")
            out = os.path.join(tmp, "out.xml")
            back = os.path.join(tmp, "back.xml")
            with open(src, "wb") as f:
                f.write(text)
            run(os.path.join(HERE, "zxml.py"), src, out)
            run(os.path.join(HERE, "zxml.py"), "-d", out, back)
            with open(out, "rb") as f:
                block = f.read()
            with open(back, "rb") as f:
                self.assertEqual(f.read(), text)
        self.assertEqual(block[:4], b"ZXML")
        packed, unpacked = struct.unpack("<II", block[4:12])
        self.assertEqual(packed, len(block) - 12)
        self.assertEqual(unpacked, len(text))
        self.assertEqual(zlib.decompress(block[12:]), text)


if __name__ == "__main__":
    unittest.main()
