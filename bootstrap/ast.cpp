/*
 * Supplies the parts of the syntax tree that are not inline: kind names, the error throwers, the
 * arena's slower operations and helpers that build common nodes. An allocation that does not fit
 * the current block lands in allocateSlow(), which gets memory through newBlock(), and that
 * prefers the spare block a rewind() set aside. The node helpers allocate from the arena passed
 * in, so their results last until it is rewound past them or destroyed.
 */
#include "ast.h"

#include "memory.h"

#include <array>
#include <cstdlib>
#include <cstring>

namespace jix::JIX_NS {

#define JIX_AST_NAME_KIND(k) #k,
#define JIX_AST_NAME_ALIAS(k, shared) #k,

namespace {
// The enumerations and these tables expand the same node lists in the same order, so a kind's
// value is its index. A kind that shares another's fields still has its own name here.
constexpr std::string_view kExprKindNames[] = {
    JIX_EXPR_NODES(JIX_AST_NAME_KIND, JIX_AST_IGNORE3, JIX_AST_IGNORE1, JIX_AST_NAME_ALIAS)};
constexpr std::string_view kStmtKindNames[] = {
    JIX_STMT_NODES(JIX_AST_NAME_KIND, JIX_AST_IGNORE3, JIX_AST_IGNORE1, JIX_AST_NAME_ALIAS)};
constexpr std::string_view kTypeExprKindNames[] = {
    JIX_TYPE_EXPR_NODES(JIX_AST_NAME_KIND, JIX_AST_IGNORE3, JIX_AST_IGNORE1, JIX_AST_NAME_ALIAS)};
constexpr std::string_view kPatternKindNames[] = {
    JIX_PATTERN_NODES(JIX_AST_NAME_KIND, JIX_AST_IGNORE3, JIX_AST_IGNORE1, JIX_AST_NAME_ALIAS)};
constexpr std::string_view kDeclKindNames[] = {
    JIX_DECL_NODES(JIX_AST_NAME_KIND, JIX_AST_IGNORE3, JIX_AST_IGNORE1, JIX_AST_NAME_ALIAS)};

static_assert(std::size(kExprKindNames) == kExprKindCount);
static_assert(std::size(kDeclKindNames) == kDeclKindCount);

template <size_t N>
std::string_view kindName(const std::string_view (&names)[N], unsigned kind) {
  return kind < N ? names[kind] : std::string_view();
}
}  // namespace

std::string_view exprKindName(ExprKind kind) { return kindName(kExprKindNames, kind); }
std::string_view stmtKindName(StmtKind kind) { return kindName(kStmtKindNames, kind); }
std::string_view typeExprKindName(TypeExprKind kind) { return kindName(kTypeExprKindNames, kind); }
std::string_view patternKindName(PatternKind kind) { return kindName(kPatternKindNames, kind); }
std::string_view declKindName(DeclKind kind) { return kindName(kDeclKindNames, kind); }

namespace detail {
void throwFieldAccessError(const char* field, const char* family, std::string_view kindName) {
  std::string message = "field '";
  message += field;
  message += "' is not accessible for type '";
  message += family;
  message += "' using 'kind = ";
  message += kindName;
  message += "'";
  throw FieldAccessError(message);
}
}  // namespace detail

// Calling back() on an empty list arrives here with index 4294967295, because the 32-bit size 0
// minus 1 wraps round.
void throwListIndexError(size_t index, size_t size) {
  throw ListIndexError("list index " + std::to_string(index) + " out of range (size " + std::to_string(size) +
                       ")");
}

AstArena::~AstArena() {
  for (const Block& b : blocks_) freeBuffer(b.data, b.bytes);
  if (spare_.data != nullptr) freeBuffer(spare_.data, spare_.bytes);
}

char* AstArena::newBlock(size_t bytes) {
  // reserved_ is not raised for a reused spare, because rewind() left its bytes counted.
  if (spare_.data != nullptr && spare_.bytes >= bytes) {
    blocks_.push_back(spare_);
    spare_ = Block{nullptr, 0};
    return blocks_.back().data;
  }
  char* block = static_cast<char*>(allocateBuffer(bytes));
  blocks_.push_back(Block{block, bytes});
  reserved_ += bytes;
  return block;
}

void* AstArena::allocateSlow(size_t size, size_t align) {
  size_t pad = (align - (reinterpret_cast<uintptr_t>(cur_) & (align - 1))) & (align - 1);
  if (cur_ == nullptr || pad + size > left_) {
    // Large requests get a block of their own so the current block keeps its room.
    if (size + align > nextBlock_ / 4) {
      char* block = newBlock(size + align);
      size_t p = (align - (reinterpret_cast<uintptr_t>(block) & (align - 1))) & (align - 1);
      used_ += size;
      return block + p;
    }
    size_t bytes = nextBlock_;
    if (nextBlock_ < kMaxBlock) nextBlock_ *= 2;
    if (spare_.data != nullptr && spare_.bytes > bytes) bytes = spare_.bytes;
    cur_ = newBlock(bytes);
    // Taken from the block itself, since a reused spare can be larger than the size in nextBlock_.
    left_ = blocks_.back().bytes;
    pad = (align - (reinterpret_cast<uintptr_t>(cur_) & (align - 1))) & (align - 1);
  }
  char* p = cur_ + pad;
  cur_ = p + size;
  left_ -= pad + size;
  used_ += size;
  return p;
}

void AstArena::rewind(const Mark& m) {
  while (blocks_.size() > m.blocks) {
    Block b = blocks_.back();
    blocks_.pop_back();
    // The largest dropped block wins the spare slot: when a 128 KiB and a 64 KiB block go and
    // there is no spare yet, the first is kept and the second freed.
    if (b.bytes > spare_.bytes) std::swap(b, spare_);
    if (b.data != nullptr) {
      freeBuffer(b.data, b.bytes);
      reserved_ -= b.bytes;
    }
  }
  cur_ = m.cur;
  left_ = m.left;
  used_ = m.used;
  // A shared payload made after the mark is gone and must be forgotten. One made before it has its
  // own size included in m.used, which then exceeds emptyDeclPayloadUsed_, so it stays.
  if (emptyDeclPayload_ != nullptr && m.used <= emptyDeclPayloadUsed_) emptyDeclPayload_ = nullptr;
}

Decl* AstArena::newEmptyFuncDecl(SourceLocation loc) {
  if (emptyDeclPayload_ == nullptr) {
    emptyDeclPayloadUsed_ = used_;
    emptyDeclPayload_ = static_cast<detail::DeclPayload*>(allocate(sizeof(detail::DeclPayload), alignof(detail::DeclPayload)));
    new (&emptyDeclPayload_->dkFunc) detail::dkFuncFields();
  }
  // The node ends where its own payload_ would begin, so payloadPtr_ must keep pointing at the
  // shared payload. A field written through one such declaration would change in all of them.
  constexpr size_t header = sizeof(Decl) - sizeof(Decl::payload_);
  return new (allocate(header, alignof(Decl))) Decl(dkFunc, loc, emptyDeclPayload_);
}

Name AstArena::copyText(std::string_view text) {
  if (text.empty()) return {};
  char* p = static_cast<char*>(allocate(text.size(), 1));
  std::memcpy(p, text.data(), text.size());
  return Name(p, text.size());
}

std::shared_ptr<Module> newModule(std::string_view name, std::vector<std::string> path) {
  auto m = std::make_shared<Module>();
  m->name = std::string(name);
  m->path = std::move(path);
  return m;
}

Expr* newLiteralExpr(AstArena& arena, const Token& token) {
  Expr* e = arena.newExpr(ekLiteral, token.loc);
  e->exprLit() = arena.copyToken(token);
  return e;
}

Expr* newLiteralExprInPlace(AstArena& arena, const Token& token) {
  Expr* e = arena.newExpr(ekLiteral, token.loc);
  e->exprLit() = token;
  return e;
}

Expr* newIdentExpr(AstArena& arena, std::string_view name, SourceLocation loc) {
  Expr* e = arena.newExpr(ekIdent, loc);
  e->exprIdent() = arena.copyText(name);
  return e;
}

Block* newBlock(AstArena& arena, SourceLocation loc) { return arena.make<Block>(Block{loc, {}}); }

// The operands are linked, not copied, so they have to live as long as the new node.
Expr* newBinaryExpr(AstArena& arena, TokenKind op, Expr* left, Expr* right, SourceLocation loc) {
  Expr* e = arena.newExpr(ekBinary, loc);
  e->exprBinaryOp() = op;
  e->exprBinaryLeft() = left;
  e->exprBinaryRight() = right;
  return e;
}

}  // namespace jix::JIX_NS
