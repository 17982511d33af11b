#!/usr/bin/python3
"""Writes tests/data/mt19937_vectors.txt: reference MT19937 streams from
numpy's legacy RandomState, the published generator.  The tests read the
file, so numpy is needed only to regenerate it.

RandomState(int) seeds by init_genrand, RandomState(list of ints) by
init_by_array; randint(0, 2**32, dtype=uint64) returns the raw tempered
words, one per output.  The seeds go in as a Python list: numpy squeezes a
one-element ndarray to a number and would seed that by init_genrand.

Line format (whitespace separated):
  number <seed> <n> <word 0> ... <word n-1>
  array <count> <seed 0> ... <seed count-1> <n> <word 0> ... <word n-1>
"""
import sys

import numpy as np

WORDS = 1500  # beyond two regenerations after the first 624


def stream(rs):
    return [int(w) for w in rs.randint(0, 2**32, size=WORDS, dtype=np.uint64)]


def array_seeds(count, salt):
    # Any words do; these spread over all 32 bits.
    return [(j * 2654435761 + salt) % 2**32 for j in range(count)]


def main(path):
    lines = ["# MT19937 reference outputs from numpy " + np.__version__ + " (tools/mt19937_vectors.py)"]
    for seed in (0, 1, 5489, 19650218, 0xFFFFFFFF):
        words = stream(np.random.RandomState(seed))
        lines.append(" ".join(map(str, ["number", seed, len(words)] + words)))
    arrays = [[0x123, 0x234, 0x345, 0x456], [0x12345678], array_seeds(624, 17),
              array_seeds(1000, 99), array_seeds(623, 5), array_seeds(625, 3)]
    for seeds in arrays:
        words = stream(np.random.RandomState(list(seeds)))
        lines.append(" ".join(map(str, ["array", len(seeds)] + seeds + [len(words)] + words)))
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "tests/data/mt19937_vectors.txt")
