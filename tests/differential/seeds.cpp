// Small hand-written programs, each around a handful of the analyser's edge cases; the mutator
// starts from these as well as from generated programs.
#include "program_gen.h"

namespace jix::full::differential {

// Each entry is one whole program, mixing well-formed code with deliberate mistakes, so correcting
// a line removes the case it covers. In the constants seed, `2 + 3 * 4` gives 14 only if
// multiplication binds tighter. In the next, `h` defines `k` as 7 and calls `g`, which finds `k`
// only through its caller; `loopy` and `fib` have no base case, so evaluation needs a limit of its
// own; and `sq(2)` is 4, so the assertion `q == 5` fails. In the ownership seed, `unchecked`
// repeats a read after a move from `moves` without the `@[Checked]` attribute.
const std::vector<std::string>& seedPrograms() {
  // Built once, on the first call. The raw literals pass backslashes through unchanged, so `\t`
  // and `\x41` reach the analyser as escape sequences to decode. A program must not contain a
  // closing parenthesis directly followed by a double quote, which would end its literal early.
  // The comma after each literal matters as well: without it, two neighbouring literals join into
  // a single program and the list silently gets shorter. Line order inside a program counts too,
  // since several names are used before they are declared, such as `B` in `const F = B + 1`.
  static const std::vector<std::string> seeds = {
      // constants: folding, order, overflow, division, literals
      R"(const A = 2 + 3 * 4;
const N = -5;
const M = N * 2;
const D = 7 / 2;
const E = -7 % 2;
const Z = 7 / 0;
const O = 9223372036854775807 + 1;
const H = 0x10;
const L = 1 < 2 && 3 > 2;
const S = "a\tb";
const Q = "\"hi\"";
const R = Q;
const BT = `raw\x41`;
const EQ = true == true;
const F = B + 1;
const B = 2;
const A = 5;
const SELF = SELF + 1;
)",
      // constant functions and dynamic scoping
      R"(const func sq(n: int) -> int { return n * n; }
const func g() -> int { return k; }
const func h() -> int { let k = 7; return g(); }
const func pick(c: bool) -> int { if false { return 1; } else if c { return 2; } else { return 3; } }
const func loopy(n: int) -> int { return loopy(n + 1); }
const func fib(n: int) -> int { return fib(n - 1) + fib(n - 2); }
const C = sq(4);
const C2 = sq(4, 5);
const C3 = sq();
const G = g();
const HH = h();
const P = pick(true);
const LP = loopy(0);
const FB = fib(30);
const BLK = { let x = 2; x * 3 };
const BLK2 = { 1; 2 };
const BLK3 = { if y > 0 { return 1; } 5 };
func main() {
  static_assert sq(3) == 9, "sq broken";
  static_assert 1 == 2, "one is not two";
  static_assert 1 == 2, 42;
  static_assert 5;
  comptime { let q = sq(2); static_assert q == 5; }
  #emit "text";
  #emit 42;
  #emit S2;
}
const S2 = "emitted";
)",
      // duplicates of every kind pair
      R"(func f() {}
func f() {}
func g();
func g() { let a = 1; }
func g();
struct S {}
func S() {}
func T() {}
struct T {}
extern func e(x: int) -> int;
func e() {}
extern func e2();
func e2();
func e3() {}
extern func e3();
struct e4 {}
extern func e4();
import a::f5;
func f5() {}
func f6() {}
import a::f6;
enum Color { Red, Green }
const Color_Red = 1;
const Color_Blue = 2;
enum Color { Blue }
type Color = int;
interface Color {}
union Color { x: int; }
const Color = 3;
import x::{Color, Fresh};
import y::Color::*;
)",
      // methods by name and extend blocks
      R"(struct Point { x: int, y: int }
