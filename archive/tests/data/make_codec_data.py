#!/usr/bin/env python3
"""Makes the committed codec streams in this folder.

codec_lzh_hand.bin      a coLZH stream built here from the coding rules, with
codec_lzh_hand_text.bin the text it decodes to
codec_lzh_rebuild.bin   a longer coLZH stream built the same way, long enough for
codec_lzh_rebuild_text.bin  the adaptive tree to be rebuilt twice

Run it from any directory.
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))


class Tree:
    """The adaptive code of coLZH, straight from its rules."""
    N = 314
    T = 2 * N - 1
    R = T - 1

    def __init__(self):
        self.freq = [0] * (self.T + 1)
        self.son = [0] * self.T
        self.parent = [0] * (self.T + self.N)
        for s in range(self.N):
            self.freq[s] = 1
            self.son[s] = s + self.T
            self.parent[s + self.T] = s
        i = 0
        for n in range(self.N, self.T):
            self.freq[n] = self.freq[i] + self.freq[i + 1]
            self.son[n] = i
            self.parent[i] = self.parent[i + 1] = n
            i += 2
        self.freq[self.T] = 0xFFFF
        self.parent[self.R] = 0
        self.rebuilds = 0

    def code(self, s):
        bits = []
        node = self.parent[s + self.T]
        while node != self.R:
            up = self.parent[node]
            bits.append(node - self.son[up])
            node = up
        return bits[::-1]

    def rebuild(self):
        j = 0
        for i in range(self.T):
            if self.son[i] >= self.T:
                self.freq[j] = (self.freq[i] + 1) // 2
                self.son[j] = self.son[i]
                j += 1
        i = 0
        for j in range(self.N, self.T):
            f = self.freq[i] + self.freq[i + 1]
            k = j - 1
            while f < self.freq[k]:
                k -= 1
            k += 1
            self.freq[k + 1:j + 1] = self.freq[k:j]
            self.son[k + 1:j + 1] = self.son[k:j]
            self.freq[k] = f
            self.son[k] = i
            i += 2
        for i in range(self.T):
            k = self.son[i]
            self.parent[k] = i
            if k < self.T:
                self.parent[k + 1] = i

    def update(self, s):
        if self.freq[self.R] == 0x8000:
            self.rebuild()
            self.rebuilds += 1
        n = self.parent[s + self.T]
        while True:
            self.freq[n] += 1
            k = self.freq[n]
            if k > self.freq[n + 1]:
                l = n + 1
                while k > self.freq[l]:
                    l += 1
                l -= 1
                self.freq[n] = self.freq[l]
                self.freq[l] = k
                i = self.son[n]
                self.parent[i] = l
                if i < self.T:
                    self.parent[i + 1] = l
                j = self.son[l]
                self.son[l] = i
                self.parent[j] = n
                if j < self.T:
                    self.parent[j + 1] = n
                self.son[n] = j
                n = l
            n = self.parent[n]
            if n == 0:
                break


def offset_bits(offset):
    # Upper six bits: lengths 3,4,5,6,7,8 for 1,3,8,12,24,16 values, codes in order.
    groups = [(1, 3), (3, 4), (8, 5), (12, 6), (24, 7), (16, 8)]
    p = offset >> 6
    first = 0
    for count, length in groups:
        if p < count:
            code = (first >> (8 - length)) + p
            return [(code >> (length - 1 - k)) & 1 for k in range(length)] + \
                   [(offset >> (5 - k)) & 1 for k in range(6)]
        p -= count
        first += count << (8 - length)
    raise ValueError(offset)


def lzh_stream(steps):
    """Codes (symbol, offset) steps: symbol < 256 a literal, else a match of
    symbol - 253 bytes copied from offset + 1 bytes back (the window starts as
    spaces). Returns the stream, the text and the number of tree rebuilds."""
    tree = Tree()
    bits = []
    out = bytearray()
    window = bytearray(b" " * 4036 + b"\0" * 60)
    r = 4036
    for symbol, offset in steps:
        bits += tree.code(symbol)
        tree.update(symbol)
        if symbol < 256:
            out.append(symbol)
            window[r] = symbol
            r = (r + 1) % 4096
        else:
            bits += offset_bits(offset)
            source = (r - offset - 1) % 4096
            for k in range(symbol - 253):
                b = window[(source + k) % 4096]
                out.append(b)
                window[r] = b
                r = (r + 1) % 4096
    while len(bits) % 8:
        bits.append(0)
    stream = bytes(int("".join(map(str, bits[i:i + 8])), 2) for i in range(0, len(bits), 8))
    return stream, bytes(out), tree.rebuilds


def lzh_hand_steps():
    """Literals, a match into the space-filled window, an overlapping match."""
    return [(256 + 1, 700), (ord("Z"), None), (256 + 2, 0), (ord("u"), None), (ord("b"), None),
            (256 + 7, 1), (256 + 57, 5), (ord("!"), None)]


def lzh_rebuild_steps():
    """About 70000 symbols: skewed literals and short matches, so that the
    counts grow unevenly and each rebuild reorders the tree."""
    steps = []
    x = 12345
    alphabet = b"eeeeeeeetttaaoinshrdlu \r\n.,"
    produced = 0
    for n in range(70000):
        x = (x * 1103515245 + 12345) & 0x7FFFFFFF
        if produced > 100 and (x >> 8) % 8 == 0:
            length = 3 + (x >> 12) % 6
            steps.append((256 + length - 3, (x >> 16) % min(produced, 4000)))
            produced += length
        else:
            steps.append((alphabet[(x >> 10) % len(alphabet)], None))
            produced += 1
    return steps


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


if __name__ == "__main__":
    stream, out, _ = lzh_stream(lzh_hand_steps())
    write("codec_lzh_hand.bin", stream)
    write("codec_lzh_hand_text.bin", out)
    stream, out, rebuilds = lzh_stream(lzh_rebuild_steps())
    assert rebuilds >= 2, rebuilds
    write("codec_lzh_rebuild.bin", stream)
    write("codec_lzh_rebuild_text.bin", out)
