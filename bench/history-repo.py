#!/usr/bin/env python3
"""Writes a git fast-import stream of a generated project's history to standard output:
FILES sources of both syntaxes in 40 folders, then COMMITS commits that each edit five of
them as people do, a few lines added and removed here and there, the same for every run
(a fixed seed, fixed dates).

Usage: history-repo.py COMMITS FILES | git fast-import --quiet
"""

import random
import sys

C_LINES = ["int x = 1;\n", "// a comment\n", "\n", "/* opens\n", "inside\n", "closes */\n",
           "a = b; /* inline */ c = d;\n", "x; // tail\n", "return x;\n"]
ASM_LINES = ["mov ax, 1\n", "; a comment\n", "\n", "add ax, bx ; tail\n", "comment ~\n",
             "inside\n", "~ closes it\n", "push bx\n"]


def source(path, rng):
    lines = ASM_LINES if path.endswith(".asm") else C_LINES
    return [rng.choice(lines) for _ in range(rng.randint(20, 300))]


def edited(path, text, rng):
    lines = ASM_LINES if path.endswith(".asm") else C_LINES
    text = list(text)
    for _ in range(rng.randint(1, 4)):
        at = rng.randint(0, len(text))
        del text[at:at + rng.randint(0, 3)]
        text[at:at] = [rng.choice(lines) for _ in range(rng.randint(0, 5))]
    return text


def data(out, payload):
    out.write(b"data %d\n" % len(payload))
    out.write(payload)
    out.write(b"\n")


def main():
    commits, files = int(sys.argv[1]), int(sys.argv[2])
    rng = random.Random(25)
    out = sys.stdout.buffer
    paths = [f"src/m{n % 40:02d}/f{n:05d}{('.c', '.h', '.asm')[n % 3]}" for n in range(files)]
    texts = {}
    for number in range(1, commits + 1):
        changed = paths if number == 1 else rng.sample(paths, 5)
        out.write(b"commit refs/heads/main\n")
        out.write(b"committer Ada <ada@example.org> %d +0000\n" % (1700000000 + number * 60))
        data(out, b"commit %d" % number)
        for path in changed:
            texts[path] = edited(path, texts[path], rng) if path in texts else source(path, rng)
            out.write(b"M 100644 inline %s\n" % path.encode())
            data(out, "".join(texts[path]).encode())
        out.write(b"\n")


if __name__ == "__main__":
    main()
