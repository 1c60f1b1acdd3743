#!/usr/bin/env python3
"""Times bdtally against `wc -l` and an awk tally on the same warm logs, and
measures its peak memory, on the benchmark log, on the same log with other kinds
of poster ID, and on logs that hold no header block at all.

Runs are alternated and the medians reported, since the machine is shared:
only the ratios, taken within one run, are meant to be compared. The logs are
written under bench/data/ by tools/make_log.py on first use (about 1.2 GB).

    bench/run.py [--bdtally build/bdtally] [--runs 5] [--no-callgrind]
                 [--against OLD/bdtally]
                 [--wasm build-web/bdtally.wasm --in-turn IN-TURN/bdtally]

The tool reads a log file a few blocks ahead on a second thread; the
WebAssembly build reads in turn, and is timed against a native build that
does too (cmake -DBDTALLY_READ_AHEAD=OFF), so that both do the same work.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
DATA = os.path.join(HERE, "data")
MAKE_LOG = os.path.join(ROOT, "tools", "make_log.py")
AWK_TALLY = os.path.join(HERE, "awk_tally.awk")
GNU_TIME = "/usr/bin/time"  # Debian package "time"

# The benchmark log: 600,000 messages by 10,000 posters over ten years, numbered
# as a board that starts again after 99999.
BOARD = ["--messages", "600000", "--posters", "10000", "--per-day", "200",
         "--start", "1996-01-01", "--wrap-after", "99999"]
SHAPE_BYTES = str(128 * 1000 * 1000)

# name, file, options of make_log.py
ID_LOGS = [
    ("benchmark log", "big.LOG", BOARD),
    ("numbered IDs", "big-numbered.LOG", BOARD + ["--ids", "numbered"]),
    ("shared-six IDs", "big-shared-six.LOG", BOARD + ["--ids", "shared-six"]),
    ("random IDs", "big-random.LOG", BOARD + ["--ids", "random"]),
]
SHAPE_LOGS = [
    ("one line", "one-line.LOG", ["--shape", "one-line", "--bytes", SHAPE_BYTES]),
    ("zero bytes", "zeros.LOG", ["--shape", "zeros", "--bytes", SHAPE_BYTES]),
    ("CR bytes only", "crs.LOG", ["--shape", "crs", "--bytes", SHAPE_BYTES]),
    ("CR-only line ends", "cr-only.LOG", BOARD + ["--line-ends", "cr"]),
    ("lines all M", "m-lines.LOG", ["--shape", "m-lines", "--bytes", SHAPE_BYTES]),
]
ONE_MESSAGE = ("one message", "one.LOG", ["--messages", "1", "--posters", "1"])
NO_END_BYTE = ("benchmark log, no 0x1A", "big-open.LOG", BOARD + ["--no-end-byte"])

GOAL_WC = 2.0          # bdtally / wc -l on every ID log
GOAL_AWK = 30.0        # awk tally / bdtally on every ID log
GOAL_ID_SPREAD = 1.5   # any ID log / random IDs
GOAL_SHAPE_WC = 4.0    # bdtally / wc -l on the logs without header blocks
GOAL_RSS_KIB = 4096
GOAL_PIPE_KIB = 64     # 20 copies through a pipe against one copy
GOAL_WASM = 1.5        # the WebAssembly build's run under node / the native one
PIPE_COPIES = 20


def path_of(entry):
    return os.path.join(DATA, entry[1])


def make_log(entry):
    path = path_of(entry)
    if not os.path.exists(path):
        os.makedirs(DATA, exist_ok=True)
        print("writing %s" % path, flush=True)
        subprocess.run([sys.executable, MAKE_LOG] + entry[2] + [path + ".part"], check=True)
        os.replace(path + ".part", path)
    return path


def warm(path):
    with open(path, "rb") as f:
        while f.read(1 << 20):
            pass


def run_once(command):
    """Wall time of one run, output discarded."""
    with open(os.devnull, "wb") as null:
        start = time.perf_counter()
        subprocess.run(command, stdout=null, stderr=null, env=dict(os.environ, LC_ALL="C"))
        return time.perf_counter() - start


def medians(commands, runs):
    """Medians of alternated runs of each command, on a file just warmed."""
    times = {name: [] for name in commands}
    order = list(commands.items())
    for _ in range(runs):
        # Each command in turn first, so that none always runs after another.
        for name, command in order:
            times[name].append(run_once(command))
        order = order[1:] + order[:1]
    return {name: statistics.median(t) for name, t in times.items()}


def peak_rss(shell_command):
    """Peak resident memory in KiB of the command that GNU time wraps in it (a
    child forked from this Python would count the interpreter's own pages), the
    least of five runs: the figure moves by up to a few hundred KiB from run to
    run of the same command, with address randomisation and without."""
    peaks = []
    for _ in range(5):
        result = subprocess.run(["sh", "-c", shell_command], stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE, check=True)
        peaks.append(int(result.stderr.split()[-1]))
    return min(peaks)


def instructions_per_byte(bdtally, path):
    with tempfile.TemporaryDirectory() as scratch:
        out = os.path.join(scratch, "callgrind.out")
        result = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out,
                                 bdtally, path], stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE, check=True)
    result_text = result.stderr.decode("ascii", "replace")
    for line in result_text.splitlines():
        if "Collected" in line:
            total = int(line.split()[-1])
            return total, total / os.path.getsize(path)
    return None, None


def verdict(ok):
    return "ok" if ok else "NOT MET"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bdtally", default=os.path.join(ROOT, "build", "bdtally"))
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--no-callgrind", action="store_true",
                        help="leave out the instruction count (valgrind, about a minute)")
    parser.add_argument("--against", metavar="BDTALLY",
                        help="another build of the tool (the one before a change), alternated "
                        "with this one on every log")
    parser.add_argument("--wasm", help="also time this WebAssembly build of the tool under node "
                        "on the benchmark log, against the native build given by --in-turn")
    parser.add_argument("--in-turn", metavar="BDTALLY",
                        help="a native build that reads in turn (cmake -DBDTALLY_READ_AHEAD=OFF)")
    args = parser.parse_args()
    if args.wasm and not args.in_turn:
        parser.error("--wasm needs --in-turn: a native build that reads in turn, as node does")
    bdtally = os.path.abspath(args.bdtally)
    for entry in ID_LOGS + SHAPE_LOGS + [ONE_MESSAGE, NO_END_BYTE]:
        make_log(entry)

    print("%d runs each, medians; %d cores; %s" % (args.runs, os.cpu_count(), bdtally))
    print("%-22s %8s %9s %8s %8s %9s %9s" %
          ("log", "MB", "bdtally", "wc -l", "÷ wc -l", "awk", "awk ÷"))
    seconds = {}
    all_met = True
    for entry in ID_LOGS + SHAPE_LOGS:
        name, path, is_id_log = entry[0], path_of(entry), entry in ID_LOGS
        warm(path)
        commands = {"bdtally": [bdtally, path], "wc": ["wc", "-l", path]}
        if is_id_log:
            commands["awk"] = ["awk", "-f", AWK_TALLY, path]
        if args.against:
            commands["before"] = [os.path.abspath(args.against), path]
        m = medians(commands, args.runs)
        seconds[name] = m["bdtally"]
        wc_ratio = m["bdtally"] / m["wc"]
        goal = GOAL_WC if is_id_log else GOAL_SHAPE_WC
        met = wc_ratio <= goal
        awk_text = ""
        if is_id_log:
            awk_ratio = m["awk"] / m["bdtally"]
            met = met and awk_ratio >= GOAL_AWK
            awk_text = "%8.3fs %8.1f" % (m["awk"], awk_ratio)
        all_met = all_met and met
        before_text = ""
        if args.against:
            before_text = "   before: %.4fs, %.2f" % (m["before"], m["before"] / m["wc"])
        print("%-22s %8.1f %8.4fs %7.4fs %8.2f %18s   %s%s" %
              (name, os.path.getsize(path) / 1e6, m["bdtally"], m["wc"], wc_ratio, awk_text,
               verdict(met), before_text), flush=True)
    print("goals: ÷ wc -l at most %.1f on the ID logs, %.1f on the others; awk at least %.0f × slower"
          % (GOAL_WC, GOAL_SHAPE_WC, GOAL_AWK))

    slowest = max(seconds[name] for name, _, _ in ID_LOGS)
    spread = slowest / seconds["random IDs"]
    all_met = all_met and spread <= GOAL_ID_SPREAD
    print("slowest ID log ÷ random IDs: %.2f   (goal: at most %.1f)  %s" %
          (spread, GOAL_ID_SPREAD, verdict(spread <= GOAL_ID_SPREAD)))

    if not os.path.exists(GNU_TIME):
        print("peak RSS: needs %s (apt-get install time)" % GNU_TIME)
    else:
        # Without address randomisation where setarch can turn it off.
        fixed = ""
        if shutil.which("setarch") and subprocess.run(["setarch", "-R", "true"]).returncode == 0:
            fixed = "setarch -R "
        time_it = "%s%s -f %%M %s" % (fixed, GNU_TIME, bdtally)
        rss = {entry[0]: peak_rss("%s %s" % (time_it, path_of(entry)))
               for entry in ID_LOGS + SHAPE_LOGS + [ONE_MESSAGE]}
        worst = max(rss, key=rss.get)
        rss_met = rss[worst] <= GOAL_RSS_KIB
        print("peak RSS: at most %d KiB (%s), %d KiB on one message   (goal: at most %d)  %s"
              % (rss[worst], worst, rss["one message"], GOAL_RSS_KIB, verdict(rss_met)))
        open_log = path_of(NO_END_BYTE)
        one = peak_rss("cat %s | %s /dev/stdin" % (open_log, time_it))
        many = peak_rss("for i in $(seq %d); do cat %s; done | %s /dev/stdin"
                        % (PIPE_COPIES, open_log, time_it))
        pipe_met = many - one <= GOAL_PIPE_KIB
        print("peak RSS through a pipe: %d KiB for one copy, %d KiB for %d, %+d KiB"
              "   (goal: at most +%d)  %s" % (one, many, PIPE_COPIES, many - one,
                                             GOAL_PIPE_KIB, verdict(pipe_met)))
        all_met = all_met and rss_met and pipe_met

    if args.wasm:
        # Node's own start and the compiling of the module, timed on a log of one
        # message, are told apart from the run. Node compiles a module quickly
        # first and each function again, optimised, once it has run a while; with
        # --no-liftoff it compiles everything optimised before the start, and the
        # run is the optimised code's alone: the goal is for that one.
        node = [shutil.which("node") or "node", "--no-warnings"]
        runner = [os.path.join(ROOT, "web", "wasi_run.mjs"), os.path.abspath(args.wasm)]
        tiered, compiled = node + runner, node + ["--no-liftoff"] + runner
        big, one = path_of(ID_LOGS[0]), path_of(ONE_MESSAGE)
        in_turn = os.path.abspath(args.in_turn)
        m = medians({"native": [in_turn, big], "wasm": tiered + [big], "start": tiered + [one],
                     "compiled": compiled + [big], "compiled start": compiled + [one]}, args.runs)
        whole = m["wasm"] / m["native"]
        run = (m["wasm"] - m["start"]) / m["native"]
        compiled_run = (m["compiled"] - m["compiled start"]) / m["native"]
        wasm_met = compiled_run <= GOAL_WASM
        all_met = all_met and wasm_met
        print("WebAssembly under node on the benchmark log: %.4fs against %.4fs native in turn, %.2f x;"
              " less node's start-up (%.4fs on one message) %.2f x" % (m["wasm"], m["native"], whole,
                                                                     m["start"], run))
        print("  compiled before the start: %.4fs, less its start-up (%.4fs) %.2f x native"
              "   (goal: at most %.1f)  %s" % (m["compiled"], m["compiled start"], compiled_run,
                                               GOAL_WASM, verdict(wasm_met)))

    if not args.no_callgrind and shutil.which("valgrind"):
        total, per_byte = instructions_per_byte(bdtally, path_of(ID_LOGS[0]))
        print("callgrind on the benchmark log: %d instructions, %.2f a byte" % (total, per_byte))
    print("all goals met" if all_met else "some goals NOT MET")


if __name__ == "__main__":
    main()
