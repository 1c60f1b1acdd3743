#!/usr/bin/env python3
"""Times bdtally against `wc -l` and an awk tally on the same warm logs, measures
its peak memory, and prints a verdict for each of its speed goals.

The logs: the benchmark log, the same board with other kinds of poster ID and
with 3,000 posters instead of 10,000, the board in short messages, and logs that
hold no header block at all.
Runs are alternated, each pinned to one processor, and the medians reported,
since the machine may be shared: only the ratios, taken within one run of this
script, are meant to be compared. The script prints the load it saw before and
after, and gives no verdict when `wc -l` on the benchmark log moved by more than
10 % between its first and its last round: the machine changed under it. The
logs are written under bench/data/ by tools/make_log.py on first use (about
1.9 GB).

    bench/run.py [--bdtally build/bdtally] [--runs 7] [--cpu N] [--no-callgrind]
                 [--against OLD/bdtally] [--awk gawk] [--wasm build-web/bdtally.wasm]

With --wasm it also times the WebAssembly build's run inside node against the
native one (bench/wasm_compute.mjs).
"""

import argparse
import os
import re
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
WASM_COMPUTE = os.path.join(HERE, "wasm_compute.mjs")
GNU_TIME = "/usr/bin/time"  # Debian package "time"

# The benchmark log: 600,000 messages by 10,000 posters over ten years, numbered
# as a board that starts again after 99999.
BOARD = ["--messages", "600000", "--posters", "10000", "--per-day", "200",
         "--start", "1996-01-01", "--wrap-after", "99999"]
FEWER_POSTERS = [("3000" if option == "10000" else option) for option in BOARD]
SHAPE_BYTES = str(128 * 1000 * 1000)

