#!/usr/bin/env python3
"""Writes a made-up board log: N messages by P posters, Shift_JIS, CR LF.

Posters are drawn with Zipf-like activity (a few write most, a long tail writes
little) and every poster writes at least once. Messages are numbered from 1 and
dated forward, a few days at a time, so that a log of any size spans some months
to a few years; about a third are replies, and message texts stand between the
header blocks, now and then with a line too long for one piece. The log closes
with a 0x1A byte, as the host's own files do.

    tools/make_log.py --messages 300 --posters 40 --per-day 20 examples/sample.LOG
    tools/make_log.py --messages 600000 --posters 10000 --ids numbered big.LOG
    tools/make_log.py --messages 600000 --posters 10000 --text-lines 3 short.LOG
    tools/make_log.py --shape zeros --bytes 128000000 zeros.LOG

With --shape it writes instead a log that holds no header block at all, of the
size --bytes gives, to time what the reader does with such input.
"""

import argparse
import datetime
import random
import sys

FAMILY = ["山田", "佐藤", "鈴木", "高橋", "田中", "渡辺", "伊藤", "中村", "小林", "加藤",
          "吉田", "山本", "松本", "井上", "木村", "林", "清水", "森", "池田", "橋本"]
GIVEN = ["太郎", "花子", "一郎", "美咲", "健", "由美", "誠", "陽子", "翔", "さくら",
         "ひろし", "みどり", "ケン", "ユキ", "まこと"]
NICKS = ["ねこまんま", "ほしぞら", "かぜのたみ", "夜更かし", "通りすがり", "電脳少年",
         "パソ通おやじ", "ＭＩＤＩ職人", "ゲーマー", "旅人", "ＳＹＳＯＰ", "ぺんぎん"]
ASCII_NICKS = ["Foo", "Taro", "night owl", "Mac user", "DOS/V", "guest"]
TOPICS = ["新作ソフトの感想", "今夜のオフ会", "モデムの設定", "おすすめの本", "雑談",
          "掲示板の使い方", "天気の話", "パソコン通信の思い出", "質問です", "お知らせ",
          "音楽データ", "週末の予定"]
SENTENCES = ["こんばんは、お久しぶりです。", "それは知りませんでした。", "なるほど、参考になります。",
             "今日は雨でしたね。", "私も同じ意見です。", "詳しい方、教えてください。",
             "昨日ようやく設定が終わりました。", "次回もよろしくお願いします。",
             "ＲＥＳありがとうございました。", "２８．８ｋｂｐｓは速いですね。",
             "週末に秋葉原へ行ってきます。", "では、また。"]

ID_KINDS = {
    "mixed": "as hosts hand them out: mostly a prefix and a number (ZEL00359),\n"
             "              some short words, a few longer than the report's column",
    "numbered": "one prefix and the poster's number: ZEL00001, ZEL00002, ...",
    "shared-six": "eight bytes of which the first six are the same for everyone",
    "random": "eight random letters and digits",
}
SHAPES = {
    "one-line": "Shift_JIS text without a single line end",
    "zeros": "zero bytes only",
    "crs": "CR bytes only, which text mode drops",
    "m-lines": "short lines that all begin with M and open no block",
}
LINE_ENDS = {"crlf": b"\r\n", "lf": b"\n", "cr": b"\r"}

# Columns 0..23 of the message line: "Message  #", the number, "  From:  ".
NUMBER_WIDTH = 5
MAX_MESSAGES = 9999999  # seven digits still leave the ID in column 24
# The two-digit years of the header read as 1951..2050.
FIRST_YEAR, LAST_YEAR = 1951, 2050


def sjis(text):
    return text.encode("cp932")


