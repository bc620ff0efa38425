#!/usr/bin/env python3
"""Writes a damaged copy of a one-file program, for the damage table of the tests.

    damage_one_file.py PROGRAM OUT KIND

KIND: truncated (cut in the middle of the stored files), outside (a stored
file's offset moved past the end of the file), overlap (the first stored
file's size grown into the next), path (a stored name with a path in it),
appended (bytes added at the end). The trailer is rewritten with a right checksum, so that only the
damage named is there to find.
"""
import struct
import sys
import zlib

FOOTER = struct.Struct("<IIII8s")


def read_trailer(data):
    table_size, count, _crc, version, signature = FOOTER.unpack(data[-FOOTER.size:])
    assert signature == b"ZUB1FILE" and version == 1, "not a one-file program"
    table = data[-FOOTER.size - table_size:-FOOTER.size]
    entries, at = [], 0
    for _ in range(count):
        offset, size, length = struct.unpack_from("<qqB", table, at)
        entries.append([offset, size, table[at + 17:at + 17 + length]])
        at += 17 + length
    return data[:-FOOTER.size - table_size], entries


def write_trailer(body, entries):
    table = b"".join(struct.pack("<qqB", o, s, len(n)) + n for o, s, n in entries)
    return body + table + FOOTER.pack(len(table), len(entries), zlib.crc32(table), 1, b"ZUB1FILE")


def main():
    program, out, kind = sys.argv[1:4]
    data = open(program, "rb").read()
    body, entries = read_trailer(data)
    segment = next(e for e in entries if e[2].lower() == b"disk.001")
    first = min(entries, key=lambda e: e[0])
    if kind == "truncated":
        damaged = data[:(first[0] + len(body)) // 2]
    elif kind == "appended":
        damaged = data + b"appended by a careless copy"
    elif kind == "outside":
        segment[0] += len(data)
        damaged = write_trailer(body, entries)
    elif kind == "overlap":
        first[1] += 100
        damaged = write_trailer(body, entries)
    elif kind == "path":
        segment[2] = b"..\\..\\windows\\disk.001"
        damaged = write_trailer(body, entries)
    else:
        sys.exit("unknown damage " + kind)
    open(out, "wb").write(damaged)


if __name__ == "__main__":
    main()
