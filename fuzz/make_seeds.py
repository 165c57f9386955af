#!/usr/bin/env python3
"""Seed corpus and dictionary for the fuzz targets.

Seeds: every string literal of the test sources (adjacent literals joined, escapes decoded, raw
strings kept as written), the bundled input _selfhost/src/ast.jix, and a few generated programs in
the style of the benchmark's source writer. Dictionary: every keyword, punctuation mark and
directive of bootstrap/token_kinds.def, plus the openers of literals and comments.

usage: make_seeds.py REPO_ROOT SEED_DIR DICT_FILE
"""
import hashlib
import os
import random
import re
import sys

SIMPLE_ESCAPES = {"n": "\n", "t": "\t", "r": "\r", "0": "\0", "\\": "\\", '"': '"', "'": "'",
                  "a": "\a", "b": "\b", "f": "\f", "v": "\v", "?": "?"}


def decode_escapes(body):
    out = bytearray()
    i = 0
    while i < len(body):
        c = body[i]
        if c != "\\" or i + 1 == len(body):
            out += c.encode("utf-8", "surrogateescape")
            i += 1
            continue
        e = body[i + 1]
        if e == "x":
            m = re.match(r"[0-9A-Fa-f]+", body[i + 2:])
            if m:
                out.append(int(m.group(0), 16) & 0xFF)
                i += 2 + len(m.group(0))
                continue
        elif e in "01234567":
            m = re.match(r"[0-7]{1,3}", body[i + 1:])
            out.append(int(m.group(0), 8) & 0xFF)
            i += 1 + len(m.group(0))
            continue
        out += SIMPLE_ESCAPES.get(e, e).encode("utf-8", "surrogateescape")
        i += 2
    return bytes(out)


RAW_OPEN = re.compile(r'"([^()\\\s"]{0,16})\(')


def string_literals(text):
    """The C++ string literals of one source, adjacent ones joined, as bytes."""
    pieces = []  # (start, end, bytes)
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            i = text.find("\n", i)
            i = n if i < 0 else i
        elif text.startswith("/*", i):
            i = text.find("*/", i + 2)
            i = n if i < 0 else i + 2
        elif c == "#" and (i == 0 or text[i - 1] == "\n"):
            i = text.find("\n", i)  # preprocessor lines: include paths are no input
            i = n if i < 0 else i
        elif c == "'":
            j = i + 1
            while j < n and text[j] != "'":
                j += 2 if text[j] == "\\" else 1
            i = j + 1
        elif c == '"':
            raw = RAW_OPEN.match(text, i) if text[i - 1:i] == "R" else None
            if raw:
                delim = ")" + raw.group(1) + '"'
                end = text.find(delim, raw.end())
                end = n if end < 0 else end
                pieces.append((i, end + len(delim), text[raw.end():end].encode("utf-8", "surrogateescape")))
                i = end + len(delim)
            else:
                j = i + 1
                while j < n and text[j] != '"' and text[j] != "\n":
                    j += 2 if text[j] == "\\" else 1
                pieces.append((i, j + 1, decode_escapes(text[i + 1:j])))
                i = j + 1
        else:
            i += 1
    joined = []
    for start, end, value in pieces:
        gap = text[joined[-1][1]:start] if joined else None
        if gap is not None and re.fullmatch(r"\s*", gap):
            joined[-1] = (joined[-1][0], end, joined[-1][2] + value)
        else:
            joined.append((start, end, value))
    return [value for _, _, value in joined]


# ---- generated programs, in the style of the benchmark's source writer ----------------------

NOUNS = ["node", "count", "buffer", "index", "total", "name", "value", "offset", "left", "right",
         "item", "token", "scope", "entry"]
TYPES = ["i32", "i64", "u8", "u32", "f64", "bool", "Str", "&Node", "&mut Buffer", "own Entry",
         "*u8", "Vec<i32>", "int"]
# No bare "<" or ">": `a < b > c {` reads as type arguments and a struct literal, and the rest of
# the function as its fields.
BINARY_OPS = ["+", "-", "*", "/", "%", "<<", ">>", "&", "|", "^", "==", "!=", "<=", ">=", "&&", "||"]
NUMBERS = ["0", "1", "42", "1024", "0xFF", "0x1Fu8", "0b1010", "0o17", "3.14", "2.5e-3", "1.0f32",
           "7u64", "255u8", "1e9"]
STRINGS = ['"hello"', '"value: \\n"', '"tab\\tseparated"', '"\\x41\\x42"', 'c8"bytes"']
CHARS = ["'a'", "'\\n'", "'0'", "'\\''", "c32'x'"]


