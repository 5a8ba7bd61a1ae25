#!/usr/bin/env python3
"""Writes large, realistic sources for timing zemlo.

  generate.py c SIZE_MIB FILE      C-family code: functions, indentation, blank lines,
                                   line comments, block comments, trailing comments
  generate.py asm SIZE_MIB FILE    assembler as MASM sources hold it: tabs, upper case,
                                   ";" after code and inside quotes, ruled comment
                                   headers, long lines of data, comment blocks
  generate.py semicolons SIZE_MIB FILE
                                   assembler where nearly every line holds ";": the most
                                   traces per byte, output larger than the input
  generate.py lone SIZE_MIB FILE   nothing but lines of a lone ";": 2 bytes a line, the
                                   densest traces there are
  generate.py headers SIZE_MIB FILE
                                   real C: the headers under /usr/include, concatenated
                                   in the order of their names, again and again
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


REGISTERS = ["ax", "bx", "cx", "dx", "si", "di", "eax", "ebx", "ecx", "edx", "esi", "edi"]
MNEMONICS = ["mov", "add", "sub", "cmp", "xor", "and", "or", "test", "lea", "shl"]


def operand(rng):
    r = rng.random()
    if r < 0.5:
        return rng.choice(REGISTERS)
    if r < 0.7:
        return f"{rng.randint(0, 255):02X}h"
    if r < 0.85:
        return f"[{rng.choice(['bx', 'si', 'di', 'bp'])}+{rng.randint(0, 64)}]"
    return rng.choice(NAMES)


def asm_instruction(rng):
    """An instruction as MASM sources write it: tabs between the fields, upper or lower
    case, and often a comment after the code."""
    text = f"\t{rng.choice(MNEMONICS)}\t{operand(rng)},{operand(rng)}"
    if rng.random() < 0.25:
        text = text.upper()
    if rng.random() < 0.45:
        text += "\t" * rng.randint(1, 3) + "; " + phrase(rng, 2, 6)
    return text


def asm_chunk(rng):
    """What MASM sources hold: procedures under ruled comment headers, instructions with
    tabs and trailing comments, some in upper case, data with ";" inside quotes, long
    lines of data, directives, and comment blocks with delimiters of their own."""
    out = []
    r = rng.random()
    if r < 0.015:
        delimiter = rng.choice("~!@*^")
        out.append(f"{rng.choice(['comment', 'COMMENT', 'Comment'])} {delimiter}")
        for _ in range(rng.randint(2, 12)):
            out.append("\t" + phrase(rng).replace("comment", "remark"))
        out.append(f"{delimiter}")
        return out
    if r < 0.08:
        name = rng.choice(NAMES).capitalize() + rng.choice(NAMES).capitalize()
        rule = ";" + rng.choice("-=*") * rng.randint(40, 76)
        out += ["", rule, f"; {name}: {phrase(rng)}", f";\t{phrase(rng)}", rule,
                f"{name}\t{rng.choice(['PROC', 'proc'])}\t{rng.choice(['NEAR', 'FAR', 'uses esi edi'])}"]
        return out
    if r < 0.11:
        label = rng.choice(NAMES) + str(rng.randint(0, 99))
        text = phrase(rng, 2, 6)
        if rng.random() < 0.5:
            text = text.replace(" ", ";", 1)  # a ";" inside the quotes
        out.append(f"{label}\tdb\t'{text}',0Dh,0Ah,'$'\t; {phrase(rng, 1, 4)}")
        return out
    if r < 0.13:
        values = ",".join(f"0{rng.randint(0, 255):02X}h" for _ in range(rng.randint(30, 90)))
        out.append(f"\t{rng.choice(['db', 'DB'])}\t{values}")
        return out
    if r < 0.15:
        out.append(rng.choice(["\t.model\tsmall", "\tinclude\tmacros.inc", "\tassume\tcs:code",
                               "\t.code", "\t.data", "\tALIGN\t4", f"@@{rng.randint(1, 9)}:",
                               "\tret", "\tENDP", "\tpush\tbp", "\tpop\tbp"]))
        return out
    for _ in range(rng.randint(3, 12)):
        s = rng.random()
        if s < 0.70:
            out.append(asm_instruction(rng))
        elif s < 0.78:
            out.append(f"\t; {phrase(rng, 2, 6)}")
        elif s < 0.84:
            out.append(f"; {phrase(rng)}")
        elif s < 0.93:
            out.append("")
        else:
            out.append(f"{rng.choice(NAMES)}:\t{rng.choice(['jmp', 'jnz', 'call'])}\t{rng.choice(NAMES)}")
    return out


def lone_semicolon_chunk(rng):
    return [";"] * 64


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


def write_headers(path, size_mib):
    import os
    headers = []
    for folder, subfolders, files in os.walk("/usr/include"):
        subfolders.sort()
        headers += [os.path.join(folder, name) for name in sorted(files) if name.endswith(".h")]
    target = size_mib * 1024 * 1024
    written = 0
    with open(path, "wb") as out:
        while written < target:
            for header in headers:
                try:
                    with open(header, "rb") as source:
                        text = source.read()
                except OSError:
                    continue
                if not text.endswith(b"\n"):
                    text += b"\n"
                if written + len(text) > target:
                    text = text[: target - written]
                    text = text[: text.rfind(b"\n") + 1]
                    out.write(text)
                    return
                out.write(text)
                written += len(text)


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
    if len(sys.argv) != 4 or sys.argv[1] not in (
            "c", "asm", "semicolons", "lone", "headers", "tree", "project"):
        sys.exit(__doc__)
    kind, amount, path = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    if kind == "tree":
        write_tree(amount, path)
    elif kind == "project":
        write_project(amount, path)
    elif kind == "headers":
        write_headers(path, amount)
    else:
        chunks = {"c": c_function, "asm": asm_chunk, "semicolons": semicolon_chunk,
                  "lone": lone_semicolon_chunk}
        write_sized(path, amount, chunks[kind])


if __name__ == "__main__":
    main()
