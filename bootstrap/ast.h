// The syntax tree: the module, its declarations, statements, expressions, written types and
// patterns, and the value records kept in lists inside nodes.
//
// Every node is owned by its module's arena and refers to other nodes by plain pointers; lists
// inside nodes live in the same arena. The texts the parser puts in the tree view the token list's
// storage, which the module keeps alive (Module::tokenTexts); texts made later go into the arena.
// Nodes are trivially destructible, so the arena frees them all at once. Each family's kinds and their fields are
// declared once, in ast_nodes.def; the enumerations, the payload storage, the checked accessors
// (e.exprCallArgs(), d.declFuncName()) and the kind names are generated from that table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "ast_nodes.def"
#include "token.h"

namespace jix::JIX_NS {

struct Expr;
struct Stmt;
struct TypeExpr;
struct Pattern;
struct Decl;
struct Block;

// A text held by the tree; it views bytes the module keeps alive (its token texts or its arena).
using Name = std::string_view;

// Raised when a node field is read on a node of another kind.
class FieldAccessError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// Raised when a list is indexed out of range.
class ListIndexError : public std::out_of_range {
 public:
  using std::out_of_range::out_of_range;
};

[[noreturn]] void throwListIndexError(size_t index, size_t size);

// A list inside a node: a view of elements stored in the module's arena. Lists are built whole
// (AstArena::copyList) and replaced whole.
template <class T>
class List {
 public:
  List() = default;
  List(T* data, uint32_t size) : data_(data), size_(size) {}

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }
  T& operator[](size_t i) {
    if (i >= size_) [[unlikely]] throwListIndexError(i, size_);
    return data_[i];
  }
  const T& operator[](size_t i) const {
    if (i >= size_) [[unlikely]] throwListIndexError(i, size_);
    return data_[i];
  }
  T& front() { return (*this)[0]; }
  T& back() { return (*this)[size_ - 1]; }
  const T& front() const { return (*this)[0]; }
  const T& back() const { return (*this)[size_ - 1]; }

 private:
  T* data_ = nullptr;
  uint32_t size_ = 0;
};

enum UseKind : uint8_t { ukSingle = 0, ukGlob = 1, ukMulti = 2 };

// One per directive #line to #module used as an expression. ORDER: as the directive tokens.
enum IntrinsicKind : uint8_t { ikLine, ikColumn, ikFile, ikFunction, ikDate, ikTime, ikModule };

// ---- value records --------------------------------------------------------------------------

struct Param {
  SourceLocation loc;
  Name name;
  TypeExpr* type = nullptr;
  bool isVariadic = false;
  Expr* defaultValue = nullptr;
};

struct TypeParam {
  Name name;
  List<Name> bounds;
  bool isLifetime = false;
};

struct StructField {
  SourceLocation loc;
  bool isPub = false;
  Name name;
  TypeExpr* type = nullptr;
};

struct UnionField {
  SourceLocation loc;
  bool isPub = false;
  Name name;
  TypeExpr* type = nullptr;
};

struct NameTypePair {
  Name name;
  TypeExpr* type = nullptr;
};

struct EnumVariant {
  SourceLocation loc;
  Name name;
  List<TypeExpr*> payloadTypes;
  List<NameTypePair> namedFields;
  Name discriminant;
};

struct FieldInit {
  Name name;
  Expr* value = nullptr;
};

struct FieldPattern {
  Name name;
  Pattern* pattern = nullptr;
};

struct MatchArm {
  SourceLocation loc;
  Pattern* pattern = nullptr;
  Expr* body = nullptr;
};

struct ElseIf {
  SourceLocation loc;
  Expr* cond = nullptr;
  Block* body = nullptr;
};

struct Block {
  SourceLocation loc;
  List<Stmt*> stmts;
};

// ---- kind enumerations ----------------------------------------------------------------------

#define JIX_AST_ENUM_KIND(k) k,
#define JIX_AST_ENUM_ALIAS(k, shared) k,
#define JIX_AST_IGNORE1(a)
#define JIX_AST_IGNORE3(a, b, c)

