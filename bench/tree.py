#!/usr/bin/env python3
"""Measures vornexgen -r against the tree's floor (bench/treefloor.cpp): the same drawings in a
tree of many folders and in a few, alternating runs, median wall time and peak memory. With
--before, against vornexgen as it was too (another build of it); with --cold, every run starts
with the system's caches dropped, as the first walk of an archive after a boot does."""

import argparse
import os
import statistics
import subprocess
import sys

from run import run  # bench/run.py: one timed run, with its peak memory

TARGET_TIME_RATIO = 1.10  # vornexgen -r against the floor
TARGET_MEMORY_MIB = 1.0   # peak memory in the tree of many folders, over that in the few


def make_tree(root, drawings, folders, depth):
    """`drawings` drawings (and as many other files) spread over `folders` folders, nested
    `depth` levels deep: each folder holds its share, and a chain of subfolders per branch."""
    path = os.path.join(root, f'tree-{drawings}-{folders}-{depth}')
    marker = os.path.join(path, '.complete')
    if os.path.exists(marker):
        return path
    branches = max(1, folders // depth)
    made = []
    for branch in range(branches):
        at = os.path.join(path, f'branch-{branch:05d}')
        for level in range(min(depth, folders - len(made))):
            at = os.path.join(at, f'level-{level:02d}')
            made.append(at)
    for folder in made:
        os.makedirs(folder, exist_ok=True)
    for i in range(drawings):
        folder = made[i % len(made)]
        for name in (f'drawing-{i:07d}.asc', f'note-{i:07d}.txt'):
            os.close(os.open(os.path.join(folder, name), os.O_CREAT | os.O_WRONLY, 0o644))
    open(marker, 'w').close()
    return path


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument('--vornexgen', required=True)
    parser.add_argument('--floor', required=True)
    parser.add_argument('--peakrss', required=True)
    parser.add_argument('--data', required=True)
    parser.add_argument('--drawings', type=int, default=100000)
    parser.add_argument('--runs', type=int, default=7)
    parser.add_argument('--folders', type=int, default=10000,
                        help='folders of the many-folder tree (10 levels deep)')
    parser.add_argument('--before', help='a vornexgen built before, to compare with')
    parser.add_argument('--cold', action='store_true',
                        help='drop the page, dentry and inode caches before each run (root)')
    args = parser.parse_args()
    vornexgen, floor, peakrss = (os.path.abspath(p) for p in (args.vornexgen, args.floor,
                                                                args.peakrss))
    shapes = [(f'{args.folders:,} folders, 10 levels', args.folders, 10),
              ('10 folders, 1 level', 10, 1)]
    results = {}
    for label, folders, depth in shapes:
        print(f'preparing {args.drawings} drawings in {label} ...', file=sys.stderr, flush=True)
        path = make_tree(args.data, args.drawings, folders, depth)
        tools = {'vornexgen -r': [vornexgen, '-r'], 'floor': [floor]}
        if args.before:
            tools['before'] = [os.path.abspath(args.before), '-r']
        times = {name: [] for name in tools}
        memory = {name: 0 for name in tools}
        for index in range(args.runs):
            order = list(tools) if index % 2 == 0 else list(reversed(list(tools)))
            for name in order:
                if args.cold:
                    subprocess.run(['sync'], check=True)
                    with open('/proc/sys/vm/drop_caches', 'w') as caches:
                        caches.write('3\n')
                elapsed, peak = run(peakrss, tools[name], path)
                times[name].append(elapsed)
                memory[name] = max(memory[name], peak)
        with open(os.path.join(path, 'vornex.prg'), 'rb') as f:
            ours = f.read()
        subprocess.run([floor], cwd=path, check=True)
        with open(os.path.join(path, 'vornex.prg'), 'rb') as f:
            same = f.read() == ours
        results[label] = (times, memory, same)
        for name in tools:
            median = statistics.median(times[name])
            print(f'{label:<28} {name:<14} {median:8.4f} s  '
                  f'x floor {median / statistics.median(times["floor"]):.3f}  '
                  f'peak {memory[name] / 1024:6.2f} MiB')
        if args.before:
            ratio = statistics.median(times['vornexgen -r']) / statistics.median(times['before'])
            print(f'{label:<28} vornexgen -r x before {ratio:.3f}')
        print(f'{label:<28} same bytes as the floor: {same}')
    many, few = (results[label] for label, _, _ in shapes)
    ratio = statistics.median(many[0]['vornexgen -r']) / statistics.median(many[0]['floor'])
    growth = (many[1]['vornexgen -r'] - few[1]['vornexgen -r']) / 1024
    print(f'time in the tree: {ratio:.3f} x floor (target {TARGET_TIME_RATIO}) '
          f'{"met" if ratio <= TARGET_TIME_RATIO else "MISSED"}')
    print(f'memory, {args.folders:,} folders over 10: {growth:+.2f} MiB '
          f'({growth * 1024 * 1024 / args.folders:.1f} bytes a folder; target {TARGET_MEMORY_MIB}) '
          f'{"met" if growth <= TARGET_MEMORY_MIB else "MISSED"}')


if __name__ == '__main__':
    main()
