#!/usr/bin/env python3
"""Writes large, realistic sources for timing zemlo.

  generate.py c SIZE_MIB FILE      C-family code: functions, indentation, blank lines,
                                   line comments, block comments, trailing comments
  generate.py asm SIZE_MIB FILE    assembler: about half the lines hold ";", with a few
                                   comment blocks
  generate.py semicolons SIZE_MIB FILE
                                   assembler where nearly every line holds ";": the most
                                   traces per byte, output larger than the input
  generate.py tree COUNT FOLDER    COUNT C sources of a few hundred lines each
  generate.py project COUNT FOLDER a project of COUNT sources in nested folders: mostly
                                   small C files and headers, a fifth assembler, and a
                                   few large files (4 to 16 MiB) of both syntaxes

The text comes from a fixed seed, so every run writes the same bytes.
"""
import random
import sys

NAMES = ["count", "index", "buffer", "length", "result", "node", "entry", "value", "flags",
         "offset", "limit", "total", "state", "line", "token", "table", "queue", "item"]
TYPES = ["int", "long", "size_t", "char *", "struct node *", "unsigned", "double", "bool"]
WORDS = ["the", "next", "value", "is", "kept", "for", "later", "when", "a", "line", "ends",
         "here", "and", "we", "check", "it", "again", "before", "returning", "to", "caller"]


def phrase(rng, low=3, high=9):
    return " ".join(rng.choice(WORDS) for _ in range(rng.randint(low, high)))


def c_function(rng):
    name = rng.choice(NAMES) + "_" + rng.choice(NAMES)
    out = []
    if rng.random() < 0.5:
        out.append("/*")
        for _ in range(rng.randint(1, 4)):
            out.append(" * " + phrase(rng))
        out.append(" */")
    elif rng.random() < 0.5:
        out.append("// " + phrase(rng))
    out.append(f"static {rng.choice(TYPES)} {name}({rng.choice(TYPES)} {rng.choice(NAMES)})")
    out.append("{")
    for _ in range(rng.randint(3, 25)):
        indent = "    " * rng.randint(1, 3)
        r = rng.random()
        a, b = rng.choice(NAMES), rng.choice(NAMES)
        if r < 0.45:
            out.append(f"{indent}{a} = {b} + {rng.randint(0, 99)};")
        elif r < 0.55:
            out.append(f"{indent}if ({a} < {b}) {{")
            out.append(f"{indent}    {a} = {b}[{rng.randint(0, 9)}]; // {phrase(rng, 2, 5)}")
            out.append(f"{indent}}}")
        elif r < 0.65:
            out.append(f"{indent}// {phrase(rng)}")
        elif r < 0.72:
            out.append(f"{indent}/* {phrase(rng)} */")
        elif r < 0.80:
            out.append("")
        elif r < 0.88:
            out.append(f"{indent}for (int i = 0; i < {a}; ++i)")
            out.append(f"{indent}    {b} += {a} / 2;")
        else:
            out.append(f'{indent}printf("%d\\n", {a});')
    out.append(f"    return {rng.choice(NAMES)};")
    out.append("}")
    out.append("")
    return out


def asm_chunk(rng):
    out = []
    r = rng.random()
    if r < 0.02:
        delimiter = rng.choice("~!@")
        out.append(f"comment {delimiter}")
        for _ in range(rng.randint(2, 6)):
            out.append("    " + phrase(rng).replace("comment", "remark"))
        out.append(f"{delimiter} end of block")
        return out
    for _ in range(rng.randint(4, 12)):
        s = rng.random()
        reg = rng.choice(["ax", "bx", "cx", "dx", "si", "di"])
        if s < 0.30:
            out.append(f"        mov {reg}, {rng.randint(0, 255)}       ; {phrase(rng, 2, 5)}")
        elif s < 0.45:
            out.append(f"; {phrase(rng)}")
        elif s < 0.52:
            out.append(f"        ; {phrase(rng, 2, 6)}")
        elif s < 0.85:
            out.append(f"        add {reg}, {rng.choice(['ax', 'bx', '1', '2'])}")
        elif s < 0.93:
            out.append("")
        else:
            out.append(f"{rng.choice(NAMES)}:  push {reg}")
    return out