enum ExprKind : uint8_t {
  JIX_EXPR_NODES(JIX_AST_ENUM_KIND, JIX_AST_IGNORE3, JIX_AST_IGNORE1, JIX_AST_ENUM_ALIAS) kExprKindCount
};
enum StmtKind : uint8_t {
  JIX_STMT_NODES(JIX_AST_ENUM_KIND, JIX_AST_IGNORE3, JIX_AST_IGNORE1, JIX_AST_ENUM_ALIAS) kStmtKindCount
};
enum TypeExprKind : uint8_t {
  JIX_TYPE_EXPR_NODES(JIX_AST_ENUM_KIND, JIX_AST_IGNORE3, JIX_AST_IGNORE1, JIX_AST_ENUM_ALIAS)
      kTypeExprKindCount
};
enum PatternKind : uint8_t {
  JIX_PATTERN_NODES(JIX_AST_ENUM_KIND, JIX_AST_IGNORE3, JIX_AST_IGNORE1, JIX_AST_ENUM_ALIAS)
      kPatternKindCount
};
enum DeclKind : uint8_t {
  JIX_DECL_NODES(JIX_AST_ENUM_KIND, JIX_AST_IGNORE3, JIX_AST_IGNORE1, JIX_AST_ENUM_ALIAS) kDeclKindCount
};

static_assert(kExprKindCount == (kFullLevel ? 29 : 28));
static_assert(kStmtKindCount == 15 && kTypeExprKindCount == 10 && kPatternKindCount == 8 &&
              kDeclKindCount == 13);

// The member's name ("ekCall", "dkFunc"), or "" for a value outside the enumeration.
std::string_view exprKindName(ExprKind kind);
std::string_view stmtKindName(StmtKind kind);
std::string_view typeExprKindName(TypeExprKind kind);
std::string_view patternKindName(PatternKind kind);
std::string_view declKindName(DeclKind kind);

// ---- node payloads --------------------------------------------------------------------------

namespace detail {

#define JIX_AST_PAYLOAD_KIND(k) struct k##Fields {
#define JIX_AST_PAYLOAD_FIELD(k, T, name) T name{};
#define JIX_AST_PAYLOAD_END(k) \
  }                            \
  ;
#define JIX_AST_PAYLOAD_ALIAS(k, shared)

JIX_EXPR_NODES(JIX_AST_PAYLOAD_KIND, JIX_AST_PAYLOAD_FIELD, JIX_AST_PAYLOAD_END, JIX_AST_PAYLOAD_ALIAS)
JIX_STMT_NODES(JIX_AST_PAYLOAD_KIND, JIX_AST_PAYLOAD_FIELD, JIX_AST_PAYLOAD_END, JIX_AST_PAYLOAD_ALIAS)
JIX_TYPE_EXPR_NODES(JIX_AST_PAYLOAD_KIND, JIX_AST_PAYLOAD_FIELD, JIX_AST_PAYLOAD_END, JIX_AST_PAYLOAD_ALIAS)
JIX_PATTERN_NODES(JIX_AST_PAYLOAD_KIND, JIX_AST_PAYLOAD_FIELD, JIX_AST_PAYLOAD_END, JIX_AST_PAYLOAD_ALIAS)
JIX_DECL_NODES(JIX_AST_PAYLOAD_KIND, JIX_AST_PAYLOAD_FIELD, JIX_AST_PAYLOAD_END, JIX_AST_PAYLOAD_ALIAS)

#define JIX_AST_UNION_KIND(k) k##Fields k;

