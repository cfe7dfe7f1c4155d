#!/usr/bin/env python3
"""Differential test of the script engine against a peer interpreter.

Runs script programs on the engine's standalone runner (bench/lua_bench,
which runs script files and prints what print writes) and on the peer
interpreter (Debian's lua5.1), and compares what they print.

    luadiff.py --runner RUNNER --peer PEER --seeds FIRST:COUNT [options]
        the generated programs of seeds FIRST .. FIRST+COUNT-1
    luadiff.py --runner RUNNER --peer PEER --fresh COUNT [options]
        COUNT programs from newly drawn random seeds, each seed printed
    luadiff.py --runner RUNNER --peer PEER --scripts DIR
        every *.lua file of DIR (the regression scripts)

Options:
    --emulator E the runner is a program of another system, started by E
                 (the Windows build's runner under Wine)
    --jobs N     programs run at once (default 4)
    --keep DIR   write each diverging program, reduced to the sections that
                 still diverge, with both outputs, into DIR
    --show SEED  print the program of SEED and exit

Exit status: 0 when every program printed the same on both and both ended
normally, 1 when any diverged, 2 on a usage error or a missing interpreter.
"""
import argparse
import concurrent.futures
import os
import random
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import luagen  # noqa: E402

TIMEOUT_SECONDS = 60


# Runs of a program that failed without writing a byte are started again
# this many times. The runner reports every file it ran on its error output,
# so a failure with no output at all is a program that never reached its
# first file: under Wine, now and then, a process that did not start. A
# runner that really fails so fails every time and still diverges.
SILENT_FAILURE_RETRIES = 2


def run(interpreter, path):
    """(exit status, standard output) of one interpreter (a command list) on
    one file. The file is named relative to its folder, the working folder,
    so both see the same chunk name and a Windows runner needs no host path."""
    for attempt in range(SILENT_FAILURE_RETRIES + 1):
        try:
            done = subprocess.run(interpreter + [os.path.basename(path)], stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, timeout=TIMEOUT_SECONDS, cwd=os.path.dirname(path))
        except subprocess.TimeoutExpired:
            return 'timeout', b''
        if done.returncode == 0 or done.stdout or done.stderr or attempt == SILENT_FAILURE_RETRIES:
            break
        sys.stderr.write('luadiff: %s ended with status %d and wrote nothing on %s: started again\n'
                         % (os.path.basename(interpreter[-1]), done.returncode, os.path.basename(path)))
    status = done.returncode
    if status != 0:
        return status, done.stdout + b'\n[stderr] ' + done.stderr
    return status, done.stdout


def compare(runner, peer, path):
    """None when both agree, else a short description of the difference."""
    engine = run(runner, path)
    other = run(peer, path)
    if engine == other and engine[0] == 0:
        return None
    if engine[0] != 0 or other[0] != 0:
        return 'exit status: engine %s, peer %s\n--- engine\n%s\n--- peer\n%s' % (
            engine[0], other[0], engine[1].decode('latin-1')[-2000:], other[1].decode('latin-1')[-2000:])
    a = engine[1].decode('latin-1').split('\n')
    b = other[1].decode('latin-1').split('\n')
    for i in range(max(len(a), len(b))):
        x = a[i] if i < len(a) else '<end>'
        y = b[i] if i < len(b) else '<end>'
        if x != y:
            return 'line %d\n  engine: %s\n  peer:   %s' % (i + 1, x, y)
    return 'outputs differ'


def write(folder, name, text):
    path = os.path.join(folder, name)
    with open(path, 'w', encoding='latin-1', newline='\n') as f:
        f.write(text)
    return path


def reduce_sections(runner, peer, folder, secs):
    """The smallest run of sections found that still diverges: one section
    alone when one does, else the whole list with sections dropped one at a
    time while the difference stays."""
    for sec in secs:
        path = write(folder, 'reduce.lua', luagen.render([sec]))
        if compare(runner, peer, path):
            return [sec]
    kept = list(secs)
    i = 0
    while i < len(kept) and len(kept) > 1:
        trial = kept[:i] + kept[i + 1:]
        path = write(folder, 'reduce.lua', luagen.render(trial))
        if compare(runner, peer, path):
            kept = trial
        else:
            i += 1
    return kept


def check_seed(runner, peer, folder, seed, keep):
    secs = luagen.sections(seed)
    path = write(folder, 'seed%d.lua' % seed, luagen.render(secs))
    difference = compare(runner, peer, path)
    if difference and keep:
        work = tempfile.mkdtemp(prefix='reduce', dir=folder)
        small = reduce_sections(runner, peer, work, secs)
        text = luagen.render(small)
        small_path = write(keep, 'seed%d.lua' % seed, text)
        difference = compare(runner, peer, small_path) or difference
        write(keep, 'seed%d.txt' % seed, difference + '\n')
    os.remove(path)
    return seed, difference


def check_file(runner, peer, path):
    return path, compare(runner, peer, os.path.abspath(path))


def main():
    parser = argparse.ArgumentParser(description='Differential test of the script engine')
    parser.add_argument('--runner')
    parser.add_argument('--peer')
    parser.add_argument('--emulator')
    parser.add_argument('--seeds', help='FIRST:COUNT')
    parser.add_argument('--fresh', type=int, help="COUNT programs from newly drawn random seeds")
    parser.add_argument('--scripts', help='folder of regression scripts')
    parser.add_argument('--jobs', type=int, default=4)
    parser.add_argument('--keep')
    parser.add_argument('--show', type=int)
    args = parser.parse_args()

    if args.show is not None:
        sys.stdout.write(luagen.program(args.show))
        return 0
    for tool, name in ((args.runner, 'runner'), (args.peer, 'peer'), (args.emulator, 'emulator')):
        if name == 'emulator' and tool is None:
            continue
        if not tool or not os.access(tool, os.X_OK):
            sys.stderr.write('luadiff: the %s %r is not an executable (the peer lua5.1 comes with '
                             'scripts/setup.sh)\n' % (name, tool))
            return 2
    # the programs run in their own folder
    args.runner = ([os.path.abspath(args.emulator)] if args.emulator else []) + [os.path.abspath(args.runner)]
    args.peer = [os.path.abspath(args.peer)]
    if args.keep:
        os.makedirs(args.keep, exist_ok=True)

    started = time.time()
    failures = []
    with tempfile.TemporaryDirectory(prefix='luadiff') as folder, \
            concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        if args.scripts:
            files = sorted(os.path.join(args.scripts, n) for n in os.listdir(args.scripts) if n.endswith('.lua'))
            jobs = [pool.submit(check_file, args.runner, args.peer, f) for f in files]
            what = '%d scripts of %s' % (len(files), args.scripts)
        else:
            if args.fresh:
                first = random.SystemRandom().randrange(10 ** 6, 10 ** 12)
                count = args.fresh
                print('seeds %d:%d' % (first, count))
                sys.stdout.flush()
            elif args.seeds:
                first, count = (int(x) for x in args.seeds.split(':'))
            else:
                parser.error('give --seeds, --fresh or --scripts')
            jobs = [pool.submit(check_seed, args.runner, args.peer, folder, s, args.keep)
                    for s in range(first, first + count)]
            what = '%d programs (seeds %d:%d)' % (count, first, count)
        for job in concurrent.futures.as_completed(jobs):
            name, difference = job.result()
            if difference:
                failures.append((name, difference))
                print('DIVERGED %s: %s' % (name, difference))
                sys.stdout.flush()
    print('%s: %d diverged, %.1f s' % (what, len(failures), time.time() - started))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