func Point_len(self: Point) -> int { return self.x; }
func Point_(self: Point) {}
func Point_not(me: Point) {}
func Early_len(self: Early) -> int { return 0; }
struct Early {}
enum En { A }
func En_len(self: En) {}
struct P {}
struct P_x {}
func P_x_y(self: P_x) {}
func P_z_w(self: P) {}
extend Vec<T> {
  func get(self: &Vec<T>, i: int) -> T;
  func map<U>(self: Vec<T>) -> U;
}
extend Box {
  func map<U>(self: Box) -> U;
  func area(self: Box) -> int { return 1; }
  func scale(self: Box, k: int) -> int { return k; }
}
extend Empty {}
extend int { func abs(self: int) -> int { return self; } }
extend str { func shout(self: String) {} }
struct Box { value: int }
func main() {
  let b = Box { value: 1 };
  b.area();
  b.area(1);
  b.scale();
  b.scale("x");
  let p: &Box = &b;
  p.area();
  let n: int = 3;
  n.abs();
  let s: String = "s";
  s.shout();
  let pt = Point { x: 1, y: 2 };
  pt.len();
  pt.not();
  let v: Vec<int> = b;
  v.get(1);
  b.len();
  q.m();
}
)",
      // aliases and type-parameter bindings
      R"(type T = int;
func id<T>(x: T) -> T { return x; }
func useT(a: T) { let b: T = "s"; }
interface I { type Item; func get(self: &Self) -> Item; }
func itemUser(x: Item) { let y: int = x; }
func g<Item>(x: Item) {}
func itemUser2(x: Item) { let y: int = x; }
type A = A;
type Alias = Point;
struct Point { x: int }
func main() {
  let a: Alias = Point { x: 1 };
  a.x;
  let n = id(5);
  let m: String = id(5);
  let k = id<int>(undefined);
  let j = id<*int>(p);
  let r = id;
  let r2 = id<int>;
}
)",
      // generics, inference, bounds
      R"(interface Shape { func area(self: &Self) -> int; func name(self: &Self) -> String; }
struct Sq { side: int }
struct Circle {}
extend Sq for Shape { func area(self: &Sq) -> int { return 1; } func name(self: &Sq) -> String { return "sq"; } }
extend int { func area(self: int) -> int { return self; } func name(self: int) -> String { return "i"; } }
extend Circle {}
func needs<T: Shape>(x: T) -> T { return x; }
func needs2<T: Nothing>(x: T) {}
func f<T>(a: T, b: T) -> T { return a; }
func g<T>(p: &T, q: &T) -> T { return *p; }
func h<T>(p: own T) -> T { return p; }
func h2<T>(p: *T) -> T { return *p; }
func k<T>() -> T;
func r<'a>(x: &'a int) {}
func two<T, U>(a: T, b: U) -> (T, U);
func main() {
  let s = Sq { side: 2 };
  needs(s);
  needs(&s);
  needs(5);
  needs(Circle {});
  needs2(5);
  needs2(s);
  let x: int32 = 1;
  let y: int = 2;
  let z: int8 = 3;
  f(x, y);
  f(y, x);
  f(z, s);
  g(&x, &y);
  g(&x, &x);
  h(s);
  h2(null);
  k();
  r(&y);
  r();
  let t = two(1, "a");
  let sl = [1, 2];
  needs(sl);
  let d: &dyn Shape = &s;
  d.area();
  d.area(1);
  d.size();
  let fa = d.area;
  let e: &dyn Nope = &s;
  e.area;
  *d;
  d[0];
}
)",
      // ownership rules
      R"(struct Box { value: int }
func Consume(b: own Box) {}
func Swap(a: &mut int, b: &mut int) {}
func Three(a: &mut int, b: &mut int, c: &mut int) {}
func Two(a: own Box, b: own Box) {}
@[Checked]
func moves(p: own Box) -> Box {
  var b: own Box = Box { value: 1 };
  var c: own Box = b;
  b.value;
  var d: Box = Box { value: 2 };
  Consume(d);
  d.value;
  var e: own Box = Box { value: 3 };
  Consume(e);
  e = Box { value: 4 };
  e.value;
  var f: Box = Box { value: 5 };
  var g = f;
  f.value;
  let q = p;
  p.value;
  Consume(p);
  p.value;
  Two(g, g);
  g = Box { value: 6 };
  g.value;
  var x: int = 1;
  var y: int = 2;
  Swap(&x, &x);
  Swap(&x, &y);
  Swap(&mut x, &mut x);
  Swap(borrow &mut x, borrow &mut x);
  Three(&x, &x, &x);
  let r: &int = &x;
  *r = 42;
  let m: &mut int = &x;
  *m = 42;
  *undeclared = 1;
  var h: own Box = Box { value: 7 };
  h = h;
  if true { Consume(h); } else { h.value; }
  { let h = 1; h; }
  var w: own Box = Box { value: 8 };
  return w;
  w.value;
}
func unchecked() {
  var b: own Box = Box { value: 1 };
  var c: own Box = b;
  b.value;
  let r: &int = &c;
  *r = 1;
}
@[Checked]
func loops(b: Box) {
  while true { b.value; Consume(b); }
  b.value;
}
)",
      // expressions: operators and forms
      R"(struct Pt { x: int }