class ProgramWriter:
    def __init__(self, seed):
        self.rng = random.Random(seed)
        self.out = []

    def ident(self):
        s = self.rng.choice(NOUNS)
        if self.rng.randrange(3) == 0:
            s += "_" + self.rng.choice(NOUNS)
        return s

    def operand(self):
        k = self.rng.randrange(6)
        if k == 0:
            return self.rng.choice(NUMBERS)
        if k == 1:
            return self.ident() + "." + self.ident()
        if k == 2:
            return "%s(%s, %s)" % (self.ident(), self.ident(), self.rng.choice(NUMBERS))
        if k == 3:
            return "%s[%s]" % (self.ident(), self.ident())
        return self.ident()

    def expr(self, depth=0):
        e = self.operand()
        for _ in range(self.rng.randrange(3)):
            e += " " + self.rng.choice(BINARY_OPS) + " "
            e += "(" + self.expr(depth + 1) + ")" if depth < 2 and self.rng.randrange(4) == 0 else self.operand()
        return e

    def statement(self, ind, depth):
        k = self.rng.randrange(9) if depth < 2 else self.rng.randrange(5)
        w = self.out.append
        if k == 0:
            w("%slet %s = %s;\n" % (ind, self.ident(), self.rng.choice(STRINGS)))
        elif k == 1:
            w("%svar %s: %s = %s;\n" % (ind, self.ident(), self.rng.choice(TYPES), self.expr()))
        elif k == 2:
            w("%s%s += %s;  // running total\n" % (ind, self.ident(), self.expr()))
        elif k == 3:
            w("%slet c = %s;\n" % (ind, self.rng.choice(CHARS)))
        elif k == 4:
            w("%s%s(%s, &mut %s);\n" % (ind, self.ident(), self.expr(), self.ident()))
        elif k == 5:
            w("%sif %s {\n" % (ind, self.expr()))
            self.block(ind + "    ", depth + 1)
            w("%s} else {\n" % ind)
            self.block(ind + "    ", depth + 1)
            w("%s}\n" % ind)
        elif k == 6:
            w("%sfor i in 0..=%s {\n" % (ind, self.ident()))
            self.block(ind + "    ", depth + 1)
            w("%s}\n" % ind)
        elif k == 7:
            w("%swhile %s {\n" % (ind, self.expr()))
            self.block(ind + "    ", depth + 1)
            w("%s}\n" % ind)
        else:
            w("%smatch %s {\n" % (ind, self.ident()))
            for i in range(2 + self.rng.randrange(3)):
                w("%s    Kind::Variant%d(x) => %s,\n" % (ind, i, self.expr()))
            w("%s    _ => %s,\n%s}\n" % (ind, self.rng.choice(NUMBERS), ind))

    def block(self, ind, depth):
        for _ in range(1 + self.rng.randrange(4)):
            self.statement(ind, depth)

    def build(self, target):
        w = self.out.append
        item = 0
        while sum(map(len, self.out)) < target:
            k = self.rng.randrange(6)
            if k == 0:
                w("/* Record %d. */\npub struct Rec%d {\n" % (item, item))
                for _ in range(2 + self.rng.randrange(5)):
                    w("    %s: %s,\n" % (self.ident(), self.rng.choice(TYPES)))
                w("}\n\n")
            elif k == 1:
                w("enum Kind%d {\n" % item)
                for i in range(2 + self.rng.randrange(4)):
                    w("    Variant%d%s,\n" % (i, "(%s)" % self.rng.choice(TYPES) if self.rng.randrange(2) else ""))
                w("}\n\n")
            else:
                if self.rng.randrange(3) == 0:
                    w("@[Checked]\n")
                params = ", ".join("%s: %s" % (self.ident(), self.rng.choice(TYPES))
                                   for _ in range(self.rng.randrange(4)))
                w("func compute%d(%s) -> %s {\n" % (item, params, self.rng.choice(TYPES)))
                self.block("    ", 0)
                if self.rng.randrange(8) == 0:
                    w("    let raw = `multi\nline ` + #file;\n")
                w("    return %s;\n}\n\n" % self.expr())
            item += 1
        return "".join(self.out).encode()


# ---- dictionary ------------------------------------------------------------------------------

EXTRA_WORDS = ['"', "'", "`", "//", "/*", "*/", "\\n", "\\x", "c8\"", "c16\"", "c32'", "0x", "0b",
               "0o", "1e", "u8", "i64", "f32", "'a", "@[Checked]", "@[Shared]", "@[Import(lib: ",
               "true", "false", "int", "bool", "Self", "\n", "\t"]


def dictionary_entries(token_kinds):
    words = re.findall(r'JIX_(?:KEYWORD|PUNCT|DIRECTIVE)\(\w+, "([^"]*)"\)', token_kinds)
    seen, out = set(), []
    for w in words + EXTRA_WORDS:
        if w not in seen:
            seen.add(w)
            out.append(w)
    return out


def dict_line(word):
    escaped = "".join(c if 0x20 <= ord(c) < 0x7F and c not in '"\\' else "\\x%02X" % ord(c) for c in word)
    return '"%s"\n' % escaped


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__.strip().splitlines()[-1])
    root, seed_dir, dict_file = sys.argv[1:]
    os.makedirs(seed_dir, exist_ok=True)
    seeds = set()
    for base, _, files in os.walk(os.path.join(root, "tests")):
        for f in sorted(files):
            if f.endswith(".cpp"):
                with open(os.path.join(base, f), encoding="utf-8", errors="surrogateescape") as fh:
                    seeds.update(s for s in string_literals(fh.read()) if len(s) >= 2)
    with open(os.path.join(root, "_selfhost", "src", "ast.jix"), "rb") as fh:
        seeds.add(fh.read())
    for seed, size in ((1, 2000), (2, 4000), (3, 16000), (4, 60000)):
        seeds.add(ProgramWriter(seed).build(size))
    for s in seeds:
        with open(os.path.join(seed_dir, hashlib.sha1(s).hexdigest()), "wb") as fh:
            fh.write(s)
    with open(os.path.join(root, "bootstrap", "token_kinds.def"), encoding="utf-8") as fh:
        entries = dictionary_entries(fh.read())
    with open(dict_file, "w", encoding="ascii") as fh:
        fh.write("# Keywords, punctuation and directives of the language; literal and comment openers.\n")
        fh.writelines(dict_line(w) for w in entries)
    print("%d seeds in %s, %d dictionary entries in %s" % (len(seeds), seed_dir, len(entries), dict_file))


if __name__ == "__main__":
    main()
