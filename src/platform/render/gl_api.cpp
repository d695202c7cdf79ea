// Desktop OpenGL through libepoxy, or WebGL2 through emscripten's GLES3 headers.
#include "platform/render/gl_api.h"

#include <SDL2/SDL.h>

namespace sinkhole::render::gl_api {

#if defined(__EMSCRIPTEN__)

const char* ShaderPrelude() {
    // GLSL wants the version directive ahead of any other statement, so this goes first and a
    // shader's own source carries none.
    return "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp "
           "sampler2DShadow;\n";
}

void RequestContext() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
}

// An ES 3.0 context is WebGL2, which the renderer was written for; a WebGL1 one is refused at creation.
Result<Done> CheckContext() {
    return Done{};
}

// The setting is stored in the bound framebuffer, so bind the target first. ES lacks glDrawBuffer,
// hence the one-entry list.
void DrawNoColour() {
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
}

void BeginTimerQuery(GLuint) {}
void EndTimerQuery() {}
uint64_t TimerQueryNanos(GLuint) {
    return 0;
}

#else

const char* ShaderPrelude() {
    return "#version 330 core\n";
}

// Runs after SDL's video start, without which SDL rejects these attributes.
void RequestContext() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
}

Result<Done> CheckContext() {
    const int version = epoxy_gl_version();
    // epoxy gives major times ten plus minor: 4.1 is 41 and passes, 3.2 is 32 and fails, reported
    // as "3.2".
    if (version >= 33) return Done{};
    return Fail("OpenGL 3.3 is needed; this context offers " + std::to_string(version / 10) + "." +
                std::to_string(version % 10));
}

void DrawNoColour() {
    glDrawBuffer(GL_NONE);
}

// Only one elapsed-time query can be active at once, so timed stretches must not nest.
void BeginTimerQuery(GLuint query) {
    glBeginQuery(GL_TIME_ELAPSED, query);
}

void EndTimerQuery() {
    glEndQuery(GL_TIME_ELAPSED);
}

uint64_t TimerQueryNanos(GLuint query) {
    GLuint64 nanos = 0;
    // Waits until the GPU has the result, so asking right after EndTimerQuery can stall the
    // caller.
    glGetQueryObjectui64v(query, GL_QUERY_RESULT, &nanos);
    return nanos;
}

#endif

} // namespace sinkhole::render::gl_api
