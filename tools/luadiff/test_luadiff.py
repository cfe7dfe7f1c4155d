#!/usr/bin/env python3
"""luadiff.py's rule for a runner that fails without writing anything: it is
started again, and one that keeps failing so still counts as a divergence.
The runner is a small shell script standing in for the engine's runner: it
fails silently as many times as a counter file says, then runs the peer."""
import os
import stat
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
LUADIFF = os.path.join(HERE, 'luadiff.py')
PEER = '/usr/bin/lua5.1'

RUNNER = '''#!/bin/sh
# Fails silently while the counter file holds a number above 0.
left=$(cat "{counter}")
if [ "$left" -gt 0 ]; then
  echo $((left - 1)) > "{counter}"
  exit 1
fi
echo "$1: ran" >&2
exec {peer} "$@"
'''


@unittest.skipUnless(os.access(PEER, os.X_OK), 'the peer interpreter lua5.1 is not installed')
class SilentFailures(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.counter = os.path.join(self.folder.name, 'counter')
        self.runner = os.path.join(self.folder.name, 'runner.sh')
        with open(self.runner, 'w') as f:
            f.write(RUNNER.format(counter=self.counter, peer=PEER))
        os.chmod(self.runner, os.stat(self.runner).st_mode | stat.S_IXUSR)
        self.scripts = os.path.join(self.folder.name, 'scripts')
        os.mkdir(self.scripts)
        with open(os.path.join(self.scripts, 'one.lua'), 'w') as f:
            f.write('print(1 + 2, "three")\n')

    def tearDown(self):
        self.folder.cleanup()

    def diff(self, silent_failures):
        with open(self.counter, 'w') as f:
            f.write('%d\n' % silent_failures)
        return subprocess.run([sys.executable, LUADIFF, '--runner', self.runner, '--peer', PEER,
                               '--scripts', self.scripts, '--jobs', '1'],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)

    def test_a_run_that_did_not_start_is_started_again(self):
        for failures in (1, 2):
            done = self.diff(failures)
            self.assertEqual(0, done.returncode, done.stdout + done.stderr)
            self.assertEqual(failures, done.stderr.count('wrote nothing'), done.stderr)

    def test_a_runner_that_always_fails_silently_still_diverges(self):
        done = self.diff(1000)
        self.assertEqual(1, done.returncode, done.stdout + done.stderr)
        self.assertIn('exit status: engine 1', done.stdout + done.stderr)


if __name__ == '__main__':
    unittest.main()
