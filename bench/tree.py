#!/usr/bin/env python3
"""Measures vornexgen -r against the tree's floor (bench/treefloor.cpp) in trees of several
shapes, alternating runs, median wall time and peak memory of each.

Shapes (--shapes, comma-separated; the trees are made once in --data and kept):
  balanced[=DRAWINGS/FOLDERS]  DRAWINGS drawings (and as many other files) in FOLDERS folders,
                               chains of ten below FOLDERS/10 branches (--drawings, --folders):
                               100,000 in 10,000, and 11,001 folders with the branches and top
  few                          the same drawings in 10 folders of one level
  wide[=PROJECTSxPARTS]        a top folder of PROJECTS project folders of PARTS part folders
                               each, --per-folder drawings in each part folder (8x3000: 24,009
                               folders)
  deep[=CHAIN]                 a chain of CHAIN folders, one in the other, each with a drawing
                               and a side folder holding another (2000: 4,000 folders)

With --before (or --today), against vornexgen as it was too (another build of it); with --cold,
every run starts with the system's caches dropped, as the first walk of an archive after a boot
does. With --shim (bench/delay-shim.cpp, built), vornexgen runs preloaded with it, and again with
its threads refused ("no thread": the writer lists every folder, as a walk of one thread), and
then every shape again with --delay-us added to each openat() and getdents64(): time per folder,
and the share of the folders that the writer opened itself.

  tree.py --vornexgen V --floor F --peakrss P --data D [--shapes balanced,few] [--runs 7]
          [--before V] [--cold] [--shim libdelayshim.so [--delay-us 300] [--delay-no-thread]]
  tree.py --make SHAPE --data D     makes one shape's tree, prints its path
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile

from run import run  # bench/run.py: one timed run, with its peak memory

TARGET_TIME_RATIO = 1.10  # vornexgen -r against the floor
TARGET_MEMORY_MIB = 1.0   # peak memory in the tree of many folders, over that in the few


def touch(name, at):
    os.close(os.open(name, os.O_CREAT | os.O_WRONLY, 0o644, dir_fd=at))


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


def make_wide(root, projects, parts, per_folder):
    """A top folder of `projects` folders of `parts` folders each, `per_folder` drawings (and as
    many other files) in each of those."""
    path = os.path.join(root, f'wide-{projects}x{parts}-{per_folder}')
    marker = os.path.join(path, '.complete')
    if os.path.exists(marker):
        return path
    for project in range(projects):
        folder = os.path.join(path, f'project-{project}')
        os.makedirs(folder, exist_ok=True)
        at = os.open(folder, os.O_RDONLY | os.O_DIRECTORY)
        for part in range(parts):
            name = f'part-{part:05d}'
            if not os.path.isdir(os.path.join(folder, name)):
                os.mkdir(name, dir_fd=at)
            inside = os.open(name, os.O_RDONLY | os.O_DIRECTORY, dir_fd=at)
            for i in range(per_folder):
                touch(f'drawing-{project}-{part:05d}-{i}.asc', inside)
                touch(f'note-{project}-{part:05d}-{i}.txt', inside)
            os.close(inside)
        os.close(at)
    open(marker, 'w').close()
    return path


def make_deep(root, chain):
    """A chain of `chain` folders, each the next one's parent (one letter a name, so that the
    deepest path stays as short as it can), each with a drawing and a side folder holding
    another. Made through descriptors: the deepest paths are longer than the system takes."""
    path = os.path.join(root, f'deep-{chain}')
    marker = os.path.join(path, '.complete')
    if os.path.exists(marker):
        return path
    os.makedirs(path, exist_ok=True)
    at = os.open(path, os.O_RDONLY | os.O_DIRECTORY)
    for level in range(chain):
        touch(f'drawing-{level:05d}.asc', at)
        touch(f'note-{level:05d}.txt', at)
        for name in ('s', 'c') if level < chain - 1 else ('s',):
            try:
                os.mkdir(name, dir_fd=at)
            except FileExistsError:
                pass
        side = os.open('s', os.O_RDONLY | os.O_DIRECTORY, dir_fd=at)
        touch(f'side-{level:05d}.asc', side)
        os.close(side)
        if level < chain - 1:
            below = os.open('c', os.O_RDONLY | os.O_DIRECTORY, dir_fd=at)
            os.close(at)
            at = below
    os.close(at)
    open(marker, 'w').close()
    return path


def make(root, asked, drawings, folders, per_folder):
    """A shape's label, its tree's path and how many folders it holds (its top among them)."""
    kind, _, size = asked.partition('=')
    if kind == 'balanced':
        if size:
            drawings, folders = (int(n) for n in size.split('/'))
        branches = max(1, folders // 10)
        count = 1 + branches + min(folders, branches * 10)
        return (f'{count:,} folders, 10 levels', make_tree(root, drawings, folders, 10), count)
    if kind == 'few':
        return '10 folders, 1 level', make_tree(root, drawings, 10, 1), 21
    if kind == 'wide':
        projects, parts = (int(n) for n in (size or '8x3000').split('x'))
        count = 1 + projects + projects * parts
        return (f'wide {projects}x{parts}, {count:,} folders',
                make_wide(root, projects, parts, per_folder), count)
    if kind == 'deep':
        chain = int(size or 2000)
        return f'chain {chain}, {2 * chain:,} folders', make_deep(root, chain), 2 * chain
    sys.exit(f'no such shape: {asked} (balanced, few, wide, deep)')


def read_openings(path):
    counts = {}
    with open(path) as f:
        for line in f:
            who, count = line.split()
            counts[who] = int(count)
    return counts['writer'], counts['others']


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('--vornexgen')
    parser.add_argument('--floor')
    parser.add_argument('--peakrss')
    parser.add_argument('--data', required=True)
    parser.add_argument('--shapes', default='balanced,few')
    parser.add_argument('--drawings', type=int, default=100000)
    parser.add_argument('--runs', type=int, default=7)
    parser.add_argument('--folders', type=int, default=10000,
                        help='folders of the balanced tree, below its 1,000 branches')
    parser.add_argument('--per-folder', type=int, default=3,
                        help='drawings in each part folder of the wide tree')
    parser.add_argument('--before', '--today', help='a vornexgen built before, to compare with')
    parser.add_argument('--cold', action='store_true',
                        help='drop the page, dentry and inode caches before each run (root)')
    parser.add_argument('--shim', help='bench/delay-shim.cpp, built: "no thread" and the delay')
    parser.add_argument('--delay-us', type=int, default=300,
                        help='with --shim, added to each openat() and getdents64(); 0: none')
    parser.add_argument('--delay-no-thread', action='store_true',
                        help='under the delay, the walk without threads too (slow)')
    parser.add_argument('--make', metavar='SHAPE', help='only make this shape\'s tree')
    args = parser.parse_args()
    if args.make:
        print(make(args.data, args.make, args.drawings, args.folders, args.per_folder)[1])
        return
    if not (args.vornexgen and args.floor and args.peakrss):
        parser.error('--vornexgen, --floor and --peakrss are needed')
    vornexgen, floor, peakrss = (os.path.abspath(p) for p in (args.vornexgen, args.floor,
                                                                args.peakrss))
    shim = os.path.abspath(args.shim) if args.shim else None
    plain = dict(os.environ)
    preloaded = dict(os.environ, LD_PRELOAD=shim) if shim else plain
    alone = dict(preloaded, VORNEX_BENCH_THREADS='0')
    shapes = []
    for asked in args.shapes.split(','):
        print(f'preparing {asked} ...', file=sys.stderr, flush=True)
        shapes.append((asked,) + make(args.data, asked, args.drawings, args.folders,
                                     args.per_folder))
    results = {}
    for asked, label, path, count in shapes:
        # Each with the environment it runs in; both of vornexgen's alike, but for its threads.
        tools = {'vornexgen -r': ([vornexgen, '-r'], preloaded), 'floor': ([floor], plain)}
        if shim:
            tools['no thread'] = ([vornexgen, '-r'], alone)
        if args.before:
            tools['before'] = ([os.path.abspath(args.before), '-r'], plain)
        times = {name: [] for name in tools}
        memory = {name: 0 for name in tools}
        for index in range(args.runs):
            order = list(tools) if index % 2 == 0 else list(reversed(list(tools)))
            for name in order:
                if args.cold:
                    subprocess.run(['sync'], check=True)
                    with open('/proc/sys/vm/drop_caches', 'w') as caches:
                        caches.write('3\n')
                command, env = tools[name]
                elapsed, peak = run(peakrss, command, path, env)
                times[name].append(elapsed)
                memory[name] = max(memory[name], peak)
        with open(os.path.join(path, 'vornex.prg'), 'rb') as f:
            ours = f.read()
        subprocess.run([floor], cwd=path, check=True)
        with open(os.path.join(path, 'vornex.prg'), 'rb') as f:
            same = f.read() == ours
        results[asked] = (times, memory, same)
        medians = {name: statistics.median(times[name]) for name in tools}
        for name in tools:
            print(f'{label:<32} {name:<14} {medians[name]:8.4f} s  '
                  f'x floor {medians[name] / medians["floor"]:.3f}  '
                  f'peak {memory[name] / 1024:7.2f} MiB')
        for other in ('no thread', 'before'):
            if other in tools:
                print(f'{label:<32} vornexgen -r x {other}: time '
                      f'{medians["vornexgen -r"] / medians[other]:.3f}, peak memory '
                      f'{memory["vornexgen -r"] / memory[other]:.3f}')
        print(f'{label:<32} same bytes as the floor: {same}')

    def peak(asked, name='vornexgen -r'):
        return results[asked][1][name]

    def median(asked, name='vornexgen -r'):
        return statistics.median(results[asked][0][name])

    asked_shapes = [asked for asked, _, _, _ in shapes]
    labels = {asked: label for asked, label, _, _ in shapes}
    counts = {asked: count for asked, _, _, count in shapes}
    balanced = [asked for asked in asked_shapes if asked.startswith('balanced')]
    if balanced:
        ratio = median(balanced[0]) / median(balanced[0], 'floor')
        print(f'time in the tree of {labels[balanced[0]]}: {ratio:.3f} x the floor, a walk of '
              f'one thread (target {TARGET_TIME_RATIO}) '
              f'{"met" if ratio <= TARGET_TIME_RATIO else "MISSED"}'
              + (f'; {median(balanced[0]) / median(balanced[0], "no thread"):.3f} x no thread'
                 if shim else ''))
    if balanced and 'few' in asked_shapes:
        growth = (peak(balanced[0]) - peak('few')) / 1024
        folders = counts[balanced[0]] - counts['few']
        print(f'memory, {labels[balanced[0]]} over 10: {growth:+.2f} MiB '
              f'({growth * 1024 * 1024 / folders:.1f} bytes a folder; '
              f'target {TARGET_MEMORY_MIB}) {"met" if growth <= TARGET_MEMORY_MIB else "MISSED"}')
    for asked in asked_shapes:
        if asked.startswith('wide'):
            for other in ('no thread', 'before'):
                if other in results[asked][1]:
                    print(f'peak memory in the {labels[asked]}: {peak(asked) / 1024:.2f} MiB, '
                          f'{peak(asked) / peak(asked, other):.3f} x {other}')
    deep = sorted((int(asked.partition('=')[2] or 2000), asked) for asked in asked_shapes
                  if asked.startswith('deep'))
    if len(deep) >= 2:
        (short, low), (long, high) = deep[0], deep[-1]
        line = (f'peak memory, chain {long} / chain {short}: {peak(high) / peak(low):.3f} '
                f'({peak(high) / 1024:.2f} / {peak(low) / 1024:.2f} MiB)')
        for other in ('no thread', 'before', 'floor'):
            if other in results[high][1]:
                line += f'; {other} {peak(high, other) / peak(low, other):.3f}'
        print(line)

    if shim and args.delay_us > 0:
        delayed(args, shapes, peakrss, preloaded, alone)


def delayed(args, shapes, peakrss, preloaded, alone):
    """Every shape again, each folder's opening and each block of its listing slowed down: the
    trees in turn, a run of each at a time."""
    vornexgen = os.path.abspath(args.vornexgen)
    print(f'--- {args.delay_us} us added to each openat() and getdents64() ---')
    walks = [('vornexgen -r', preloaded)]
    if args.delay_no_thread:
        walks.append(('no thread', alone))
    with tempfile.TemporaryDirectory() as scratch:
        counts = os.path.join(scratch, 'openings')
        times = {(asked, name): [] for asked, _, _, _ in shapes for name, _ in walks}
        openings = {}
        for index in range(args.runs):
            order = shapes if index % 2 == 0 else list(reversed(shapes))
            for asked, _, path, _ in order:
                for name, env in (walks if index % 2 == 0 else list(reversed(walks))):
                    if os.path.exists(counts):
                        os.unlink(counts)
                    env = dict(env, VORNEX_BENCH_DELAY_US=str(args.delay_us),
                               VORNEX_BENCH_OPENINGS=counts)
                    elapsed, _ = run(peakrss, [vornexgen, '-r'], path, env)
                    times[asked, name].append(elapsed)
                    openings[asked, name] = read_openings(counts)
    per_folder = {}
    for asked, label, _, count in shapes:
        for name, _ in walks:
            median = statistics.median(times[asked, name])
            writer, others = openings[asked, name]
            per_folder[asked, name] = median / count
            print(f'{label:<32} {name:<14} {median:8.4f} s  {median / count * 1e6:7.1f} us a '
                  f'folder  opened by the writer {writer:,} of {writer + others:,} '
                  f'({100 * writer / max(1, writer + others):.1f} %)')
    asked_shapes = [asked for asked, _, _, _ in shapes]
    labels = {asked: label for asked, label, _, _ in shapes}
    balanced = [asked for asked in asked_shapes if asked.startswith('balanced')]
    for asked in asked_shapes:
        if asked.startswith('wide') and balanced:
            ratio = per_folder[asked, 'vornexgen -r'] / per_folder[balanced[0], 'vornexgen -r']
            print(f'time a folder, delayed, {labels[asked]} / {labels[balanced[0]]}: {ratio:.3f}')


if __name__ == '__main__':
    main()
