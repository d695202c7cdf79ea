#pragma once
/// The coroutine library under one name, `sinkhole::co`: C++20's `<coroutine>` where the standard
/// library has it (GCC's libstdc++), else the Coroutines TS's `<experimental/coroutine>` (libc++ 14, as
/// emscripten 3.1.6 ships it), whose names live in `std::experimental` and where clang 14 looks for
/// them. Either way the same types; nothing else differs.
#if __has_include(<coroutine>)
#include <coroutine>
namespace sinkhole::co {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
} // namespace sinkhole::co
#else
#include <experimental/coroutine>
namespace sinkhole::co {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
} // namespace sinkhole::co
#endif