enum Opt { Some(int, String), Pair(first: int), None }
union Un { a: int; b: float; }
struct Foo_Data { x: int }
func main(named: Unknown) {
  for u in 0 {
  let a = x + 1;
  let b = 1 + 2;
  let c = 1.5 + 2;
  let p = Pt { x: 1 };
  let d = p + 1;
  let e = "a" + "b";
  let f = !u;
  let g = u && true;
  let h = u == 1;
  let i = -true;
  let j = ~true;
  var bb: bool = true;
  ++bb;
  bb++;
  var n: int = 1;
  let k = &n;
  let l = *k;
  let m = *5;
  let o = 1 | 2.5;
  let q = 1 == "a";
  let pp: *int = null;
  let r = null == pp;
  n += "s";
  let s = [1, "a", true];
  let t = [];
  let w = "abc"[0];
  let sl: int[] = [1];
  let y = sl[0];
  let z = sl["a"];
  let aa = 5[0];
  let ab = Nope { a: 1 };
  let ac = Pt { value: undefinedName };
  let ad = (5)?;
  let ae = (5)!;
  let af = (n as float32);
  let ag = {};
  let ah = { let a2 = 1; a2 };
  a2;
  let ai = match n { 1 => 1, 2 => u, _ => "s" };
  let aj = match n { x => x, (x, x) => x };
  let o2 = Opt::Some;
  let o3 = Opt_Some;
  let ov: Opt = o2;
  ov.tag;
  ov.data;
  ov.data.Some_0;
  ov.data.Some_1;
  ov.data.first;
  ov.data.Some_2;
  ov.value;
  let un: Un = u;
  un.a;
  un.z;
  let upn: *Un = null;
  upn.z;
  let fd: Foo_Data = u;
  fd.x;
  let ppt: * *Pt = null;
  ppt.x;
  let ptr: *Pt = null;
  ptr.x;
  ptr.z;
  n.x;
  u.x;
  let range = 1..2.0;
  let tern = bb
    ? 1 : "a";
  let cast = sizeof(int) + #line;
  let file: String = #file;
  let nm = named == 1;
  }
}
)",
      // calls
      R"(func f(a: int, b: int) -> int { return a; }
async func work(n: int) {}
func plain(n: int) {}
struct Box { value: int }
func main(x: int) {
  f(1);
  f(1, "x");
  f(u, 2);
  let bx = Box { value: 1 };
  f(bx, 1);
  g();
  x();
  Box::make();
  spawn work(1);
  spawn plain(1);
  spawn a::b();
  spawn undeclared();
  let w = work.await;
  f(...[1, 2]);
  let y = (f)(1, 2);
  let z = f<int>(1, 2);
  a::f(1);
}
)",
      // statements and scopes
      R"(struct S { x: int }
func main(p: int) {
  let p = 1;
  if true { let p = 2; }
  let x: int = s;
  let s2: S = 5;
  var v;
  if u { }
  if true { } else if 1 { } else { }
  while 1 { }
  do { let inner = undefinedInBody; } while 2;
  for i in 5 { i + 1; i.x; }
  loop { break; }
  return 1;
  break;
  continue;
  static_assert x == 1;
  let a = 1;
  let a = 2;
  { let a = 3; let a = 4; }
  func nested() {}
  struct Inner { y: int }
  let iv: Inner = Inner { y: 1 };
  Inner;
  match p { 1 => 2, _ => 3 }
}
func generic<T>(x: T) { undeclaredInGeneric; }
func life<'a>(x: &'a int) { undeclaredInLifetime; }
func bodyless(x: int);
module m { func inner() {} const HC = 1; }
extern { func ext(); counter: int; }
extern ev: int;
func usesHidden() { inner(); HC; counter; ev; ext(); }
)",
  };
  // The caller gets a reference to the shared list, which lives until the program ends; code that
  // wants to alter a seed has to work on its own copy.
  return seeds;
}

}  // namespace jix::full::differential
