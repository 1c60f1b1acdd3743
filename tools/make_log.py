#!/usr/bin/env python3
"""Writes a made-up board log: N messages by P posters, Shift_JIS, CR LF.

Posters are drawn with Zipf-like activity (a few write most, a long tail writes
little), every poster writes at least once, messages are numbered from 1 (after 99999 from 1 again) and dated
forward over several days and hours, about a third are replies, and message texts
stand between the header blocks. The log closes with a 0x1A byte.

    tools/make_log.py --messages 300 --posters 40 examples/sample.LOG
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


def sjis(text):
    return text.encode("cp932")


def make_posters(count, rng):
    posters = []
    seen = set()
    while len(posters) < count:
        kind = rng.random()
        if kind < 0.7:
            poster_id = "%s%05d" % (rng.choice(["ZEL", "GST", "NET"]), rng.randrange(100000))
        elif kind < 0.95:
            poster_id = "".join(rng.choice("abcdefghijklmnopqrstuvwxyz") for _ in range(rng.randint(3, 8)))
        else:
            poster_id = "user" + str(rng.randrange(10 ** 8))  # longer than the ID column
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
        posters.append((poster_id.encode("ascii"), sjis(handle)))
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


def write_log(out, messages, posters_wanted, seed, start, per_day):
    rng = random.Random(seed)
    posters = make_posters(posters_wanted, rng)
    authors = choose_authors(messages, posters_wanted, rng)
    hours = hour_weights()
    day = datetime.date.fromisoformat(start)
    todays_hours = []
    chunks = []
    for number in range(1, messages + 1):
        if not todays_hours:
            if number > 1:
                day += datetime.timedelta(days=rng.choice([1, 1, 1, 2]))
            count = max(1, int(rng.expovariate(1.0 / per_day)))
            todays_hours = sorted(rng.choices(range(24), weights=hours, k=count), reverse=True)
        hour = todays_hours.pop()
        poster_id, handle = posters[authors[number - 1]]
        is_reply = number > 1 and rng.random() < 0.35
        topic = rng.choice(TOPICS)
        # The number has five columns; a board past 99999 starts again from 1.
        shown = (number - 1) % 99999 + 1
        chunks.append(b"Message  #%5d  From:  %s %s\r\n" % (shown, poster_id, handle))
        chunks.append(b"Time: %02d/%02d/%02d %2d:%02d:%02d\r\n"
                      % (day.year % 100, day.month, day.day, hour, rng.randrange(60), rng.randrange(60)))
        chunks.append(b"Subj: %s%s\r\n" % (b"Re: " if is_reply else b"", sjis(topic)))
        chunks.append(b"\r\n")
        if is_reply:
            chunks.append(b"> " + sjis(rng.choice(SENTENCES)) + b"\r\n")
        for _ in range(rng.randint(1, 4)):
            line = "".join(rng.choice(SENTENCES) for _ in range(rng.randint(1, 3)))
            if rng.random() < 0.02:
                line = line * 6  # now and then a line longer than 199 bytes
            chunks.append(sjis(line) + b"\r\n")
        chunks.append(b"\r\n")
        if len(chunks) > 4096:
            out.write(b"".join(chunks))
            chunks = []
    chunks.append(b"\x1a")
    out.write(b"".join(chunks))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--messages", type=int, default=300)
    parser.add_argument("--posters", type=int, default=40)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--start", default="1997-05-01", help="first day, YYYY-MM-DD")
    parser.add_argument("--per-day", type=float, default=20.0, help="mean messages a day")
    parser.add_argument("output", help="the log to write, - for standard output")
    args = parser.parse_args()
    if args.posters < 1 or args.messages < args.posters:
        parser.error("need at least one poster and a message for every poster")
    if args.output == "-":
        write_log(sys.stdout.buffer, args.messages, args.posters, args.seed, args.start, args.per_day)
    else:
        with open(args.output, "wb") as out:
            write_log(out, args.messages, args.posters, args.seed, args.start, args.per_day)


if __name__ == "__main__":
    main()
