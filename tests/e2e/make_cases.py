#!/usr/bin/env python3
"""Writes the end-to-end cases under cases/: a log, the arguments, and the
expected standard output, standard error and exit status of each.

Every expected report here is worked out by hand from the report's rules: the
counts, dates, shares and averages below are typed in, not computed, and the
helpers only lay out the fixed frame of the report around them. The files are
written in Shift_JIS with CR LF, as the tool writes them.

    tests/e2e/make_cases.py            # rewrites tests/e2e/cases/
    tests/e2e/make_cases.py FOLDER     # writes them into FOLDER instead

A case holds its log as in.LOG, or, when the log is large and repetitive, as
in.repeat: lines of a count, a blank and bytes (with \\r and \\n for CR and LF),
each repeated that many times. A case with a pipeline file runs that shell
line, in which bdtally stands for the tool; its cmd_lines, where it has them,
are the same for Windows' cmd.
"""

import os
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
CASES = os.path.join(HERE, "cases")

NOTICE = "        　　 ボードのログから書き込みを集計します"
USAGE = ["書き込み集計ツール bdtally.exe for ZELNA version 0.5", NOTICE, "",
         " usage : bdtally [入力ファイル(.LOG)]"]
SCANNING = "集計中."
WRITING = "出力中."


def sjis_lines(lines):
    return "".join(line + "\r\n" for line in lines).encode("cp932")


def message(number, poster, date, hour, subject="hello"):
    """One header block and a line of text, as the host writes them."""
    return ("Message  #%5d  From:  %s\r\nTime: %s %s:10:00\r\nSubj: %s\r\n\r\n本文です。\r\n\r\n"
            % (number, poster, date, hour, subject)).encode("cp932")


def counts_row(counts):
    # Six bytes a count; from six digits on, a blank and the digits.
    return " " + "".join(str(c).rjust(6) if c < 100000 else " " + str(c) for c in counts)


def report(messages, posters, first, last, days, per_day, rows, weekdays, hours, history):
    """The report's frame around values worked out by hand; per_day as printed."""
    lines = ["=" * 77,
             "総書込み数    : %s art." % str(messages).rjust(4),
             "総書込み人数  : %s 人" % str(posters).rjust(4),
             "",
             "集計開始日    : " + first,
             "集計締切日    : " + last,
             "",
             "経過日数      :%s 日" % str(days).rjust(5),
             "１日平均      : %s art." % per_day,
             "",
             " No.  ID       HN          総書込数 ( New/ Res/ R%) 初書き   経過日数 1日平均",
             "-" * 77]
    lines += rows
    lines += ["", "書き込み内訳  :",
              "　　 日　　月　　火　　水　　木　　金　　土",
              counts_row(weekdays),
              "",
              "    0時　 1時　 2時　 3時　 4時　 5時　 6時　 7時　 8時　 9時　10時　11時",
              counts_row(hours[:12]),
              "",
              "   12時　13時　14時　15時　16時　17時　18時　19時　20時　21時　22時　23時",
              counts_row(hours[12:]),
              "",
              "\t\t\t～～～　ボードの歴史　～～～",
              ""]
    lines += history
    lines += ["", "", "count tool : 書き込み集計ツール bdtally.exe for ZELNA version 0.5", NOTICE, ""]
    return sjis_lines(lines)


def hours_with(**by_hour):
    hours = [0] * 24
    for name, count in by_hour.items():
        hours[int(name[1:])] = count
    return hours


def write_case(name, args, stdout, stderr, status, log=None, stdout_to=None, linux_only=False,
               files=None):
    folder = os.path.join(CASES, name)
    os.makedirs(folder)
    if log is not None:
        with open(os.path.join(folder, "in.LOG"), "wb") as f:
            f.write(log)
    for file_name, data in (files or {}).items():
        with open(os.path.join(folder, file_name), "wb") as f:
            f.write(data)
    with open(os.path.join(folder, "args"), "w", encoding="utf-8") as f:
        f.write("".join(a + "\n" for a in args))
    with open(os.path.join(folder, "stdout"), "wb") as f:
        f.write(stdout)
    with open(os.path.join(folder, "stderr"), "wb") as f:
        f.write(stderr)
    with open(os.path.join(folder, "status"), "w") as f:
        f.write("%d\n" % status)
    if stdout_to:
        with open(os.path.join(folder, "stdout_to"), "w") as f:
            f.write(stdout_to + "\n")
    if linux_only:
        open(os.path.join(folder, "linux_only"), "w").close()


