#pragma once
// The coroutine library types under one name, whichever standard library is in use. libstdc++
// and newer libc++ have <coroutine>; libc++ 14 (Emscripten's, for the web build) has only
// <experimental/coroutine>, whose types the compiler looks up in std::experimental. Code names the
// types through engine::coro and never includes either header itself.

#if __has_include(<coroutine>)
#include <coroutine>
namespace engine::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace engine::coro
#elif __has_include(<experimental/coroutine>)
#include <experimental/coroutine>
// clang 14 warns at every co_await that it will stop looking in std::experimental; with this
// library there is nowhere else to look. The warning stays off in the files that use routines.
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wdeprecated-experimental-coroutine"
#endif
namespace engine::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace engine::coro
#else
#error "no coroutine support in this standard library"
#endif