def make_id(kind, index, rng):
    if kind == "numbered":
        return "ZEL%05d" % (index + 1)
    if kind == "shared-six":
        # The last two bytes from 157 single-byte characters: printable ASCII
        # without the blank, and the half-width katakana.
        symbols = [chr(c) for c in range(0x21, 0x7F)] + [bytes([c]).decode("cp932")
                                                           for c in range(0xA1, 0xE0)]
        if index >= len(symbols) ** 2:
            raise ValueError("shared-six IDs are enough for %d posters" % len(symbols) ** 2)
        return "ZELNET" + symbols[index // len(symbols)] + symbols[index % len(symbols)]
    if kind == "random":
        return "".join(rng.choice("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789")
                       for _ in range(8))
    kind = rng.random()
    if kind < 0.7:
        return "%s%05d" % (rng.choice(["ZEL", "GST", "NET"]), rng.randrange(100000))
    if kind < 0.95:
        return "".join(rng.choice("abcdefghijklmnopqrstuvwxyz") for _ in range(rng.randint(3, 8)))
    return "user" + str(rng.randrange(10 ** 8))  # longer than the ID column


def make_posters(count, id_kind, rng):
    posters = []
    seen = set()
    while len(posters) < count:
        poster_id = make_id(id_kind, len(posters), rng)
        if poster_id in seen:
            continue
        seen.add(poster_id)
        kind = rng.random()
        if kind < 0.5:
            handle = rng.choice(FAMILY) + rng.choice(GIVEN)
        elif kind < 0.85:
            handle = rng.choice(NICKS)
        else:
            handle = rng.choice(ASCII_NICKS)
        posters.append((sjis(poster_id), sjis(handle)))
    return posters


def choose_authors(messages, posters, rng):
    weights = [1.0 / (rank + 1) for rank in range(posters)]
    authors = rng.choices(range(posters), weights=weights, k=messages)
    counts = [0] * posters
    for a in authors:
        counts[a] += 1
    missing = [p for p in range(posters) if counts[p] == 0]
    spots = list(range(messages))
    rng.shuffle(spots)
    for spot in spots:
        if not missing:
            break
        if counts[authors[spot]] > 1:
            counts[authors[spot]] -= 1
            authors[spot] = missing.pop()
    return authors


def hour_weights():
    # Quiet mornings, busy evenings and late nights.
    return [6, 4, 2, 1, 1, 1, 1, 2, 3, 3, 4, 4, 5, 4, 4, 4, 5, 6, 7, 8, 10, 12, 12, 9]


def message_line(number, poster_id, handle):
    # A number too long for its five columns takes the blanks before "From:",
    # so that the ID still starts in column 24.
    digits = b"%*d" % (NUMBER_WIDTH, number)
    return b"Message  #" + digits + b"  From:  "[len(digits) - NUMBER_WIDTH:] + \
        poster_id + b" " + handle


def write_log(out, args):
    rng = random.Random(args.seed)
    posters = make_posters(args.posters, args.ids, rng)
    authors = choose_authors(args.messages, args.posters, rng)
    hours = hour_weights()
    day = datetime.date.fromisoformat(args.start)
    end = LINE_ENDS[args.line_ends]
    todays_hours = []
    chunks = []
    for number in range(1, args.messages + 1):
        if not todays_hours:
            if number > 1:
                day += datetime.timedelta(days=rng.choice([1, 1, 1, 2]))
            count = max(1, int(rng.expovariate(1.0 / args.per_day)))
            todays_hours = sorted(rng.choices(range(24), weights=hours, k=count), reverse=True)
        if day.year > LAST_YEAR:
            sys.exit("make_log.py: message %d falls in %d, past the two-digit years; "
                     "raise --per-day or start earlier" % (number, day.year))
        hour = todays_hours.pop()
        poster_id, handle = posters[authors[number - 1]]
        is_reply = number > 1 and rng.random() < 0.35
        topic = rng.choice(TOPICS)
        shown = number if args.wrap_after is None else (number - 1) % args.wrap_after + 1
        chunks.append(message_line(shown, poster_id, handle) + end)
        chunks.append(b"Time: %02d/%02d/%02d %2d:%02d:%02d"
                      % (day.year % 100, day.month, day.day, hour, rng.randrange(60), rng.randrange(60))
                      + end)
        chunks.append(b"Subj: %s%s" % (b"Re: " if is_reply else b"", sjis(topic)) + end)
        chunks.append(end)
        if is_reply:
            chunks.append(b"> " + sjis(rng.choice(SENTENCES)) + end)
        for _ in range(rng.randint(1, args.text_lines)):
            line = "".join(rng.choice(SENTENCES) for _ in range(rng.randint(1, 3)))
            if rng.random() < 0.02:
                line = line * 6  # now and then a line longer than 199 bytes
            chunks.append(sjis(line) + end)
        chunks.append(end)
        if len(chunks) > 4096:
            out.write(b"".join(chunks))
            chunks = []
    if not args.no_end_byte:
        chunks.append(b"\x1a")
    out.write(b"".join(chunks))


def shape_unit(shape, rng):
    """A few kilobytes of the shape, repeated to the size asked for."""
    if shape == "zeros":
        return bytes(4096)
    if shape == "crs":
        return b"\r" * 4096
    if shape == "one-line":
        return b"".join(sjis(rng.choice(SENTENCES)) for _ in range(200))
    # "Message #" with one blank, "Mail", "MIDI": each opens no block.
    lines = []
    for n in range(100):
        lines.append(rng.choice([b"Message #%5d  From:  ZEL%05d guest" % (n, rng.randrange(100000)),
                                 b"Mail: " + sjis(rng.choice(SENTENCES)),
                                 b"MIDI " + sjis(rng.choice(TOPICS))]) + b"\r\n")
    return b"".join(lines)


def write_shape(out, args):
    unit = shape_unit(args.shape, random.Random(args.seed))
    left = args.bytes
    while left > 0:
        piece = unit[:left]
        out.write(piece)
        left -= len(piece)


def main():
    parser = argparse.ArgumentParser(
        description=__doc__.split("\n\n")[0],
        formatter_class=argparse.RawDescriptionHelpFormatter,
        epilog="ID kinds (--ids):\n" +
               "".join("  %-11s %s\n" % item for item in ID_KINDS.items()) +
               "shapes (--shape):\n" +
               "".join("  %-11s %s\n" % item for item in SHAPES.items()))
    parser.add_argument("--messages", type=int, default=300, help="messages in the log (default 300)")
    parser.add_argument("--posters", type=int, default=40,
                        help="distinct posters, each with at least one message (default 40)")
    parser.add_argument("--ids", choices=ID_KINDS, default="mixed",
                        help="what the posters' IDs look like (default mixed, see below)")
    parser.add_argument("--seed", type=int, default=1,
                        help="seed of the random choices: the same seed gives the same log")
    parser.add_argument("--start", default="1997-05-01", help="day of the first message, YYYY-MM-DD")
    parser.add_argument("--per-day", type=float,
                        help="mean messages on a day with messages (default: messages / 600, "
                             "at least 1, so that any log spans some months to a few years)")
    parser.add_argument("--wrap-after", type=int, metavar="N",
                        help="number the messages after N from 1 again, as a board whose "
                             "numbering starts over (default: never; numbers over 99999 "
                             "take the blanks before From:)")
    parser.add_argument("--line-ends", choices=LINE_ENDS, default="crlf",
                        help="line ends: crlf as the host writes them (default), lf, or cr "
                             "alone, which reads as one single line")
    parser.add_argument("--text-lines", type=int, default=4, metavar="N",
                        help="the most lines of text a message has, at least one "
                             "(default 4: about 245 bytes a message; 3 gives short "
                             "messages of about 216 bytes)")
    parser.add_argument("--no-end-byte", action="store_true",
                        help="leave out the closing 0x1A byte")
    parser.add_argument("--shape", choices=SHAPES, help="write a log without header blocks instead")
    parser.add_argument("--bytes", type=int, default=1 << 20,
                        help="size of a --shape log (default 1 MiB)")
    parser.add_argument("output", help="the log to write, - for standard output")
    args = parser.parse_args()
    if args.shape is None:
        if args.posters < 1 or args.messages < args.posters:
            parser.error("need at least one poster and a message for every poster")
        if args.text_lines < 1:
            parser.error("--text-lines must be at least 1")
        if args.messages > MAX_MESSAGES:
            parser.error("at most %d messages: the message line has no room for more digits"
                         % MAX_MESSAGES)
        if args.per_day is None:
            args.per_day = max(1.0, args.messages / 600.0)
        if not FIRST_YEAR <= datetime.date.fromisoformat(args.start).year <= LAST_YEAR:
            parser.error("--start must lie in %d..%d, the years a two-digit year field reads as"
                         % (FIRST_YEAR, LAST_YEAR))
    write = write_shape if args.shape else write_log
    if args.output == "-":
        write(sys.stdout.buffer, args)
    else:
        with open(args.output, "wb") as out:
            write(out, args)


if __name__ == "__main__":
    main()
