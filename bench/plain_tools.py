#!/usr/bin/env python3
"""The data tools' jobs done plainly, for the bench to compare with.

  plain_tools.py merge LOCAL OTHER   merges OTHER into LOCAL by date
  plain_tools.py save DATABASE       rewrites DATABASE with its last weight changed
  plain_tools.py import LOG DATABASE reads LOG (date-time, kilograms, ... as the
                                     import bench writes it) with the csv module
                                     and writes DATABASE new: one weight in
                                     whole pounds per day, the latest of the day

Each keeps the old file as a backup, writes the new one under a temporary
name, forces both to the disk and renames the new one over the old, as the
program does. Prints the seconds the job took (interpreter start left out).
"""
import csv
import math
import os
import sys
import time

RECORD = 15


def records(data):
    return [data[i:i + RECORD] for i in range(0, len(data), RECORD)]


def day(record):
    text = record[:10].decode("ascii")
    return (text[6:10], text[0:2], text[3:5])


def write_synced(path, data):
    with open(path, "wb") as f:
        f.write(data)
        f.flush()
        os.fsync(f.fileno())


def replace(database, new_bytes, old_bytes, backup):
    folder = os.path.dirname(database) or "."
    temporary = os.path.join(folder, "PLAIN.$$$")
    write_synced(temporary, new_bytes)
    write_synced(os.path.join(folder, backup), old_bytes)
    os.replace(temporary, database)
    fd = os.open(folder, os.O_RDONLY)
    os.fsync(fd)
    os.close(fd)


def weights(data):
    held = records(data)
    last = int(held[0])
    kept = held[3:last]
    while kept and float(kept[-1][10:15]) == 0:
        kept.pop()
    return held, kept


def merge(local, other):
    old = open(local, "rb").read()
    head, mine = weights(old)
    _, theirs = weights(open(other, "rb").read())
    out, i, j = [], 0, 0
    while i < len(mine) and j < len(theirs):
        a, b = day(mine[i]), day(theirs[j])
        if a <= b:
            out.append(mine[i])
            i += 1
            j += a == b
        else:
            out.append(theirs[j])
            j += 1
    out += mine[i:] + theirs[j:]
    count = (" %d" % (len(out) + 3)).encode().ljust(RECORD)
    replace(local, count + head[1] + head[2] + b"".join(out), old, "PLAIN.BKK")


def save(database):
    old = open(database, "rb").read()
    held = records(old)
    last = int(held[0])
    held[last - 1] = held[last - 1][:10] + b" 149 "
    replace(database, b"".join(held), old, "PLAIN.BAK")


def import_log(log, database):
    days = {}
    with open(log, newline="", encoding="utf-8-sig") as f:
        rows = csv.reader(f)
        next(rows)
        for row in rows:
            when, kilograms = row[0], row[1]
            pounds = math.floor(float(kilograms) * 2.20462262185 + 0.5)
            if not 90 <= pounds <= 500:
                continue
            day, moment = when[:10], when[11:]
            if day not in days or moment >= days[day][0]:
                days[day] = (moment, pounds)
    out = [("%s-%s-%s%4d " % (d[5:7], d[8:10], d[0:4], days[d][1])).encode() for d in sorted(days)]
    head = [(" %d" % (len(out) + 3)).encode().ljust(RECORD), b" 150".ljust(RECORD), b"Ann".ljust(RECORD)]
    folder = os.path.dirname(database) or "."
    temporary = os.path.join(folder, "PLAIN.$$$")
    write_synced(temporary, b"".join(head + out))
    os.replace(temporary, database)


def main():
    job, paths = sys.argv[1], sys.argv[2:]
    start = time.perf_counter()
    if job == "merge":
        merge(*paths)
    elif job == "import":
        import_log(*paths)
    else:
        save(*paths)
    print("%.6f" % (time.perf_counter() - start))


if __name__ == "__main__":
    main()