# name, file, options of make_log.py
BENCHMARK_LOG = ("benchmark log", "big.LOG", BOARD)
ID_LOGS = [
    BENCHMARK_LOG,
    ("numbered IDs", "big-numbered.LOG", BOARD + ["--ids", "numbered"]),
    ("shared-six IDs", "big-shared-six.LOG", BOARD + ["--ids", "shared-six"]),
    ("random IDs", "big-random.LOG", BOARD + ["--ids", "random"]),
]
THREE_THOUSAND = ("3,000 posters", "big-3000.LOG", FEWER_POSTERS)
# The same board in messages of one to three lines of text: 600,000 messages in
# about 130 MB, 216 bytes a message against the benchmark log's 245, so that
# the work of each message weighs more against the reading.
SHORT = BOARD + ["--text-lines", "3"]
SHORT_LOGS = [
    ("short messages", "short.LOG", SHORT),
    ("short, numbered IDs", "short-numbered.LOG", SHORT + ["--ids", "numbered"]),
    ("short, shared-six IDs", "short-shared-six.LOG", SHORT + ["--ids", "shared-six"]),
    ("short, random IDs", "short-random.LOG", SHORT + ["--ids", "random"]),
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

GOAL_WC = 3.0          # bdtally / wc -l on every ID log, processors without AVX-512
GOAL_WC_AVX512 = 2.5   # the same where the processor has AVX-512 (avx512bw)
GOAL_CPU_SHARE = 0.95  # processor time / wall time of bdtally on every log
GOAL_AWK = 10.0        # awk tally / bdtally on every ID log, with mawk or another awk
GOAL_GAWK = 30.0       # the same with GNU awk, which is slower than mawk
GOAL_ID_SPREAD = 1.5   # any ID log / random IDs
GOAL_POSTERS = 1.05    # 10,000 posters / 3,000 posters on logs of the same size
GOAL_SHAPE_WC = 2.0    # bdtally / wc -l on the logs without header blocks
GOAL_RSS_KIB = 4096
GOAL_PIPE_KIB = 64     # 20 copies through a pipe against one copy
GOAL_WASM = 1.3        # the WebAssembly build's run inside node / the native one
PIPE_COPIES = 20
GOAL_WC_DRIFT = 0.10   # wc -l's last round against its first, for any verdict at all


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


def has_avx512():
    try:
        with open("/proc/cpuinfo") as info:
            return any(line.startswith("flags") and " avx512bw" in line for line in info)
    except OSError:
        return False


def awk_name(awk):
    for option in ["--version", "-W version"]:
        result = subprocess.run([awk] + option.split(), stdin=subprocess.DEVNULL,
                                capture_output=True, text=True)
        if result.returncode == 0 and result.stdout:
            return result.stdout.splitlines()[0].split(",")[0]
    return awk


class Timer:
    """Runs commands pinned to one processor, output discarded, and gives the
    wall time of each run and the processor time it took, in the command's
    own code (user) and in the system's (sys)."""

    def __init__(self, cpu):
        self.cpu = cpu
        self.gap = 0.0
        # The time of a run that its process does not take itself: starting it
        # from here and waiting for it, as for a command that does nothing.
        runs = [self.run_once(["true"]) for _ in range(21)]
        self.gap = statistics.median(run["wall"] - run["user"] - run["sys"] for run in runs)

    def pin(self):
        if self.cpu is not None:
            os.sched_setaffinity(0, {self.cpu})

    def run_once(self, command):
        with open(os.devnull, "wb") as null:
            start = time.perf_counter()
            child = subprocess.Popen(command, stdout=null, stderr=null, preexec_fn=self.pin,
                                     env=dict(os.environ, LC_ALL="C"))
            _, status, usage = os.wait4(child.pid, 0)
            wall = time.perf_counter() - start
            child.returncode = os.waitstatus_to_exitcode(status)
        return {"wall": wall, "user": usage.ru_utime, "sys": usage.ru_stime,
                "cpu": (usage.ru_utime + usage.ru_stime) / max(wall - self.gap, 1e-9)}

    def alternated(self, commands, runs):
        """For each command the figures of its runs, alternated with the others."""
        figures = {name: [] for name in commands}
        order = list(commands.items())
        for _ in range(runs):
            # Each command in turn first, so that none always runs after another.
            for name, command in order:
                figures[name].append(self.run_once(command))
            order = order[1:] + order[:1]
        return figures

    def medians(self, commands, runs):
        """For each command the medians of alternated runs: wall, user and sys
        time, and processor time over wall time (cpu)."""
        return {name: {key: statistics.median(run[key] for run in runs_of)
                       for key in runs_of[0]}
                for name, runs_of in self.alternated(commands, runs).items()}

    def means(self, commands, runs):
        """The same as medians, the means of the runs."""
        return {name: {key: statistics.mean(run[key] for run in runs_of)
                       for key in runs_of[0]}
                for name, runs_of in self.alternated(commands, runs).items()}


def peak_rss(shell_command, runs=5):
    """Peak resident memory in KiB of the command that GNU time wraps in it (a
    child forked from this Python would count the interpreter's own pages), the
    least of some runs: the figure moves by up to a few hundred KiB from run to
    run of the same command, with address randomisation and without."""
    peaks = []
    for _ in range(runs):
        result = subprocess.run(["sh", "-c", shell_command], stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE, check=True)
        peaks.append(int(result.stderr.split()[-1]))
    return min(peaks)


def instructions(bdtally, path):
    with tempfile.TemporaryDirectory() as scratch:
        out = os.path.join(scratch, "callgrind.out")
        result = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out,
                                 bdtally, path], stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE, check=True)
    for line in result.stderr.decode("ascii", "replace").splitlines():
        if "Collected" in line:
            return int(line.split()[-1])
    return None


def load():
    try:
        with open("/proc/loadavg") as loadavg:
            return " ".join(loadavg.read().split()[:3])
    except OSError:
        return "unknown"


def wc_round(timer, runs):
    """The median wall time of `wc -l` on the benchmark log: the gauge of how
    fast the machine reads memory at the moment."""
    path = path_of(BENCHMARK_LOG)
    warm(path)
    return timer.medians({"wc": ["wc", "-l", path]}, runs)["wc"]["wall"]