def semicolon_chunk(rng):
    reg = rng.choice(["ax", "bx", "cx", "dx"])
    return [rng.choice([f"; {phrase(rng, 1, 3)}", f"  mov {reg}, 1 ; {phrase(rng, 1, 2)}",
                        f"    ; {phrase(rng, 1, 2)}", "ret;"]) for _ in range(16)]


def write_sized(path, size_mib, make_chunk):
    rng = random.Random(20261222)
    # A few MiB of distinct text, repeated to the size asked for.
    lines = []
    length = 0
    while length < 4 * 1024 * 1024:
        for line in make_chunk(rng):
            lines.append(line)
            length += len(line) + 1
    block = ("\n".join(lines) + "\n").encode()
    target = size_mib * 1024 * 1024
    with open(path, "wb") as out:
        written = 0
        while written + len(block) <= target:
            out.write(block)
            written += len(block)
        rest = block[: target - written]
        out.write(rest[: rest.rfind(b"\n") + 1])


def write_tree(count, folder):
    import os
    rng = random.Random(7)
    os.makedirs(folder, exist_ok=True)
    for n in range(count):
        lines = []
        while len(lines) < rng.randint(100, 600):
            lines.extend(c_function(rng))
        with open(os.path.join(folder, f"unit{n:05d}.c"), "w") as out:
            out.write("\n".join(lines) + "\n")


def line_pool(rng, make_chunk, size):
    lines = []
    length = 0
    while length < size:
        for line in make_chunk(rng):
            lines.append(line)
            length += len(line) + 1
    return lines


def pool_slice(rng, pool, size):
    """Whole lines of the pool from a random place, about size bytes of them."""
    start = rng.randrange(len(pool))
    out = []
    length = 0
    while length < size:
        line = pool[(start + len(out)) % len(pool)]
        out.append(line)
        length += len(line) + 1
    return ("\n".join(out) + "\n").encode()


def write_project(count, folder):
    """Sizes as in a real tree: most files a few KiB, some tens of KiB, a handful huge."""
    import os
    rng = random.Random(14)
    pools = {"c": line_pool(rng, c_function, 2 << 20), "asm": line_pool(rng, asm_chunk, 1 << 20)}
    large = {count // 7: "c", count // 3: "asm", count // 2: "c", (2 * count) // 3: "asm",
             (5 * count) // 6: "c"}
    for n in range(count):
        if n in large:
            syntax, suffix, size = large[n], "." + large[n], rng.randint(4 << 20, 16 << 20)
        else:
            syntax = "asm" if rng.random() < 0.2 else "c"
            suffix = rng.choice([".asm", ".inc"]) if syntax == "asm" else rng.choice(
                [".c", ".c", ".c", ".h", ".cpp"])
            size = min(int(rng.lognormvariate(8.5, 1.0)), 400 << 10)
        sub = os.path.join(folder, f"mod{n // 400:02d}", f"part{(n // 40) % 10}")
        os.makedirs(sub, exist_ok=True)
        with open(os.path.join(sub, f"file{n:05d}{suffix}"), "wb") as out:
            out.write(pool_slice(rng, pools[syntax], size))


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("c", "asm", "semicolons", "tree", "project"):
        sys.exit(__doc__)
    kind, amount, path = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    if kind == "tree":
        write_tree(amount, path)
    elif kind == "project":
        write_project(amount, path)
    else:
        chunks = {"c": c_function, "asm": asm_chunk, "semicolons": semicolon_chunk}
        write_sized(path, amount, chunks[kind])


if __name__ == "__main__":
    main()
