#!/usr/bin/env python3
"""Measures vornexgen against the floor (bench/floor.cpp) and a shell loop, side by side.

For each size it makes a directory of that many matching drawings and as many other files on the
real file system (kept between runs), runs the three tools in turn several times, and reports
the median wall time, the peak resident memory and the ratios to the floor. The results also go
to a CSV file for plotting."""

import argparse
import csv
import os
import statistics
import subprocess
import sys
import time

TARGET_TIME_RATIO = 1.05   # vornexgen against the floor, at 1,000 entries and beyond
TARGET_MEMORY_MIB = 1.0    # vornexgen's peak memory at the largest size, over that at 10 ...
# ... and the fingerprint a drawing that the check for names differing only in letter case keeps
FINGERPRINT_BYTES = 8


def make_directory(root, count):
    path = os.path.join(root, f'{count}-drawings')
    marker = os.path.join(path, '.complete')
    if os.path.exists(marker):
        return path
    os.makedirs(path, exist_ok=True)
    for i in range(count):
        for name in (f'drawing-{i:07d}.asc', f'note-{i:07d}.txt'):
            os.close(os.open(os.path.join(path, name), os.O_CREAT | os.O_WRONLY, 0o644))
    open(marker, 'w').close()
    return path


def run(peakrss, command, cwd, env=None):
    """Wall time in seconds and peak resident memory in KiB of one run."""
    start = time.perf_counter()
    done = subprocess.run([peakrss] + command, cwd=cwd, env=env, stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE, text=True)
    elapsed = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit(f'{command[0]} failed in {cwd}: {done.stderr}')
    return elapsed, int(done.stderr.split()[-1])


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument('--vornexgen', required=True)
    parser.add_argument('--floor', required=True)
    parser.add_argument('--shell-loop', required=True)
    parser.add_argument('--peakrss', required=True, help='bench/peakrss.cpp, built')
    parser.add_argument('--data', required=True, help='where the test directories are kept')
    parser.add_argument('--results', required=True, help='the CSV file to write')
    parser.add_argument('--sizes', default='10,1000,100000,1000000')
    parser.add_argument('--runs', type=int, default=5)
    parser.add_argument('--shell-max', type=int, default=1000000,
                        help='skip the shell loop above this many drawings')
    parser.add_argument('--before', help='another vornexgen (the build before a change), run '
                        'in the same rotation, so that both face the same load')
    args = parser.parse_args()
    # The tools run inside the test directories.
    args.vornexgen, args.floor, args.shell_loop, args.peakrss = (
        os.path.abspath(p) for p in (args.vornexgen, args.floor, args.shell_loop, args.peakrss))

    # The floor writes the file as any replacement that survives a crash must: aside, synced,
    # renamed. Without the sync and the rename, it shows what the disk's sync costs.
    tools = {'floor': [args.floor, '--durable'], 'vornexgen': [args.vornexgen],
             'floor, no sync': [args.floor], 'shell loop': ['bash', args.shell_loop]}
    if args.before:
        tools['vornexgen before'] = [os.path.abspath(args.before)]
    rows = []
    for count in [int(s) for s in args.sizes.split(',')]:
        print(f'preparing {count} drawings ...', file=sys.stderr, flush=True)
        path = make_directory(args.data, count)
        times = {name: [] for name in tools}
        memory = {name: 0 for name in tools}
        names = list(tools)
        for run_index in range(args.runs):
            # Alternating, and in a rotating order: each tool replaces the file another left, so
            # that no tool always follows the same one.
            shift = run_index % len(names)
            for name in names[shift:] + names[:shift]:
                command = tools[name]
                if name == 'shell loop' and count > args.shell_max:
                    continue
                elapsed, peak = run(args.peakrss, command, path)
                times[name].append(elapsed)
                memory[name] = max(memory[name], peak)
        size = os.path.getsize(os.path.join(path, 'vornex.prg'))
        floor = statistics.median(times['floor'])
        for name in tools:
            if not times[name]:
                continue
            median = statistics.median(times[name])
            rows.append({'drawings': count, 'tool': name, 'median_s': f'{median:.4f}',
                         'ratio_to_floor': f'{median / floor:.3f}',
                         'peak_rss_kib': memory[name], 'file_bytes': size,
                         'runs': len(times[name])})

    os.makedirs(os.path.dirname(os.path.abspath(args.results)), exist_ok=True)
    with open(args.results, 'w', newline='') as f:
        writer = csv.DictWriter(f, fieldnames=list(rows[0]))
        writer.writeheader()
        writer.writerows(rows)

    print(f'{"drawings":>10}  {"tool":<16} {"median s":>10} {"x floor":>8} {"peak MiB":>9}')
    for row in rows:
        print(f'{row["drawings"]:>10}  {row["tool"]:<16} {row["median_s"]:>10} '
              f'{row["ratio_to_floor"]:>8} {row["peak_rss_kib"] / 1024:>9.2f}')

    ours = [r for r in rows if r['tool'] == 'vornexgen']
    verdicts = []
    for row in ours:
        if row['drawings'] >= 1000:
            ok = float(row['ratio_to_floor']) <= TARGET_TIME_RATIO
            verdicts.append(f'time at {row["drawings"]}: {row["ratio_to_floor"]} x floor '
                            f'(target {TARGET_TIME_RATIO}) {"met" if ok else "MISSED"}')
    if len(ours) >= 2:
        growth = (ours[-1]['peak_rss_kib'] - ours[0]['peak_rss_kib']) / 1024
        target = TARGET_MEMORY_MIB + FINGERPRINT_BYTES * ours[-1]['drawings'] / 2**20
        ok = growth <= target
        verdicts.append(f'memory from {ours[0]["drawings"]} to {ours[-1]["drawings"]}: '
                        f'{growth:+.2f} MiB (target {target:.2f}) {"met" if ok else "MISSED"}')
    print('\n'.join(verdicts))
    print(f'results: {args.results}')


if __name__ == '__main__':
    main()