union ExprPayload {
  ExprPayload() {}
  JIX_EXPR_NODES(JIX_AST_UNION_KIND, JIX_AST_IGNORE3, JIX_AST_IGNORE1, JIX_AST_PAYLOAD_ALIAS)
};
union StmtPayload {
  StmtPayload() {}
  JIX_STMT_NODES(JIX_AST_UNION_KIND, JIX_AST_IGNORE3, JIX_AST_IGNORE1, JIX_AST_PAYLOAD_ALIAS)
};
union TypeExprPayload {
  TypeExprPayload() {}
  JIX_TYPE_EXPR_NODES(JIX_AST_UNION_KIND, JIX_AST_IGNORE3, JIX_AST_IGNORE1, JIX_AST_PAYLOAD_ALIAS)
};
union PatternPayload {
  PatternPayload() {}
  JIX_PATTERN_NODES(JIX_AST_UNION_KIND, JIX_AST_IGNORE3, JIX_AST_IGNORE1, JIX_AST_PAYLOAD_ALIAS)
};
union DeclPayload {
  DeclPayload() {}
  JIX_DECL_NODES(JIX_AST_UNION_KIND, JIX_AST_IGNORE3, JIX_AST_IGNORE1, JIX_AST_PAYLOAD_ALIAS)
};

// The kind whose payload a kind uses: itself, or the earlier kind it shares its fields with.
#define JIX_AST_SHARED_KIND(k) k,
#define JIX_AST_SHARED_ALIAS(k, shared) shared,
inline constexpr ExprKind kExprPayloadKind[] = {
    JIX_EXPR_NODES(JIX_AST_SHARED_KIND, JIX_AST_IGNORE3, JIX_AST_IGNORE1, JIX_AST_SHARED_ALIAS)};
inline constexpr StmtKind kStmtPayloadKind[] = {
    JIX_STMT_NODES(JIX_AST_SHARED_KIND, JIX_AST_IGNORE3, JIX_AST_IGNORE1, JIX_AST_SHARED_ALIAS)};
inline constexpr TypeExprKind kTypeExprPayloadKind[] = {
    JIX_TYPE_EXPR_NODES(JIX_AST_SHARED_KIND, JIX_AST_IGNORE3, JIX_AST_IGNORE1, JIX_AST_SHARED_ALIAS)};
inline constexpr PatternKind kPatternPayloadKind[] = {
    JIX_PATTERN_NODES(JIX_AST_SHARED_KIND, JIX_AST_IGNORE3, JIX_AST_IGNORE1, JIX_AST_SHARED_ALIAS)};
inline constexpr DeclKind kDeclPayloadKind[] = {
    JIX_DECL_NODES(JIX_AST_SHARED_KIND, JIX_AST_IGNORE3, JIX_AST_IGNORE1, JIX_AST_SHARED_ALIAS)};

// The bytes of payload each kind needs.
#define JIX_AST_SIZE_KIND(k) sizeof(k##Fields),
#define JIX_AST_SIZE_ALIAS(k, shared) sizeof(shared##Fields),
inline constexpr size_t kExprPayloadSize[] = {
    JIX_EXPR_NODES(JIX_AST_SIZE_KIND, JIX_AST_IGNORE3, JIX_AST_IGNORE1, JIX_AST_SIZE_ALIAS)};
inline constexpr size_t kStmtPayloadSize[] = {
    JIX_STMT_NODES(JIX_AST_SIZE_KIND, JIX_AST_IGNORE3, JIX_AST_IGNORE1, JIX_AST_SIZE_ALIAS)};
inline constexpr size_t kTypeExprPayloadSize[] = {
    JIX_TYPE_EXPR_NODES(JIX_AST_SIZE_KIND, JIX_AST_IGNORE3, JIX_AST_IGNORE1, JIX_AST_SIZE_ALIAS)};
inline constexpr size_t kPatternPayloadSize[] = {
    JIX_PATTERN_NODES(JIX_AST_SIZE_KIND, JIX_AST_IGNORE3, JIX_AST_IGNORE1, JIX_AST_SIZE_ALIAS)};
inline constexpr size_t kDeclPayloadSize[] = {
    JIX_DECL_NODES(JIX_AST_SIZE_KIND, JIX_AST_IGNORE3, JIX_AST_IGNORE1, JIX_AST_SIZE_ALIAS)};

[[noreturn]] void throwFieldAccessError(const char* field, const char* family, std::string_view kindName);

}  // namespace detail

// ---- nodes ----------------------------------------------------------------------------------

