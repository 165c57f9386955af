// Internals of the reference analyser: its own type model, scopes, context and the routines that
// the analyser's source files share. Nothing here is shared with the production analyser; the
// syntax tree (ast.h) is the only common ground.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ast.h"
#include "token.h"

namespace jix::full::reference {

// ---- semantic types ---------------------------------------------------------------------------

// ORDER: the value of each member is its position; the kind tests below rely on the ranges.
enum TypeKind : uint8_t {
  tyUnknown,
  tyVoid,
  tyBool,
  tyBool8,
  tyBool16,
  tyBool32,
  tyChar8,
  tyChar16,
  tyChar32,
  tyStr,
  tyInt8,
  tyInt16,
  tyInt32,
  tyInt64,
  tyInt,
  tyUInt8,
  tyUInt16,
  tyUInt32,
  tyUInt64,
  tyUInt,
  tyFloat32,
  tyFloat64,
  tyPointer,
  tyRef,
  tyMutRef,
  tyDynRef,
  tySlice,
  tyRange,
  tyTuple,
  tyNamed,
  tyTypeParam,
  tyFunc,
};

struct Type;
using TypeRef = std::shared_ptr<const Type>;

struct Type {
  TypeKind kind = tyUnknown;
  std::string name;            // tyNamed, tyTypeParam: the name; tyDynRef: the interface
  std::vector<TypeRef> elems;  // pointee / element / tuple elements / params then return type
};

TypeRef makeSimple(TypeKind kind);
inline TypeRef makeUnknown() { return makeSimple(tyUnknown); }
inline TypeRef makeVoid() { return makeSimple(tyVoid); }
inline TypeRef makeBool() { return makeSimple(tyBool); }
inline TypeRef makeInt() { return makeSimple(tyInt); }
inline TypeRef makeStr() { return makeSimple(tyStr); }
TypeRef makeNamed(std::string_view name);
TypeRef makeTypeParam(std::string_view name);
TypeRef makeDynRef(std::string_view interfaceName);
TypeRef makeWrapper(TypeKind kind, TypeRef elem);  // pointer, ref, mut ref, slice, range
TypeRef makeTuple(std::vector<TypeRef> elems);
TypeRef makeFunc(std::vector<TypeRef> params, TypeRef ret);

// Structural equality; two null references are equal, one null is not.
bool typeEquals(const TypeRef& a, const TypeRef& b);
bool sameType(const Type& a, const Type& b);
bool isBool(const Type& t);
bool isNumeric(const Type& t);
bool isInteger(const Type& t);
bool isFloat(const Type& t);
bool isPointer(const Type& t);
bool isAssignableTo(const Type& source, const Type& target);
std::string toString(const Type& t);
// The first element, or null.
inline const TypeRef& firstElem(const Type& t) {
  static const TypeRef none;
  return t.elems.empty() ? none : t.elems.front();
}

// ---- scopes and symbols -----------------------------------------------------------------------

enum SymbolKind : uint8_t { symVariable, symFunction, symType, symConst, symModule };

struct Symbol {
  SymbolKind kind = symVariable;
  std::string name;
  TypeRef type;
  Decl* decl = nullptr;
  bool isMutable = false;
  bool isPub = false;
  bool owned = false;
};
using SymbolRef = std::shared_ptr<Symbol>;

struct Scope {
  Scope* parent = nullptr;
  std::unordered_map<std::string, SymbolRef> symbols;
};

bool define(Scope& scope, SymbolRef symbol);
Symbol* lookup(const Scope* scope, std::string_view name);

// ---- context ----------------------------------------------------------------------------------

struct MethodInfo {
  std::string name;
  Decl* decl = nullptr;
  std::vector<TypeRef> paramTypes;
  TypeRef returnType;
};

struct Context {
  Module* module = nullptr;
  AstArena* arena = nullptr;
  Scope globalScope;
  std::vector<Diagnostic> diagnostics;
  std::unordered_map<std::string, TypeRef> namedTypes;
  std::unordered_map<std::string, std::vector<MethodInfo>> methods;
  std::unordered_map<std::string, Decl*> interfaces;
  bool inChecked = false;
  std::vector<std::string> movedVars;
  // Set while the operand of a dereferenced assignment target is checked the second time: an
  // assignment met there gets no second check of its own.
  bool recheckingDerefTarget = false;

  // Compile-time evaluation: the nesting of constant references and constant-function calls, and
  // the step budget of the current top-level evaluation.
  int evalNesting = 0;
  uint64_t evalSteps = 0;
  bool evalExhausted = false;
};

void emitError(Context& ctx, SourceLocation loc, std::string message);

// Type-parameter bindings in namedTypes that put back what a name meant before.
class TypeParamBindings {
 public:
  explicit TypeParamBindings(Context& ctx) : ctx_(ctx) {}
  TypeParamBindings(const TypeParamBindings&) = delete;
  TypeParamBindings& operator=(const TypeParamBindings&) = delete;
  ~TypeParamBindings();
  void bind(std::string_view name, TypeRef type);

 private:
  Context& ctx_;
  // name and the entry it had before its first binding here, in binding order
  std::vector<std::pair<std::string, std::optional<TypeRef>>> saved_;
};

TypeRef resolveType(const Context& ctx, const TypeExpr* t);
std::string joinNames(const List<Name>& names, std::string_view sep);

// ---- compile-time evaluation --------------------------------------------------------------------

enum CtValueKind : uint8_t { ctkVoid, ctkInt, ctkBool, ctkString };

struct CtValue {
  CtValueKind kind = ctkVoid;
  int64_t intVal = 0;
  bool boolVal = false;
  std::string strVal;
};

using CtEnv = std::unordered_map<std::string, CtValue>;

// One top-level evaluation with a fresh environment, its own step budget and nesting count.
CtValue evalTopExpr(Context& ctx, Expr* e);
CtValue evalTopBlock(Context& ctx, Block* b);
bool constFoldConstDecl(Context& ctx, Decl* d);
std::string unescapeStringLiteral(std::string_view text);

// ---- declarations and generics -------------------------------------------------------------------

void collectGlobals(Context& ctx);
bool typeExprReferencesTypeParam(const TypeExpr* t, std::string_view name);
TypeExpr* typeToTypeExpr(Context& ctx, const Type& t);
std::vector<TypeExpr*> inferTypeArgs(Context& ctx, Decl* decl, const std::vector<TypeRef>& argTypes,
                                     SourceLocation loc);
bool typeImplements(const Context& ctx, const Type& t, std::string_view interfaceName);
void checkTraitBounds(Context& ctx, Decl* decl, const std::vector<TypeRef>& typeArgs, SourceLocation loc);

// ---- checking ---------------------------------------------------------------------------------------

TypeRef checkExpr(Context& ctx, Expr* e, Scope& scope);
TypeRef checkStmt(Context& ctx, Stmt* s, Scope& scope);
void checkFunc(Context& ctx, Decl* d);

}  // namespace jix::full::reference