SCAN_ONLY = sjis_lines([SCANNING, WRITING])
NO_HISTORY = []

EMPTY_REPORT = report(0, 0, "--.--.--(--)", "--.--.--(--)", 0, "   0.0000", [],
                      [0] * 7, [0] * 24, NO_HISTORY)

ONE_LOG = message(1, "abc Foo", "97/05/12", "14")
ONE_REPORT = report(
    1, 1, "97.05.12(月)", "97.05.12(月)", 1, "   1.0000",
    ["   1  abc     " + " Foo" + " " * 13 + "   1 (   1/   0/  0) 97.05.12(月)    1   1.000"],
    [0, 1, 0, 0, 0, 0, 0], hours_with(h14=1),
    ["97.05.12(月)  #   初書き  abc     " + " Foo" + " " * 13 + "    1日"])


def progress(counts):
    return sjis_lines([SCANNING] + ["  %s." % str(n).rjust(4) for n in counts] + [WRITING])


def main():
    global CASES
    if len(sys.argv) > 1:
        CASES = sys.argv[1]
    shutil.rmtree(CASES, ignore_errors=True)

    write_case("usage", [], sjis_lines(USAGE), b"", 0)
    write_case("open_error_missing", ["missing.LOG"], b"Open error.\r\n", b"", 1)
    write_case("open_error_directory", ["."], b"Open error.\r\n", b"", 1)
    write_case("empty_log", ["in.LOG"], EMPTY_REPORT, SCAN_ONLY, 0, log=b"")
    write_case("text_without_blocks", ["in.LOG"], EMPTY_REPORT, SCAN_ONLY, 0,
               log="ただの文章です。\r\nMessage  # は見出しではない\r\n\x1a".encode("cp932"))
    write_case("one_message_extra_arguments_ignored", ["in.LOG", "more.LOG", "-x"],
               ONE_REPORT, SCAN_ONLY, 0, log=ONE_LOG)
    # A name that no single-byte code page can spell opens on Windows too.
    write_case("japanese_file_name", ["掲示板.LOG"], ONE_REPORT, SCAN_ONLY, 0,
               files={"掲示板.LOG": ONE_LOG})
    write_case("write_error", ["in.LOG"], b"", SCAN_ONLY + b"Write error.\r\n", 1,
               log=ONE_LOG, stdout_to="/dev/full")
    write_case("usage_write_error", [], b"", b"Write error.\r\n", 1, stdout_to="/dev/full")
    write_case("dev_null", ["/dev/null"], EMPTY_REPORT, SCAN_ONLY, 0, linux_only=True)
    write_case("read_error", ["/proc/self/mem"], EMPTY_REPORT,
               SCAN_ONLY + b"Read error.\r\n", 1, linux_only=True)

    # The worked row: 8 posts, 1 reply, first post 1997-01-01 (Wednesday), last
    # day of the period 1997-01-10; 8 / 10 days = 0.800. Hours written as " 0",
    # "07" and " 7" count where they should.
    abc = "abc Foo"
    log = b"".join([
        message(1, abc, "97/01/01", "09"),
        message(2, abc, "97/01/01", "21", "Re: hello"),
        message(3, abc, "97/01/03", "10"),
        message(4, abc, "97/01/05", "10"),
        message(5, abc, "97/01/06", "23"),
        message(6, abc, "97/01/08", " 0"),
        message(7, abc, "97/01/09", "07"),
        message(8, abc, "97/01/10", " 7"),
    ]) + b"\x1a"
    write_case("worked_row", ["in.LOG"], report(
        8, 1, "97.01.01(水)", "97.01.10(金)", 10, "   0.8000",
        ["   1  abc     " + " Foo" + " " * 13 + "   8 (   7/   1/ 12) 97.01.01(水)   10   0.800"],
        [1, 1, 0, 3, 1, 2, 0], hours_with(h0=1, h7=2, h9=1, h10=2, h21=1, h23=1),
        ["97.01.01(水)  #   初書き  abc     " + " Foo" + " " * 13 + "    1日"]),
        SCAN_ONLY, 0, log=log)

    # No message number 1: the history starts at the lowest milestone present.
    log = b"".join([
        message(100, "abc Foo", "97/05/10", "12"),
        message(150, "def Bar", "97/05/11", "12"),
        message(200, "abc Foo", "97/05/12", "12", "Re: hello"),
    ])
    write_case("no_first_message", ["in.LOG"], report(
        3, 2, "97.05.10(土)", "97.05.12(月)", 3, "   1.0000",
        ["   1  abc     " + " Foo" + " " * 13 + "   2 (   1/   1/ 50) 97.05.10(土)    3   0.667",
         "   2  def     " + " Bar" + " " * 13 + "   1 (   1/   0/  0) 97.05.11(日)    2   0.500"],
        [1, 1, 0, 0, 0, 0, 1], hours_with(h12=3),
        ["97.05.10(土)  #  100突破  abc     " + " Foo" + " " * 13 + "    1日",
         "97.05.12(月)  #  200突破  abc     " + " Foo" + " " * 13 + "    3日"]),
        SCAN_ONLY, 0, log=log)

    # Message number 1 read after an earlier-dated message: the period counts
    # from 1997-05-12, the day of message 1, while the first date shown stays
    # 97.05.10; message 100, two days before, stands on day -1.
    log = b"".join([
        message(100, "abc Foo", "97/05/10", "12"),
        message(1, "def Bar", "97/05/12", "12"),
        message(5, "abc Foo", "97/05/13", "12"),
    ])
    write_case("first_message_read_late", ["in.LOG"], report(
        3, 2, "97.05.10(土)", "97.05.13(火)", 2, "   1.5000",
        ["   1  abc     " + " Foo" + " " * 13 + "   2 (   2/   0/  0) 97.05.10(土)    4   0.500",
         "   2  def     " + " Bar" + " " * 13 + "   1 (   1/   0/  0) 97.05.12(月)    2   0.500"],
        [0, 1, 1, 0, 0, 0, 1], hours_with(h12=3),
        ["97.05.12(月)  #   初書き  def     " + " Bar" + " " * 13 + "    1日",
         "97.05.10(土)  #  100突破  abc     " + " Foo" + " " * 13 + "   -1日"]),
        SCAN_ONLY, 0, log=log)

    # Every milestone up to 9000, one a day from 1998-03-01 (a Sunday); 150 and
    # 9999 are none. 15 messages in 14 days: 1.0714 a day.
    plan = [(1, "abc"), (100, "def"), (150, "abc"), (200, "ghi"), (500, "abc"),
            (1000, "def"), (2000, "abc"), (3000, "ghi"), (4000, "abc"), (5000, "def"),
            (6000, "abc"), (7000, "ghi"), (8000, "abc"), (9000, "def"), (9999, "abc")]
    days = [1, 2, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14]
    names = {"abc": "abc Foo", "def": "def Bar", "ghi": "ghi Baz"}
    log = b"".join(message(n, names[p], "98/03/%02d" % d, "12") for (n, p), d in zip(plan, days))

    def history_line(date, label, poster, hn, day):
        return date + "  # " + label + "  " + poster + "     " + hn + " " * 13 + day + "日"

    write_case("milestones_to_9000", ["in.LOG"], report(
        15, 3, "98.03.01(日)", "98.03.14(土)", 14, "   1.0714",
        ["   1  abc     " + " Foo" + " " * 13 + "   8 (   8/   0/  0) 98.03.01(日)   14   0.571",
         "   2  def     " + " Bar" + " " * 13 + "   4 (   4/   0/  0) 98.03.02(月)   13   0.308",
         "   3  ghi     " + " Baz" + " " * 13 + "   3 (   3/   0/  0) 98.03.03(火)   12   0.250"],
        [2, 3, 2, 2, 2, 2, 2], hours_with(h12=15),
        ["98.03.01(日)  #   初書き  abc     " + " Foo" + " " * 13 + "    1日",
         history_line("98.03.02(月)", " 100突破", "def", " Bar", "    2"),
         history_line("98.03.03(火)", " 200突破", "ghi", " Baz", "    3"),
         history_line("98.03.04(水)", " 500突破", "abc", " Foo", "    4"),
         history_line("98.03.05(木)", "1000突破", "def", " Bar", "    5"),
         history_line("98.03.06(金)", "2000突破", "abc", " Foo", "    6"),
         history_line("98.03.07(土)", "3000突破", "ghi", " Baz", "    7"),
         history_line("98.03.08(日)", "4000突破", "abc", " Foo", "    8"),
         history_line("98.03.09(月)", "5000突破", "def", " Bar", "    9"),
         history_line("98.03.10(火)", "6000突破", "abc", " Foo", "   10"),
         history_line("98.03.11(水)", "7000突破", "ghi", " Baz", "   11"),
         history_line("98.03.12(木)", "8000突破", "abc", " Foo", "   12"),
         history_line("98.03.13(金)", "9000突破", "def", " Bar", "   13")]),
        SCAN_ONLY, 0, log=log)

    # An ID over 8 bytes and a handle name over 17 push the rest of their rows
    # right; an ID of exactly 8 and a handle name of exactly 17 fill theirs.
    wide = "abcdefghijk 山田太郎のハンドル名"
    full = "ABCDEFGH ねこまんまです！"
    log = b"".join([
        message(1, wide, "97/05/12", "12"),
        message(2, full, "97/05/12", "13"),
        message(3, wide, "97/05/12", "14", "Re: hello"),
    ])
    write_case("wide_fields", ["in.LOG"], report(
        3, 2, "97.05.12(月)", "97.05.12(月)", 1, "   3.0000",
        ["   1  abcdefghijk 山田太郎のハンドル名   2 (   1/   1/ 50) 97.05.12(月)    1   2.000",
         "   2  ABCDEFGH ねこまんまです！   1 (   1/   0/  0) 97.05.12(月)    1   1.000"],
        [0, 3, 0, 0, 0, 0, 0], hours_with(h12=1, h13=1, h14=1),
        ["97.05.12(月)  #   初書き  abcdefghijk 山田太郎のハンドル名    1日"]),
        SCAN_ONLY, 0, log=log)

    # Reply shares of 1/3, 2/3, 1/8, 3/8, 1/2, none and all, on one day; the
    # history stays empty. 12.5 prints as 12 and 37.5 as 38, ties to even.
    plan = [("p13", 3, 1), ("p23", 3, 2), ("p18", 8, 1), ("p38", 8, 3), ("p12", 2, 1),
            ("p0", 1, 0), ("p1", 1, 1)]
    blocks = []
    number = 2
    for poster, posts, replies in plan:
        for i in range(posts):
            # The replies come first: p1's only message is one.
            subject = "Re: hello" if i < replies else "hello"
            blocks.append(message(number, poster + " Foo", "97/05/12", "10", subject))
            number += 1
    foo = " Foo" + " " * 13
    write_case("reply_shares", ["in.LOG"], report(
        26, 7, "97.05.12(月)", "97.05.12(月)", 1, "  26.0000",
        ["   1  p18     " + foo + "   8 (   7/   1/ 12) 97.05.12(月)    1   8.000",
         "   2  p38     " + foo + "   8 (   5/   3/ 38) 97.05.12(月)    1   8.000",
         "   3  p13     " + foo + "   3 (   2/   1/ 33) 97.05.12(月)    1   3.000",
         "   4  p23     " + foo + "   3 (   1/   2/ 67) 97.05.12(月)    1   3.000",
         "   5  p12     " + foo + "   2 (   1/   1/ 50) 97.05.12(月)    1   2.000",
         "   6  p0      " + foo + "   1 (   1/   0/  0) 97.05.12(月)    1   1.000",
         "   7  p1      " + foo + "   1 (   0/   1/100) 97.05.12(月)    1   1.000"],
        [0, 26, 0, 0, 0, 0, 0], hours_with(h10=26), NO_HISTORY),
        SCAN_ONLY, 0, log=b"".join(blocks))

    # 250 messages: a progress line after the 100th and the 200th.
    log = b"".join(message(n, "abc Foo", "97/05/12", "12") for n in range(1001, 1251))
    write_case("progress_lines", ["in.LOG"], report(
        250, 1, "97.05.12(月)", "97.05.12(月)", 1, " 250.0000",
        ["   1  abc     " + " Foo" + " " * 13 + " 250 ( 250/   0/  0) 97.05.12(月)    1 250.000"],
        [0, 250, 0, 0, 0, 0, 0], hours_with(h12=250), NO_HISTORY),
        progress([100, 200]), 0, log=log)

    # 250 posters of one message each, p001 to p250 in that order, all on
    # Monday 1997-05-12 at 12: their ranking rows alone fill more than the
    # tool's 16 KiB output buffer, so the report leaves in several writes, and
    # on one pipe the writing line must still come before its first byte. One
    # post each ranks them as they first appeared; messages 1, 100 and 200 are
    # the first message and two milestones, all on day 1.
    log = b"".join(message(n, "p%03d Foo" % n, "97/05/12", "12") for n in range(1, 251))
    rows = ["%4d  p%03d    " % (n, n) + foo + "   1 (   1/   0/  0) 97.05.12(月)    1   1.000"
            for n in range(1, 251)]
    write_case("report_past_the_buffer", ["in.LOG"], report(
        250, 250, "97.05.12(月)", "97.05.12(月)", 1, " 250.0000", rows,
        [0, 250, 0, 0, 0, 0, 0], hours_with(h12=250),
        ["97.05.12(月)  #   初書き  p001    " + foo + "    1日",
         "97.05.12(月)  #  100突破  p100    " + foo + "    1日",
         "97.05.12(月)  #  200突破  p200    " + foo + "    1日"]),
        progress([100, 200]), 0, log=log)

    # Two logs joined as README and the manual page say, each closed by its 0x1A,
    # which the pipeline drops: the report counts both. Message 1 on Monday
    # 1997-05-12 at 14, message 2 on Tuesday 1997-05-13 at 10: 2 messages in 2
    # days; abc's first post lies 2 days before the end, def's 1.
    a_log = message(1, "abc Foo", "97/05/12", "14") + b"\x1a"
    b_log = message(2, "def Bar", "97/05/13", "10") + b"\x1a"
    write_case("joined_logs", [], report(
        2, 2, "97.05.12(月)", "97.05.13(火)", 2, "   1.0000",
        ["   1  abc     " + " Foo" + " " * 13 + "   1 (   1/   0/  0) 97.05.12(月)    2   0.500",
         "   2  def     " + " Bar" + " " * 13 + "   1 (   1/   0/  0) 97.05.13(火)    1   1.000"],
        [0, 1, 1, 0, 0, 0, 0], hours_with(h10=1, h14=1),
        ["97.05.12(月)  #   初書き  abc     " + " Foo" + " " * 13 + "    1日"]),
        SCAN_ONLY, 0, linux_only=True,
        files={"a.LOG": a_log, "b.LOG": b_log,
               "pipeline": (JOIN_COMMAND + "\n").encode("ascii"),
               "cmd_lines": "".join(line + "\n" for line in WINDOWS_JOIN).encode("ascii")})

    # 99,999 messages on Sunday 1997-05-11 at 11 and 100,000 on Monday
    # 1997-05-12 at 12, all by one poster: counts of five and six digits side by
    # side in the breakdown. 199,999 messages in 2 days: 99999.5 a day.
    block = "Message  #    5  From:  abc Foo\\r\\nTime: 97/05/%s %s:10:00\\r\\nSubj: x\\r\\n"
    repeat = "99999 " + block % ("11", "11") + "\n" + "100000 " + block % ("12", "12") + "\n"
    write_case("six_digit_counts", ["in.LOG"], report(
        199999, 1, "97.05.11(日)", "97.05.12(月)", 2, "99999.5000",
        ["   1  abc     " + " Foo" + " " * 13 +
         "199999 (199999/   0/  0) 97.05.11(日)    2 99999.500"],
        [99999, 100000, 0, 0, 0, 0, 0], hours_with(h11=99999, h12=100000), NO_HISTORY),
        progress(range(100, 200000, 100)), 0, files={"in.repeat": repeat.encode("ascii")})


# How README and the manual page say to read several logs as one.
JOIN_COMMAND = "cat a.LOG b.LOG | tr -d '\\032' | bdtally /dev/stdin"
# The same in Windows' cmd, whose copy joins text files up to each one's 0x1A
# and writes one 0x1A at the end; windows_join.sh runs these lines under Wine.
WINDOWS_JOIN = ["copy a.LOG+b.LOG all.LOG", "bdtally all.LOG"]

if __name__ == "__main__":
    main()
