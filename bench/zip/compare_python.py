#!/usr/bin/env python3
"""Sets bench_zip's figures beside Python's zipfile on the same entries, in one run.

Usage: compare_python.py [path/to/bench_zip]   (default: build/bench/zip/bench_zip)

bench_zip writes its entries (a package of about 10 MB) into a temporary folder;
Python's zipfile then writes them as an archive (stored and deflated at level 6,
the level bench_zip uses) and reads every entry back, timed the same way:
the mean of repeated runs, wall-clock time.
"""
import json
import os
import subprocess
import sys
import tempfile
import time
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def python_figures(entries_dir, work_dir, minimum_seconds=1.0, minimum_runs=3):
    names = sorted(os.listdir(entries_dir))
    entries = {}
    for name in names:
        with open(os.path.join(entries_dir, name), 'rb') as handle:
            entries[name] = handle.read()
    total = sum(len(data) for data in entries.values())

    def timed(action):
        runs, start = 0, time.perf_counter()
        while runs < minimum_runs or time.perf_counter() - start < minimum_seconds:
            action()
            runs += 1
        return (time.perf_counter() - start) / runs * 1000.0

    figures = {}
    for label, method in (('stored', zipfile.ZIP_STORED), ('deflated', zipfile.ZIP_DEFLATED)):
        path = os.path.join(work_dir, 'python-%s.zip' % label)

        def write():
            with zipfile.ZipFile(path, 'w', method, compresslevel=6 if method == zipfile.ZIP_DEFLATED else None) as archive:
                for name in names:
                    archive.writestr(name, entries[name])

        def read():
            with zipfile.ZipFile(path) as archive:
                size = sum(len(archive.read(info)) for info in archive.infolist())
            assert size == total

        figures['write ' + label] = timed(write)
        figures['read ' + label] = timed(read)
    return figures


def bench_figures(bench):
    output = subprocess.run([bench, '--benchmark_format=json'], check=True, capture_output=True, text=True).stdout
    names = {
        'BM_ZipWrite/deflate:0/real_time': 'write stored',
        'BM_ZipWrite/deflate:1/real_time': 'write deflated',
        'BM_ZipRead/deflate:0/real_time': 'read stored',
        'BM_ZipRead/deflate:1/real_time': 'read deflated',
        'BM_BaselinePlainFileWrite/real_time': 'baseline: plain file write',
        'BM_BaselinePlainFileRead/real_time': 'baseline: plain file read',
    }
    figures = {}
    for row in json.loads(output)['benchmarks']:
        if row['name'] in names:
            scale = {'ns': 1e-6, 'us': 1e-3, 'ms': 1.0, 's': 1e3}[row['time_unit']]
            figures[names[row['name']]] = row['real_time'] * scale
    return figures


def main():
    bench = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, 'build', 'bench', 'zip', 'bench_zip')
    with tempfile.TemporaryDirectory() as work_dir:
        entries_dir = os.path.join(work_dir, 'entries')
        subprocess.run([bench, '--write-entries=' + entries_dir], check=True)
        count = len(os.listdir(entries_dir))
        total = sum(os.path.getsize(os.path.join(entries_dir, name)) for name in os.listdir(entries_dir))
        ours = bench_figures(bench)
        theirs = python_figures(entries_dir, work_dir)
    print('Package of %d entries, %.1f MB (Python %s)' % (count, total / 1e6, sys.version.split()[0]))
    print('%-28s %14s %18s %8s' % ('operation', 'orvane (ms)', 'python zipfile (ms)', 'ratio'))
    for key in ('write stored', 'write deflated', 'read stored', 'read deflated'):
        print('%-28s %14.2f %18.2f %7.2fx' % (key, ours[key], theirs[key], theirs[key] / ours[key]))
    for key in ('baseline: plain file write', 'baseline: plain file read'):
        print('%-28s %14.2f %18s' % (key, ours[key], '-'))
    print('ratio = python time / orvane time (above 1: orvane is faster)')


if __name__ == '__main__':
    main()
