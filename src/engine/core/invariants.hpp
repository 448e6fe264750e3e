#pragma once
// Stated invariants. A structure with rules (the transform tree, the tween pool, the fluid
// solver's grid) states them in a Validate() that returns the first broken rule in words, or ""
// when every rule holds, as Mesh::Validate does for a mesh. A Validate costs nothing until it is
// called: tests call them in every build after the operations they test, and checked builds
// (debug builds, and the sanitizer builds that run the soak) also call them at a few cheap points
// through FROSTMILL_EXPECT_VALID, which stops the program at a broken rule and names it. Release
// builds make no such call.

#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/log.hpp"

#if !defined(NDEBUG) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define FROSTMILL_CHECKED_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define FROSTMILL_CHECKED_BUILD 1
#endif
#endif
#ifndef FROSTMILL_CHECKED_BUILD
#define FROSTMILL_CHECKED_BUILD 0
#endif

namespace engine {

inline constexpr bool CHECKED_BUILD = FROSTMILL_CHECKED_BUILD != 0;

/// A broken rule: logged as an error; a checked build stops here as a failed assert would.
inline void BrokenRule(std::string_view message) {
    Log::Error(message);
    if constexpr (CHECKED_BUILD) std::abort();
}

/// Stops a checked build when `problem` (a Validate() result) names a broken rule of `what`.
inline void ExpectValid(std::string_view what, const std::string& problem) {
    if (!problem.empty()) BrokenRule(Str(what, ": ", problem));
}

}  // namespace engine

#if FROSTMILL_CHECKED_BUILD
#define FROSTMILL_EXPECT_VALID(what, problem) ::engine::ExpectValid(what, problem)
#else
#define FROSTMILL_EXPECT_VALID(what, problem) ((void)0)
#endif