// Accessor pair for one field: a single compare on the hot path, the error on a cold one.
#define JIX_AST_ACCESSOR(Family, k, T, name)                                                   \
  T& name() {                                                                                  \
    if (payloadKind() != k) [[unlikely]]                                                       \
      fieldError(#name);                                                                       \
    return payload().k.name;                                                                   \
  }                                                                                            \
  T const& name() const {                                                                      \
    if (payloadKind() != k) [[unlikely]]                                                       \
      fieldError(#name);                                                                       \
    return payload().k.name;                                                                   \
  }

// Value-initialises the payload of the node's kind.
#define JIX_AST_INIT_KIND(k) \
  case k:                    \
    new (&payload().k) detail::k##Fields();  \
    break;
#define JIX_AST_INIT_ALIAS(k, shared) \
  case k:                             \
    new (&payload().shared) detail::shared##Fields(); \
    break;

// What every node family shares: the constructor, the accessors and the kind test. A node is
// made with exactly the room its kind needs (AstArena::newExpr and its siblings): the payload of
// another kind is never touched, so it need not exist. The payload of a Decl is reached through a
// pointer, so that declarations without content can share one.
#define JIX_AST_NODE_COMMON(Family, KindT, kindNameFn, NODES, PAYLOAD_INIT)                        \
 public:                                                                                           \
  explicit Family(KindT k, SourceLocation l) : loc(l), kind(k) PAYLOAD_INIT { initPayload(); }     \
  Family(const Family&) = delete;                                                                  \
  Family& operator=(const Family&) = delete;                                                       \
  NODES(JIX_AST_IGNORE1, JIX_AST_ACCESSOR_##Family, JIX_AST_IGNORE1, JIX_AST_IGNORE2)              \
                                                                                                   \
 private:                                                                                          \
  /* A kind outside the enumeration has no payload: every field read on it fails. */              \
  KindT payloadKind() const {                                                                      \
    return kind < k##Family##KindCount ? detail::k##Family##PayloadKind[kind] : k##Family##KindCount; \
  }                                                                                                \
  [[noreturn]] void fieldError(const char* field) const {                                          \
    detail::throwFieldAccessError(field, #Family, kindNameFn(kind));                               \
  }                                                                                                \
  void initPayload() {                                                                             \
    switch (kind) {                                                                                \
      NODES(JIX_AST_INIT_KIND, JIX_AST_IGNORE3, JIX_AST_IGNORE1, JIX_AST_INIT_ALIAS)               \
      case k##Family##KindCount:                                                                   \
        break;                                                                                     \
    }                                                                                              \
  }

#define JIX_AST_IGNORE2(a, b)
#define JIX_AST_COMMA ,
#define JIX_AST_ACCESSOR_Expr(k, T, name) JIX_AST_ACCESSOR(Expr, k, T, name)
#define JIX_AST_ACCESSOR_Stmt(k, T, name) JIX_AST_ACCESSOR(Stmt, k, T, name)
#define JIX_AST_ACCESSOR_TypeExpr(k, T, name) JIX_AST_ACCESSOR(TypeExpr, k, T, name)
#define JIX_AST_ACCESSOR_Pattern(k, T, name) JIX_AST_ACCESSOR(Pattern, k, T, name)
#define JIX_AST_ACCESSOR_Decl(k, T, name) JIX_AST_ACCESSOR(Decl, k, T, name)

#define JIX_AST_INLINE_PAYLOAD(Family)                                 \
 private:                                                                \
  friend class AstArena; /* sizes nodes by the payload of their kind */  \
  detail::Family##Payload payload_;                                      \
  detail::Family##Payload& payload() { return payload_; }                \
  const detail::Family##Payload& payload() const { return payload_; }

struct Expr {
  SourceLocation loc;
  ExprKind kind;
  JIX_AST_NODE_COMMON(Expr, ExprKind, exprKindName, JIX_EXPR_NODES, )
  JIX_AST_INLINE_PAYLOAD(Expr)
};

struct Stmt {
  SourceLocation loc;
  StmtKind kind;
  JIX_AST_NODE_COMMON(Stmt, StmtKind, stmtKindName, JIX_STMT_NODES, )
  JIX_AST_INLINE_PAYLOAD(Stmt)
};

struct TypeExpr {
  SourceLocation loc;
  TypeExprKind kind;
  JIX_AST_NODE_COMMON(TypeExpr, TypeExprKind, typeExprKindName, JIX_TYPE_EXPR_NODES, )
  JIX_AST_INLINE_PAYLOAD(TypeExpr)
};

struct Pattern {
  SourceLocation loc;
  PatternKind kind;
  JIX_AST_NODE_COMMON(Pattern, PatternKind, patternKindName, JIX_PATTERN_NODES, )
  JIX_AST_INLINE_PAYLOAD(Pattern)
};

struct Decl {
  SourceLocation loc;
  bool isPub = false;
  List<Name> attributes;
  DeclKind kind;
  JIX_AST_NODE_COMMON(Decl, DeclKind, declKindName, JIX_DECL_NODES, JIX_AST_COMMA payloadPtr_(&payload_))

  friend class AstArena;  // sizes nodes, and makes the declarations that share an empty payload
  // A declaration of `kind` whose fields are the shared, never-written `empty` payload.
  Decl(DeclKind k, SourceLocation l, detail::DeclPayload* empty) : loc(l), kind(k), payloadPtr_(empty) {}

  detail::DeclPayload* payloadPtr_;  // payload_, or the shared empty payload
  detail::DeclPayload payload_;
  detail::DeclPayload& payload() { return *payloadPtr_; }
  const detail::DeclPayload& payload() const { return *payloadPtr_; }
};

static_assert(std::is_trivially_destructible_v<Expr> && std::is_trivially_destructible_v<Stmt> &&
              std::is_trivially_destructible_v<TypeExpr> && std::is_trivially_destructible_v<Pattern> &&
              std::is_trivially_destructible_v<Decl> && std::is_trivially_destructible_v<Block>);

// ---- arena ----------------------------------------------------------------------------------

// Bump allocator that owns every node, list and text of one module. Only trivially destructible
// objects are placed in it; nothing is freed before the arena itself.
class AstArena {
 public:
  AstArena() = default;
  AstArena(const AstArena&) = delete;
  AstArena& operator=(const AstArena&) = delete;
  ~AstArena();

  void* allocate(size_t size, size_t align) {
    const uintptr_t at = (reinterpret_cast<uintptr_t>(cur_) + (align - 1)) & ~(uintptr_t{align} - 1);
    const size_t taken = at + size - reinterpret_cast<uintptr_t>(cur_);
    if (taken > left_ || cur_ == nullptr) [[unlikely]]
      return allocateSlow(size, align);
    cur_ += taken;
    left_ -= taken;
    used_ += size;
    return reinterpret_cast<void*>(at);
  }

  template <class T, class... Args>
  T* make(Args&&... args) {
    static_assert(std::is_trivially_destructible_v<T>);
    return new (allocate(sizeof(T), alignof(T))) T(std::forward<Args>(args)...);
  }

  // Nodes with the room of their kind only (make<Expr> gives one with room for every kind).
  Expr* newExpr(ExprKind kind, SourceLocation loc) {
    return new (allocate(nodeBytes<Expr>(detail::kExprPayloadSize, kind), alignof(Expr))) Expr(kind, loc);
  }
  Stmt* newStmt(StmtKind kind, SourceLocation loc) {
    return new (allocate(nodeBytes<Stmt>(detail::kStmtPayloadSize, kind), alignof(Stmt))) Stmt(kind, loc);
  }
  TypeExpr* newTypeExpr(TypeExprKind kind, SourceLocation loc) {
    return new (allocate(nodeBytes<TypeExpr>(detail::kTypeExprPayloadSize, kind), alignof(TypeExpr)))
        TypeExpr(kind, loc);
  }
  Pattern* newPattern(PatternKind kind, SourceLocation loc) {
    return new (allocate(nodeBytes<Pattern>(detail::kPatternPayloadSize, kind), alignof(Pattern))) Pattern(kind, loc);
  }
  Decl* newDecl(DeclKind kind, SourceLocation loc) {
    return new (allocate(nodeBytes<Decl>(detail::kDeclPayloadSize, kind), alignof(Decl))) Decl(kind, loc);
  }
  // A function declaration with every field empty (no name, lists, types or body), which will never
  // be filled in: all such declarations of one arena share their empty fields.
  Decl* newEmptyFuncDecl(SourceLocation loc);

  // A copy of the text in the arena.
  Name copyText(std::string_view text);

  // A token whose text is a copy in the arena.
  Token copyToken(const Token& token) { return Token{token.kind, copyText(token.text), token.loc}; }

  template <class T>
  List<T> copyList(std::span<const T> items) {
    static_assert(std::is_trivially_copyable_v<T>);
    if (items.empty()) return {};
    T* data = static_cast<T*>(allocate(sizeof(T) * items.size(), alignof(T)));
    for (size_t i = 0; i < items.size(); ++i) new (data + i) T(items[i]);
    return List<T>(data, static_cast<uint32_t>(items.size()));
  }
  template <class T>
  List<T> copyList(const std::vector<T>& items) {
    return copyList(std::span<const T>(items.data(), items.size()));
  }

  // Bytes handed out so far (for tests and benchmarks).
  size_t bytesUsed() const { return used_; }
  // Bytes of the blocks held (for tests and benchmarks).
  size_t bytesReserved() const { return reserved_; }

  // A point to come back to: rewind(m) frees everything allocated after mark() returned m, so a
  // caller can drop a whole batch of short-lived objects at once. Marks nest like a stack.
  struct Mark {
    size_t blocks = 0;
    char* cur = nullptr;
    size_t left = 0;
    size_t used = 0;
  };
  Mark mark() const { return Mark{blocks_.size(), cur_, left_, used_}; }
  void rewind(const Mark& m);

 private:
  // The room a node of `kind` takes: the family's common fields and the kind's payload.
  template <class Node, class Kind, size_t N>
  static size_t nodeBytes(const size_t (&payloadSize)[N], Kind kind) {
    constexpr size_t header = sizeof(Node) - sizeof(Node::payload_);
    return static_cast<size_t>(kind) < N ? header + payloadSize[kind] : sizeof(Node);
  }
  char* newBlock(size_t bytes);
  void* allocateSlow(size_t size, size_t align);

  // Blocks double from kFirstBlock up to kMaxBlock, so a large tree takes few large blocks (which
  // get huge pages) and a small one a single small block.
  static constexpr size_t kFirstBlock = 64 * 1024;
  static constexpr size_t kMaxBlock = 8 * 1024 * 1024;
  struct Block {
    char* data;
    size_t bytes;
  };
  std::vector<Block> blocks_;
  Block spare_{nullptr, 0};  // the largest block a rewind freed, kept for the next one needed
  char* cur_ = nullptr;
  size_t left_ = 0;
  size_t used_ = 0;
  size_t reserved_ = 0;
  size_t nextBlock_ = kFirstBlock;
  detail::DeclPayload* emptyDeclPayload_ = nullptr;
  size_t emptyDeclPayloadUsed_ = 0;  // used_ before it was made, to drop it when rewound past
};

struct Module {
  std::string name;               // the file name given to the parser
  std::vector<std::string> path;  // always empty from the parser
  std::vector<Decl*> items;       // top-level declarations in source order
  AstArena arena;                 // owns every node of this module's tree
  // The token texts the tree views in place (names, literal tokens), kept alive with the module.
  std::shared_ptr<const void> tokenTexts;
};

// ---- constructors ---------------------------------------------------------------------------

std::shared_ptr<Module> newModule(std::string_view name, std::vector<std::string> path);
// The texts given to these constructors are copied into the arena.
Expr* newLiteralExpr(AstArena& arena, const Token& token);
// As newLiteralExpr, keeping the token's text where it is: for texts that outlive the tree.
Expr* newLiteralExprInPlace(AstArena& arena, const Token& token);
Expr* newIdentExpr(AstArena& arena, std::string_view name, SourceLocation loc);
Block* newBlock(AstArena& arena, SourceLocation loc);
Expr* newBinaryExpr(AstArena& arena, TokenKind op, Expr* left, Expr* right, SourceLocation loc);

}  // namespace jix::JIX_NS
