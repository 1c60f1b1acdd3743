#!/usr/bin/env python3
"""Times bdtally against `wc -l` and an awk tally on the same warm log, and
measures its peak memory on that log and on a one-message log.

Runs are alternated and the medians reported, since the machine is shared:
only the ratios, taken within one run, are meant to be compared.

    bench/run.py [--bdtally build/bdtally] [--runs 7]
"""

import argparse
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
DATA = os.path.join(HERE, "data")
GNU_TIME = "/usr/bin/time"  # Debian package "time"


def make_log(path, messages, posters, per_day):
    if os.path.exists(path):
        return
    os.makedirs(DATA, exist_ok=True)
    print("writing %s (%d messages, %d posters)" % (path, messages, posters), flush=True)
    subprocess.run([sys.executable, os.path.join(ROOT, "tools", "make_log.py"),
                    "--messages", str(messages), "--posters", str(posters),
                    "--per-day", str(per_day), "--start", "1996-01-01", path], check=True)


def run_once(command):
    """Wall time of one run, output discarded."""
    with open(os.devnull, "wb") as null:
        start = time.perf_counter()
        subprocess.run(command, stdout=null, stderr=null, check=True,
                       env=dict(os.environ, LC_ALL="C"))
        return time.perf_counter() - start


def peak_rss(command):
    """Peak resident memory in KiB, through GNU time: a child forked from this
    Python would count the interpreter's own pages as its peak."""
    if not os.path.exists(GNU_TIME):
        return None
    result = subprocess.run([GNU_TIME, "-f", "%M"] + command, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, check=True)
    return int(result.stderr.split()[-1])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bdtally", default=os.path.join(ROOT, "build", "bdtally"))
    parser.add_argument("--runs", type=int, default=7)
    args = parser.parse_args()

    big = os.path.join(DATA, "big.LOG")
    one = os.path.join(DATA, "one.LOG")
    make_log(big, 600000, 10000, 200)
    make_log(one, 1, 1, 1)
    size_mb = os.path.getsize(big) / 1e6
    with open(big, "rb") as f:  # warm the page cache
        while f.read(1 << 20):
            pass

    commands = {
        "bdtally": [args.bdtally, big],
        "wc -l": ["wc", "-l", big],
        "awk tally": ["awk", "-f", os.path.join(HERE, "awk_tally.awk"), big],
    }
    times = {name: [] for name in commands}
    for _ in range(args.runs):
        for name, command in commands.items():
            times[name].append(run_once(command))

    median = {name: statistics.median(t) for name, t in times.items()}
    print("log: %s, %.1f MB; %d runs each, medians; %d cores" %
          (big, size_mb, args.runs, os.cpu_count()))
    for name in commands:
        print("  %-10s %8.4f s  %8.1f MB/s" % (name, median[name], size_mb / median[name]))
    print("  bdtally / wc -l:      %6.2f   (goal: at most 2)" % (median["bdtally"] / median["wc -l"]))
    print("  awk tally / bdtally:  %6.1f   (goal: at least 30)" % (median["awk tally"] / median["bdtally"]))
    big_rss = peak_rss([args.bdtally, big])
    one_rss = peak_rss([args.bdtally, one])
    if big_rss is None:
        print("  peak RSS: needs %s (apt-get install time)" % GNU_TIME)
    else:
        print("  peak RSS: %d KiB on the large log, %d KiB on one message, %+d KiB"
              "   (goals: at most 4096, at most +256)" % (big_rss, one_rss, big_rss - one_rss))


if __name__ == "__main__":
    main()
