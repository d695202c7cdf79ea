#pragma once
/// The one place where desktop OpenGL 3.3 core and WebGL2 (OpenGL ES 3.0) part ways: the headers, the
/// shaders' version line and precision, the context asked of SDL, and the few calls only one of them
/// has. Everything else in this folder is written once against the common subset.
#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

#include <cstdint>

#include "platform/core/result.h"

namespace sinkhole::render::gl_api {

#if defined(__EMSCRIPTEN__)
inline constexpr const char* kContextName = "WebGL2";
inline constexpr const char* kContextAdvice = " (this browser or its graphics settings do not offer WebGL2)";
#else
inline constexpr const char* kContextName = "OpenGL 3.3 core";
inline constexpr const char* kContextAdvice = " (install Mesa's drivers: libgl1-mesa-dri, libegl1)";
#endif

/// What each shader source is preceded by: the version line, and on ES the default precisions
/// (a fragment shader has none for floats, no stage has one for shadow samplers).
const char* ShaderPrelude();
/// SDL's context attributes for this platform's context (3.3 core, or ES 3.0), before the window.
void RequestContext();
/// Done when the current context can run the renderer, else why it cannot.
[[nodiscard]] Result<Done> CheckContext();
/// A framebuffer that writes no colour (the shadow map's).
void DrawNoColour();

/// Timing a stretch of graphics work; WebGL2 has no timer queries, so there they measure nothing.
inline constexpr bool kTimerQueries =
#if defined(__EMSCRIPTEN__)
    false;
#else
    true;
#endif
void BeginTimerQuery(GLuint query);
void EndTimerQuery();
/// Nanoseconds a finished query measured (0 where there are no timer queries).
uint64_t TimerQueryNanos(GLuint query);

} // namespace sinkhole::render::gl_api
