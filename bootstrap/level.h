// Language level of the current translation unit.
//
// The front end is built twice from the same sources: once for the full language (JIX_FULL_LEVEL=1,
// namespace jix::full) and once for the base language (JIX_FULL_LEVEL=0, namespace jix::base). Every
// level-dependent header includes this one and puts its declarations in namespace jix::JIX_NS.
#pragma once

#if !defined(JIX_FULL_LEVEL)
#error "define JIX_FULL_LEVEL as 1 (full language) or 0 (base language)"
#endif

#if JIX_FULL_LEVEL
#define JIX_NS full
// Expands to its arguments only at the full level.
#define JIX_IF_FULL(...) __VA_ARGS__
#else
#define JIX_NS base
#define JIX_IF_FULL(...)
#endif

namespace jix::JIX_NS {
inline constexpr bool kFullLevel = JIX_FULL_LEVEL != 0;
}
