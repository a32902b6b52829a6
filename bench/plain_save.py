#!/usr/bin/python3
"""The saves of the bench done plainly in Python, with the same forced writes
as SCALEPAD: the new file under a temporary name, forced to the disk; the
old file given the backup's name by a hard link; the new file renamed over
the old; the folder forced once.

  plain_save.py save DATABASE        the database with its last weight changed
  plain_save.py merge LOCAL OTHER    OTHER merged into LOCAL by date
"""
import os
import sys

RECORD = 15


def records(data):
    return [data[i:i + RECORD] for i in range(0, len(data), RECORD)]


def day(record):
    return (record[6:10], record[0:2], record[3:5])


def replace(database, new_bytes, backup):
    folder = os.path.dirname(database) or "."
    temporary = os.path.join(folder, "PLAIN.$$$")
    staging = os.path.join(folder, "PLAIN.$BK")
    with open(temporary, "wb") as f:
        f.write(new_bytes)
        f.flush()
        os.fsync(f.fileno())
    os.link(database, staging)
    os.replace(staging, os.path.join(folder, backup))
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
    with open(local, "rb") as f:
        head, mine = weights(f.read())
    with open(other, "rb") as f:
        _, theirs = weights(f.read())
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
    replace(local, count + head[1] + head[2] + b"".join(out), "PLAIN.BKK")


def save(database):
    with open(database, "rb") as f:
        held = records(f.read())
    last = int(held[0])
    held[last - 1] = held[last - 1][:10] + b" 149 "
    replace(database, b"".join(held), "PLAIN.BAK")


if __name__ == "__main__":
    {"save": save, "merge": merge}[sys.argv[1]](*sys.argv[2:])