def verdict(ok):
    return "ok" if ok else "NOT MET"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bdtally", default=os.path.join(ROOT, "build", "bdtally"))
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--cpu", type=int,
                        help="the processor every run is kept to (default: the last this "
                        "script may use)")
    parser.add_argument("--no-callgrind", action="store_true",
                        help="leave out the instruction count (valgrind, about a minute)")
    parser.add_argument("--against", metavar="BDTALLY",
                        help="another build of the tool (the one before a change), alternated "
                        "with this one on every log")
    parser.add_argument("--awk", default="awk", help="the awk of the awk tally (default: awk)")
    parser.add_argument("--wasm", help="also time this WebAssembly build of the tool inside "
                        "node on the benchmark log, against the native build")
    args = parser.parse_args()
    bdtally = os.path.abspath(args.bdtally)
    cpu = args.cpu if args.cpu is not None else max(os.sched_getaffinity(0))
    timer = Timer(cpu)
    for entry in ID_LOGS + [THREE_THOUSAND] + SHORT_LOGS + SHAPE_LOGS + [ONE_MESSAGE,
                                                                          NO_END_BYTE]:
        make_log(entry)

    avx512 = has_avx512()
    goal_wc = GOAL_WC_AVX512 if avx512 else GOAL_WC
    awk = awk_name(args.awk)
    goal_awk = GOAL_GAWK if awk.startswith("GNU Awk") else GOAL_AWK
    print("load before: %s (1, 5, 15 minutes)" % load())
    wc_first = wc_round(timer, args.runs)
    print("%d runs each, medians, on processor %d of %d (%s AVX-512); %s; awk: %s" %
          (args.runs, cpu, os.cpu_count(), "with" if avx512 else "without", bdtally, awk))
    print("wc -l on the benchmark log, first round: %.4fs, %.1f GB/s"
          % (wc_first, os.path.getsize(path_of(BENCHMARK_LOG)) / wc_first / 1e9))
    print("%-22s %8s %9s %8s %8s %6s %9s %7s" %
          ("log", "MB", "bdtally", "wc -l", "÷ wc -l", "cpu", "awk", "awk ÷"))
    seconds = {}
    all_met = True
    for entry in ID_LOGS + [THREE_THOUSAND] + SHORT_LOGS + SHAPE_LOGS:
        name, path = entry[0], path_of(entry)
        is_id_log = entry not in SHAPE_LOGS
        warm(path)
        commands = {"bdtally": [bdtally, path], "wc": ["wc", "-l", path]}
        if is_id_log:
            commands["awk"] = [args.awk, "-f", AWK_TALLY, path]
        if args.against:
            commands["before"] = [os.path.abspath(args.against), path]
        m = timer.medians(commands, args.runs)
        wall = {name: figures["wall"] for name, figures in m.items()}
        seconds[name] = wall["bdtally"]
        wc_ratio = wall["bdtally"] / wall["wc"]
        met = wc_ratio <= (goal_wc if is_id_log else GOAL_SHAPE_WC)
        met = met and m["bdtally"]["cpu"] >= GOAL_CPU_SHARE
        awk_text = ""
        if is_id_log:
            awk_ratio = wall["awk"] / wall["bdtally"]
            met = met and awk_ratio >= goal_awk
            awk_text = "%8.3fs %7.1f" % (wall["awk"], awk_ratio)
        all_met = all_met and met
        before_text = ""
        if args.against:
            before_text = "   before: %.4fs, %.2f" % (wall["before"], wall["before"] / wall["wc"])
        print("%-22s %8.1f %8.4fs %7.4fs %8.2f %6.2f %17s   %s%s" %
              (name, os.path.getsize(path) / 1e6, wall["bdtally"], wall["wc"], wc_ratio,
               m["bdtally"]["cpu"], awk_text, verdict(met), before_text), flush=True)
    print("goals: ÷ wc -l at most %.1f on the ID logs (%.1f without AVX-512, %.1f with it), "
          "%.1f on the others;" % (goal_wc, GOAL_WC, GOAL_WC_AVX512, GOAL_SHAPE_WC))
    print("       processor time at least %.0f %% of wall time (cpu); awk at least %.0f x slower"
          " (%.0f x with GNU awk, %.0f x with another)"
          % (100 * GOAL_CPU_SHARE, goal_awk, GOAL_GAWK, GOAL_AWK))

    slowest = max(seconds[entry[0]] for entry in ID_LOGS)
    spread = slowest / seconds["random IDs"]
    all_met = all_met and spread <= GOAL_ID_SPREAD
    print("slowest ID log ÷ random IDs: %.2f   (goal: at most %.1f)  %s" %
          (spread, GOAL_ID_SPREAD, verdict(spread <= GOAL_ID_SPREAD)))

    # The two boards alternated run for run, so that both see the same machine.
    # How fast the system reads a file out of its cache depends on how the
    # cache came to hold it, which differs from file to file by up to half the
    # reading: the time in the system is taken as the mean of the two logs',
    # as for two logs read alike, and the tool's own time as it is. Linux
    # (with tick accounting, the usual kind) splits a run's processor time
    # into user and sys by where the scheduler's ticks found it, eight or so
    # in a run of 33 ms at 250 Hz: the split of one run moves by half (user 12
    # to 25 ms for the same log), and a median of such splits by several per
    # cent, while their mean keeps to the true split.
    more, fewer = path_of(BENCHMARK_LOG), path_of(THREE_THOUSAND)
    m = timer.means({"10000": [bdtally, more], "3000": [bdtally, fewer]}, 6 * args.runs + 1)
    system = (m["10000"]["sys"] + m["3000"]["sys"]) / 2
    growth = (system + m["10000"]["user"]) / (system + m["3000"]["user"])
    all_met = all_met and growth <= GOAL_POSTERS
    print("10,000 posters ÷ 3,000 on logs of the same size: %.3f (mean user %.4fs and %.4fs, "
          "sys %.4fs and %.4fs)   (goal: at most %.2f)  %s"
          % (growth, m["10000"]["user"], m["3000"]["user"], m["10000"]["sys"],
             m["3000"]["sys"], GOAL_POSTERS, verdict(growth <= GOAL_POSTERS)))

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
        # More runs: the goal's margin is smaller than the figure's moves.
        one = peak_rss("cat %s | %s /dev/stdin" % (open_log, time_it), runs=11)
        many = peak_rss("for i in $(seq %d); do cat %s; done | %s /dev/stdin"
                        % (PIPE_COPIES, open_log, time_it), runs=11)
        pipe_met = many - one <= GOAL_PIPE_KIB
        print("peak RSS through a pipe: %d KiB for one copy, %d KiB for %d, %+d KiB"
              "   (goal: at most +%d)  %s" % (one, many, PIPE_COPIES, many - one,
                                             GOAL_PIPE_KIB, verdict(pipe_met)))
        all_met = all_met and rss_met and pipe_met

    if args.wasm:
        # The module's run inside node, without node's start or the compiling,
        # alternated with whole runs of the native build, whose start-up is a
        # millisecond; the median of the rounds' ratios.
        node = shutil.which("node") or "node"
        result = subprocess.run([node, "--expose-gc", "--no-liftoff", WASM_COMPUTE, bdtally,
                                 path_of(BENCHMARK_LOG), "--runs", str(3 * args.runs),
                                 os.path.abspath(args.wasm)],
                                capture_output=True, text=True, check=True)
        found = re.search(r"([0-9.]+) x native", result.stdout)
        ratio = float(found.group(1)) if found else float("inf")
        wasm_met = ratio <= GOAL_WASM
        all_met = all_met and wasm_met
        for line in result.stdout.splitlines():
            print("  " + line)
        print("WebAssembly under node on the benchmark log: %.2f x native   (goal: at most %.1f)"
              "  %s" % (ratio, GOAL_WASM, verdict(wasm_met)))

    if not args.no_callgrind and shutil.which("valgrind"):
        path = path_of(BENCHMARK_LOG)
        total = instructions(bdtally, path)
        messages = int(BOARD[BOARD.index("--messages") + 1])
        print("callgrind on the benchmark log: %d instructions, %.2f a byte, %.0f a message"
              % (total, total / os.path.getsize(path), total / messages))
    wc_last = wc_round(timer, args.runs)
    print("wc -l on the benchmark log, last round: %.4fs, %.1f GB/s"
          % (wc_last, os.path.getsize(path_of(BENCHMARK_LOG)) / wc_last / 1e9))
    print("load after: %s (1, 5, 15 minutes)" % load())
    drift = abs(wc_last - wc_first) / wc_first
    if drift > GOAL_WC_DRIFT:
        print("NO VERDICT: wc -l moved by %.0f %% between the first and the last round "
              "(more than %.0f %%): the machine's load changed, the figures above do not hold"
              % (100 * drift, 100 * GOAL_WC_DRIFT))
        sys.exit(2)
    print("all goals met" if all_met else "some goals NOT MET")


if __name__ == "__main__":
    main()
