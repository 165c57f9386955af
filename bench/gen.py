#!/usr/bin/env python3
"""Writes one deterministic program twice, in Jix and in C, for side-by-side front-end timings.

    bench/gen.py --size BYTES --seed N --jix OUT.jix --c OUT.c

Both files hold the same program: many structs, then functions of 20 to 60 statements (typed let
and var, arithmetic and comparisons with nested parentheses, if / else-if chains, while loops,
calls with several arguments, field accesses, struct literals, returns). The program is plainly
well typed: int, bool and float64 values only, every call with the callee's arity and types, no
generics. A comparison never puts '<' and '>' in one line, so no '<' can read as the start of type
arguments. The Jix file is cut at the first function that reaches the size.
"""

import argparse
import random
import sys

WORDS = ["count", "total", "index", "width", "height", "offset", "limit", "step", "value", "delta",
         "left", "right", "score", "level", "depth", "size", "base", "scale", "weight", "rate"]

# Jix type, C type, and how a literal of that type is written in each language.
INT, FLOAT, BOOL = "int", "float64", "bool"
C_TYPE = {INT: "long", FLOAT: "double", BOOL: "int"}


class Program:
    def __init__(self, seed):
        self.rng = random.Random(seed)
        self.structs = []  # (name, [(field, type)])
        self.funcs = []    # (name, [(param, type)], return type)
        self.jix = []
        self.c = []
        self.jix_size = 0

    # ---- output -------------------------------------------------------------------------------

    def emit(self, jix_line, c_line):
        self.jix.append(jix_line)
        self.c.append(c_line)
        self.jix_size += len(jix_line) + 1

    # ---- structs ------------------------------------------------------------------------------

    def add_struct(self):
        r = self.rng
        name = "Rec%d" % len(self.structs)
        fields = []
        used = set()
        for _ in range(r.randint(2, 6)):
            word = r.choice(WORDS)
            if word in used:
                continue
            used.add(word)
            fields.append((word, r.choice([INT, INT, INT, FLOAT, BOOL])))
        if not any(t == INT for _, t in fields):
            fields.append(("id", INT))
        self.structs.append((name, fields))
        self.emit("struct %s {" % name, "struct %s {" % name)
        for f, t in fields:
            self.emit("    %s: %s" % (f, t), "    %s %s;" % (C_TYPE[t], f))
        self.emit("}", "};")
        self.emit("", "")

    # ---- expressions --------------------------------------------------------------------------

    def lit(self, t):
        r = self.rng
        if t == INT:
            # C gets a long literal, so that constant products do not overflow int.
            v = str(r.randint(0, 999))
            return v, v + "L"
        if t == FLOAT:
            v = "%d.%d" % (r.randint(0, 99), r.randint(0, 99))
            return v, v
        b = r.random() < 0.5
        return ("true" if b else "false"), ("1" if b else "0")

    def atom(self, scope, t):
        """A variable, a field of a struct variable, or a literal of type t."""
        r = self.rng
        choices = [v for v, vt in scope["vars"] if vt == t]
        fields = [(v, f) for v, sname in scope["structs"]
                  for f, ft in self.struct_fields(sname) if ft == t]
        roll = r.random()
        if fields and roll < 0.25:
            v, f = r.choice(fields)
            return "%s.%s" % (v, f), "%s.%s" % (v, f)
        if choices and roll < 0.8:
            v = r.choice(choices)
            return v, v
        return self.lit(t)

    def struct_fields(self, sname):
        return self.structs[int(sname[3:])][1]

    def arith(self, scope, t, depth=0):
        """An int or float64 expression with nested parentheses."""
        r = self.rng
        ops = ["+", "-", "*"] + (["%"] if t == INT else ["/"])
        j, c = self.atom(scope, t)
        for _ in range(r.randint(0, 3)):
            op = r.choice(ops)
            if depth < 2 and r.random() < 0.3:
                j2, c2 = self.arith(scope, t, depth + 1)
                j2, c2 = "(" + j2 + ")", "(" + c2 + ")"
            else:
                j2, c2 = self.atom(scope, t)
            if op in "%/":
                # A literal divisor keeps the C program free of a division by a zero constant.
                j2 = c2 = str(r.randint(2, 9)) + (".5" if t == FLOAT else "")
            j, c = "%s %s %s" % (j, op, j2), "%s %s %s" % (c, op, c2)
        return j, c

    def compare(self, scope, allow_lt):
        """A comparison of two arithmetic operands; '<' only when allowed on this line."""
        r = self.rng
        t = INT if r.random() < 0.8 else FLOAT
        ops = ["<=", ">=", "==", "!="] + (["<"] if allow_lt else [])
        a, ca = self.arith(scope, t, 1)
        b, cb = self.arith(scope, t, 1)
        op = r.choice(ops)
        return "(%s) %s (%s)" % (a, op, b), "(%s) %s (%s)" % (ca, op, cb)

    def cond(self, scope):
        """A bool condition: comparisons joined by && and ||, or a bool variable."""
        r = self.rng
        bools = [v for v, vt in scope["vars"] if vt == BOOL]
        if bools and r.random() < 0.15:
            v = r.choice(bools)
            return v, v
        # Only the last comparison of the line may use '<': nothing after it can close a list.
        n = r.randint(1, 3)
        parts = []
        for i in range(n):
            parts.append(self.compare(scope, i == n - 1))
        j, c = parts[0]
        for pj, pc in parts[1:]:
            op = r.choice(["&&", "||"])
            j, c = "%s %s %s" % (j, op, pj), "%s %s %s" % (c, op, pc)
        return j, c

    def value(self, scope, t):
        if t == BOOL:
            return self.cond(scope)
        return self.arith(scope, t)

    def call(self, scope, ret):
        """A call of an earlier function returning `ret`, or None."""
        r = self.rng
        cands = [f for f in self.funcs if f[2] == ret]
        if not cands:
            return None
        name, params, _ = r.choice(cands[-40:])
        args_j, args_c = [], []
        for _, pt in params:
            if pt.startswith("Rec"):
                vs = [v for v, sname in scope["structs"] if sname == pt]
                if not vs:
                    return None
                args_j.append(vs[-1])
                args_c.append(vs[-1])
            else:
                j, c = self.arith(scope, pt, 2) if pt != BOOL else self.compare(scope, False)
                args_j.append(j)
                args_c.append(c)
        return "%s(%s)" % (name, ", ".join(args_j)), "%s(%s)" % (name, ", ".join(args_c))

    def struct_lit(self, scope, sname):
        inits_j, inits_c = [], []
        for f, ft in self.struct_fields(sname):
            j, c = self.atom(scope, ft) if ft != BOOL else self.lit(BOOL)
            inits_j.append("%s: %s" % (f, j))
            inits_c.append(".%s = %s" % (f, c))
        return ("%s { %s }" % (sname, ", ".join(inits_j)),
                "(struct %s){ %s }" % (sname, ", ".join(inits_c)))

    # ---- statements ---------------------------------------------------------------------------

    def fresh(self, scope):
        scope["counter"][0] += 1
        return "%s_%d" % (self.rng.choice(WORDS), scope["counter"][0])

    def statements(self, scope, ind, budget, depth):
        r = self.rng
        emitted = 0
        while emitted < budget:
            roll = r.random()
            if depth < 2 and roll < 0.12:
                emitted += self.if_chain(scope, ind, depth)
            elif depth < 2 and roll < 0.2:
                emitted += self.while_loop(scope, ind, depth)
            elif roll < 0.45:
                self.let(scope, ind)
                emitted += 1
            elif roll < 0.55 and self.structs:
                self.struct_let(scope, ind)
                emitted += 1
            elif roll < 0.7:
                self.call_let(scope, ind)
                emitted += 1
            else:
                if not self.assign(scope, ind):
                    self.let(scope, ind)
                emitted += 1
        return emitted

    def let(self, scope, ind):
        r = self.rng
        t = r.choice([INT, INT, INT, FLOAT, BOOL])
        name = self.fresh(scope)
        mutable = t != BOOL and r.random() < 0.5
        j, c = self.value(scope, t)
        kw = "var" if mutable else "let"
        self.emit("%s%s %s: %s = %s" % (ind, kw, name, t, j), "%s%s %s = %s;" % (ind, C_TYPE[t], name, c))
        scope["vars"].append((name, t))
        if mutable:
            scope["mutable"].append((name, t))

    def struct_let(self, scope, ind):
        sname = self.rng.choice(self.structs)[0]
        name = self.fresh(scope)
        j, c = self.struct_lit(scope, sname)
        self.emit("%slet %s: %s = %s" % (ind, name, sname, j), "%sstruct %s %s = %s;" % (ind, sname, name, c))
        scope["structs"].append((name, sname))

    def call_let(self, scope, ind):
        t = self.rng.choice([INT, INT, FLOAT])
        got = self.call(scope, t)
        if got is None:
            self.let(scope, ind)
            return
        name = self.fresh(scope)
        self.emit("%slet %s: %s = %s" % (ind, name, t, got[0]), "%s%s %s = %s;" % (ind, C_TYPE[t], name, got[1]))
        scope["vars"].append((name, t))

    def assign(self, scope, ind):
        r = self.rng
        if not scope["mutable"]:
            return False
        name, t = r.choice(scope["mutable"])
        j, c = self.arith(scope, t)
        op = r.choice(["=", "=", "+=", "-="])
        self.emit("%s%s %s %s" % (ind, name, op, j), "%s%s %s %s;" % (ind, name, op, c))
        return True

    def block(self, scope, ind, depth):
        inner = {"vars": list(scope["vars"]), "mutable": list(scope["mutable"]),
                 "structs": list(scope["structs"]), "counter": scope["counter"]}
        return self.statements(inner, ind + "    ", self.rng.randint(1, 4), depth + 1)

    def if_chain(self, scope, ind, depth):
        r = self.rng
        j, c = self.cond(scope)
        self.emit("%sif %s {" % (ind, j), "%sif (%s) {" % (ind, c))
        n = 1 + self.block(scope, ind, depth)
        for _ in range(r.randint(0, 3)):
            j, c = self.cond(scope)
            self.emit("%s} else if %s {" % (ind, j), "%s} else if (%s) {" % (ind, c))
            n += self.block(scope, ind, depth)
        if r.random() < 0.6:
            self.emit("%s} else {" % ind, "%s} else {" % ind)
            n += self.block(scope, ind, depth)
        self.emit("%s}" % ind, "%s}" % ind)
        return n

    def while_loop(self, scope, ind, depth):
        j, c = self.cond(scope)
        self.emit("%swhile %s {" % (ind, j), "%swhile (%s) {" % (ind, c))
        n = 1 + self.block(scope, ind, depth)
        self.emit("%s}" % ind, "%s}" % ind)
        return n

    # ---- functions ----------------------------------------------------------------------------

    def add_func(self):
        r = self.rng
        name = "f%d" % len(self.funcs)
        params = []
        for i in range(r.randint(1, 5)):
            if self.structs and r.random() < 0.2:
                params.append(("p%d" % i, r.choice(self.structs)[0]))
            else:
                params.append(("p%d" % i, r.choice([INT, INT, INT, FLOAT, BOOL])))
        ret = r.choice([INT, INT, FLOAT])
        scope = {"vars": [(p, t) for p, t in params if not t.startswith("Rec")], "mutable": [],
                 "structs": [(p, t) for p, t in params if t.startswith("Rec")], "counter": [0]}
        jp = ", ".join("%s: %s" % (p, t) for p, t in params)
        cp = ", ".join("%s %s" % ("struct " + t if t.startswith("Rec") else C_TYPE[t], p) for p, t in params)
        self.emit("func %s(%s) -> %s {" % (name, jp, ret), "%s %s(%s) {" % (C_TYPE[ret], name, cp))
        self.statements(scope, "    ", r.randint(19, 59), 0)
        j, c = self.arith(scope, ret)
        self.emit("    return %s" % j, "    return %s;" % c)
        self.emit("}", "}")
        self.emit("", "")
        self.funcs.append((name, params, ret))


def generate(size, seed):
    p = Program(seed)
    p.emit("// Generated program, seed %d." % seed, "/* Generated program, seed %d. */" % seed)
    p.emit("", "")
    # About one struct per 25 functions, the first batch up front so that functions can use them.
    for _ in range(40):
        p.add_struct()
    while p.jix_size < size:
        if p.rng.random() < 0.04:
            p.add_struct()
        else:
            p.add_func()
    p.c.append("int main(void) { return 0; }")
    return "\n".join(p.jix) + "\n", "\n".join(p.c) + "\n"


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--size", type=int, required=True, help="target size of the Jix file in bytes")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--jix", required=True)
    ap.add_argument("--c", required=True)
    a = ap.parse_args()
    jix, c = generate(a.size, a.seed)
    with open(a.jix, "w") as f:
        f.write(jix)
    with open(a.c, "w") as f:
        f.write(c)
    return 0


if __name__ == "__main__":
    sys.exit(main())
