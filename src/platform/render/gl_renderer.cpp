// The OpenGL side: programs, meshes on the GPU, the shadow map, and the frame's passes.
#include "platform/render/gl_renderer.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <tuple>

#include "platform/render/gl_api.h"
#include "platform/render/glyph_atlas.h"
#include "platform/render/mesh_library.h"
#include "platform/render/shaders.h"

namespace sinkhole::render {

namespace {

double MicrosSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

// Compiles one stage from two strings that GL joins in order, so whatever ShaderPrelude returns
// comes before the source. On failure the shader object is deleted and the log, cut to fit 1024
// bytes, becomes the error. On success the caller owns the returned name.
Result<GLuint> Compile(GLenum kind, const char* source) {
    const GLuint s = glCreateShader(kind);
    const char* sources[] = {gl_api::ShaderPrelude(), source};
    glShaderSource(s, 2, sources, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        glDeleteShader(s);
        return Fail(std::string("a shader does not compile: ") + log);
    }
    return s;
}

// Builds both stages and joins them into a program that the caller owns. Each early return deletes
// what was made before it, so a failed build leaves no GL object behind.
Result<GLuint> Link(const char* vertex, const char* fragment) {
    const Result<GLuint> vs = Compile(GL_VERTEX_SHADER, vertex);
    if (!vs) return Fail(vs.error());
    const Result<GLuint> fs = Compile(GL_FRAGMENT_SHADER, fragment);
    if (!fs) {
        glDeleteShader(*vs);
        return Fail(fs.error());
    }
    const GLuint p = glCreateProgram();
    glAttachShader(p, *vs);
    glAttachShader(p, *fs);
    glLinkProgram(p);
    // The shaders are still attached, so GL only marks them here and frees them together with the
    // program.
    glDeleteShader(*vs);
    glDeleteShader(*fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        glDeleteProgram(p);
        return Fail(std::string("a shader program does not link: ") + log);
    }
    return p;
}

// Uniform locations looked up once per program, not per draw.
struct MeshProgram {
    GLuint id = 0;
    // These hold no meaningful value until Find has run, and Find needs a linked program in `id`.
    // A name that is not an active uniform gives -1, which the glUniform calls silently ignore.
    GLint viewProjection, lightViewProjection, lightDirection, lightColor, ambient, eye, fogColor, fog, unlit,
        shadows, shadowTexel, shadowTaps, shadowMap;
    void Find() {
        viewProjection = glGetUniformLocation(id, "uViewProjection");
        lightViewProjection = glGetUniformLocation(id, "uLightViewProjection");
        lightDirection = glGetUniformLocation(id, "uLightDirection");
        lightColor = glGetUniformLocation(id, "uLightColor");
        ambient = glGetUniformLocation(id, "uAmbient");
        eye = glGetUniformLocation(id, "uEye");
        fogColor = glGetUniformLocation(id, "uFogColor");
        fog = glGetUniformLocation(id, "uFog");
        unlit = glGetUniformLocation(id, "uUnlit");
        shadows = glGetUniformLocation(id, "uShadows");
        shadowTexel = glGetUniformLocation(id, "uShadowTexel");
        shadowTaps = glGetUniformLocation(id, "uShadowTaps");
        shadowMap = glGetUniformLocation(id, "uShadowMap");
    }
};
struct DepthProgram {
    GLuint id = 0;
    GLint viewProjection, writeFar;
    void Find() {
        viewProjection = glGetUniformLocation(id, "uViewProjection");
        writeFar = glGetUniformLocation(id, "uWriteFar");
    }
};
struct SpriteProgram {
    GLuint id = 0;
    GLint viewProjection, right, up, atlas, eye, fogColor, fog;
    void Find() {
        viewProjection = glGetUniformLocation(id, "uViewProjection");
        right = glGetUniformLocation(id, "uRight");
        up = glGetUniformLocation(id, "uUp");
        atlas = glGetUniformLocation(id, "uAtlas");
        eye = glGetUniformLocation(id, "uEye");
        fogColor = glGetUniformLocation(id, "uFogColor");
        fog = glGetUniformLocation(id, "uFog");
    }
};

// GL names and index count of one mesh. Its position in Gl::gpuMeshes equals its id in the
// MeshLibrary, which is how DrawMesh finds it.
struct GpuMesh {
    GLuint vao = 0, vertices = 0, indices = 0;
    GLsizei indexCount = 0;
};

// The Uniform overloads write to whichever program is current, so glUseProgram must come first.
// GL_FALSE means no transpose: glm already stores matrices column by column, as GL expects.
void Uniform(GLint at, const Mat4& m) {
    glUniformMatrix4fv(at, 1, GL_FALSE, glm::value_ptr(m));
}
void Uniform(GLint at, Vec3 v) {
    glUniform3f(at, v.x, v.y, v.z);
}
// Alpha is dropped; the uniforms set through this overload take three components.
void Uniform(GLint at, Color c) {
    glUniform3f(at, c.r, c.g, c.b);
}

} // namespace

// Owns the GL objects and the data they are filled from. The builder is given `meshes` and the
// atlas pointer, so it is declared after both and is destroyed before them.
struct GlRenderer::Gl {
    MeshLibrary meshes;
    std::unique_ptr<GlyphAtlas> atlas;
    std::unique_ptr<FrameBuilder> builder;
    std::vector<GpuMesh> gpuMeshes;
    GLuint instanceBuffer = 0;
    size_t instanceCapacity = 0; ///< bytes
    GLuint spriteVao = 0, spriteBuffer = 0;
    size_t spriteCapacity = 0; ///< bytes
    GLuint atlasTexture = 0;
    GLuint shadowFbo = 0, shadowTexture = 0;
    int shadowSize = 0;
    MeshProgram mesh;
    DepthProgram depth;
    SpriteProgram sprite;
    std::vector<InstanceData> extra; ///< hole pits and openings, after the frame's instances

    // Needs the context to be current. GL ignores the name 0 in these calls, so a renderer whose
    // setup stopped halfway, for example in LinkPrograms, is released by the same code.
    ~Gl() {
        for (GpuMesh& m : gpuMeshes) {
            glDeleteVertexArrays(1, &m.vao);
            glDeleteBuffers(1, &m.vertices);
            glDeleteBuffers(1, &m.indices);
        }
        glDeleteBuffers(1, &instanceBuffer);
        glDeleteVertexArrays(1, &spriteVao);
        glDeleteBuffers(1, &spriteBuffer);
        glDeleteTextures(1, &atlasTexture);
        glDeleteFramebuffers(1, &shadowFbo);
        glDeleteTextures(1, &shadowTexture);
        glDeleteProgram(mesh.id);
        glDeleteProgram(depth.id);
        glDeleteProgram(sprite.id);
    }

    // Appends to gpuMeshes, so `id` must equal the current size of that list; SyncMeshes calls it
    // that way. The vertex array records the attribute layout and the index buffer, and later
    // draws need only bind it.
    void Upload(int id) {
        const MeshData& data = meshes.mesh(id);
        GpuMesh g;
        glGenVertexArrays(1, &g.vao);
        glBindVertexArray(g.vao);
        glGenBuffers(1, &g.vertices);
        glBindBuffer(GL_ARRAY_BUFFER, g.vertices);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(Vertex)),
                     data.vertices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, shade)));
        glGenBuffers(1, &g.indices);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.indices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)),
                     data.indices.data(), GL_STATIC_DRAW);
        g.indexCount = static_cast<GLsizei>(data.indices.size());
        // Locations 3 to 7 carry the instance data and advance once per instance instead of once
        // per vertex. They are only enabled here; BindInstances must set their pointers before
        // each draw.
        for (GLuint loc = 3; loc <= 7; ++loc) {
            glEnableVertexAttribArray(loc);
            glVertexAttribDivisor(loc, 1);
        }
        // The array is unbound while the index buffer is still bound, because the index buffer
        // binding is part of the array's state and unbinding it first would remove it from the
        // mesh.
        glBindVertexArray(0);
        gpuMeshes.push_back(g);
    }

    // Meshes named for the first time this frame reach the GPU before they are drawn.
    void SyncMeshes() {
        // Ids are dense and the lists grow together: with 3 meshes uploaded and 5 in the library,
        // this uploads ids 3 and 4.
        while (static_cast<int>(gpuMeshes.size()) < meshes.count())
            Upload(static_cast<int>(gpuMeshes.size()));
    }

    // Points the per-instance attributes of `mesh`'s array at instance `first` of the instance buffer.
    void BindInstances(const GpuMesh& m, uint32_t first) const {
        // OpenGL 3.3 has no draw call that takes a base instance, so the pointers are shifted
        // instead. A matrix does not fit one attribute: its four columns take locations 3 to 6 and
        // the colour takes 7. For `first` = 10 every offset starts 10 instances into the buffer.
        glBindVertexArray(m.vao);
        // glVertexAttribPointer records the buffer bound at that moment, so this binding has to
        // precede the calls below.
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
        const size_t base = first * sizeof(InstanceData);
        for (GLuint c = 0; c < 4; ++c)
            glVertexAttribPointer(
                3 + c, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                reinterpret_cast<void*>(base + offsetof(InstanceData, model) + c * sizeof(Vec4)));
        glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                              reinterpret_cast<void*>(base + offsetof(InstanceData, color)));
    }

    void UploadInstances(const FrameDraw& f) {
        const size_t bytes = (f.instances.size() + extra.size()) * sizeof(InstanceData);
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
        // Capacity never shrinks and at least doubles when it grows, so slowly rising counts do
        // not resize it each frame. From 1000 bytes, a need of 1200 gives 2000, while a need of
        // 5000 gives 5000.
        if (bytes > instanceCapacity) instanceCapacity = std::max(bytes, instanceCapacity * 2);
        // Orphaning the old storage lets the driver keep drawing from it while we fill the new one.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity), nullptr, GL_STREAM_DRAW);
        // Byte offset where `extra` begins, right after the frame's own instances. CutHoles counts
        // on this order when it computes its first instance numbers.
        const size_t first = f.instances.size() * sizeof(InstanceData);
        if (first) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(first), f.instances.data());
        if (!extra.empty())
            glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(first),
                            static_cast<GLsizeiptr>(extra.size() * sizeof(InstanceData)), extra.data());
    }

    // Blobs, world sprites and the interface share this one buffer, and each upload replaces the
    // last, so a caller must draw before the next upload. It leaves spriteVao bound, which the
    // glDrawArrays that follows relies on. Storage grows and is orphaned as in UploadInstances.
    void UploadSprites(const std::vector<SpriteVertex>& v) {
        glBindVertexArray(spriteVao);
        glBindBuffer(GL_ARRAY_BUFFER, spriteBuffer);
        const size_t bytes = v.size() * sizeof(SpriteVertex);
        if (bytes > spriteCapacity) spriteCapacity = std::max(bytes, spriteCapacity * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(spriteCapacity), nullptr, GL_STREAM_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), v.data());
    }

    // Stores each program as soon as it links, so that after a later failure the destructor still
    // deletes the earlier ones. The uniform lookups wait until all three ids are set.
    Result<Done> LinkPrograms() {
        for (auto [program, vertex, fragment] :
             {std::tuple{&mesh.id, shaders::kMeshVertex, shaders::kMeshFragment},
              std::tuple{&depth.id, shaders::kDepthVertex, shaders::kDepthFragment},
              std::tuple{&sprite.id, shaders::kSpriteVertex, shaders::kSpriteFragment}}) {
            const Result<GLuint> linked = Link(vertex, fragment);
            if (!linked) return Fail(linked.error());
            *program = *linked;
        }
        mesh.Find();
        depth.Find();
        sprite.Find();
        return Done{};
    }

    /// Camera-facing quads and interface rectangles share one layout of vertices.
    void CreateSpriteArray() {
        glGenVertexArrays(1, &spriteVao);
        glBindVertexArray(spriteVao);
        glGenBuffers(1, &spriteBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, spriteBuffer);
        const GLsizei stride = sizeof(SpriteVertex);
        // Sets one float attribute inside the interleaved vertex. `size` counts components and
        // `offset` is in bytes; the buffer bound above is the one recorded.
        auto attribute = [&](GLuint index, GLint size, size_t offset) {
            glEnableVertexAttribArray(index);
            glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
        };
        attribute(0, 3, offsetof(SpriteVertex, position));
        attribute(1, 2, offsetof(SpriteVertex, offset));
        attribute(2, 2, offsetof(SpriteVertex, uv));
        attribute(3, 4, offsetof(SpriteVertex, color));
        attribute(4, 1, offsetof(SpriteVertex, kind));
        glBindVertexArray(0);
    }

    /// The glyphs of the font, or one white texel when there is no font (shapes still draw).
    void CreateAtlasTexture() {
        glGenTextures(1, &atlasTexture);
        glBindTexture(GL_TEXTURE_2D, atlasTexture);
        // The atlas has one byte per texel with rows packed tightly. With GL's default alignment
        // of 4, a row 30 texels wide would be read as 32 bytes and each following row would shift.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        const uint8_t white = 255;
        if (atlas)
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas->width(), atlas->height(), 0, GL_RED,
                         GL_UNSIGNED_BYTE, atlas->pixels().data());
        else
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &white);
        // Only level 0 is uploaded. GL's default minifying filter expects mipmaps and would leave
        // the texture incomplete, so this setting is required and not just a matter of looks.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }

    /// A depth texture the light's view renders into; left out when the context cannot render to it.
    void CreateShadowMap(int size) {
        shadowSize = size;
        glGenTextures(1, &shadowTexture);
        glBindTexture(GL_TEXTURE_2D, shadowTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowSize, shadowSize, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Lookups return the result of comparing a reference depth with the stored one instead of
        // the depth itself: lit where the reference is less or equal. With linear filtering,
        // neighbouring comparison results can be blended, which softens the edge.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &shadowFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
        // The framebuffer has no colour attachment, so drawing and reading colour are both
        // switched off for it before its completeness is checked.
        gl_api::DrawNoColour();
        glReadBuffer(GL_NONE);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!complete) {
            // A zero shadowFbo is the sign that there is no usable map. Shadows() and DrawView
            // both test it, so the renderer carries on without a map instead of failing.
            glDeleteFramebuffers(1, &shadowFbo);
            shadowFbo = 0;
        }
    }
};

GlRenderer::GlRenderer(const RenderSettings& settings) : settings_(settings), gl_(std::make_unique<Gl>()) {}
GlRenderer::~GlRenderer() = default;

// Setup order matters: programs first, then buffers and meshes, then the font, because the atlas
// texture and the frame builder both depend on whether an atlas was loaded. Each failure return
// destroys `r`, which releases the GL objects made so far.
Result<std::unique_ptr<GlRenderer>> GlRenderer::Create(const RenderSettings& settings) {
    if (Result<Done> context = gl_api::CheckContext(); !context) return Fail(context.error());
    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<GlRenderer> r(new GlRenderer(settings));
    Gl& gl = *r->gl_;
    if (const Result<Done> linked = gl.LinkPrograms(); !linked) return Fail(linked.error());
    glGenBuffers(1, &gl.instanceBuffer);
    gl.SyncMeshes();
    gl.CreateSpriteArray();

    // Without a font the game still draws; the window says once what to install.
    if (auto font = FindFont(settings.fontFile); !font) {
        r->fontProblem_ = font.error();
    } else if (auto atlas = GlyphAtlas::Load(*font); !atlas) {
        r->fontProblem_ = atlas.error();
    } else {
        gl.atlas = std::move(atlas).value();
    }
    gl.CreateAtlasTexture();
    // The atlas pointer is null when no font was loaded. The builder gets the same MeshLibrary
    // that SyncMeshes watches, which is how meshes first needed during a build reach the GPU.
    gl.builder = std::make_unique<FrameBuilder>(gl.meshes, gl.atlas.get());
    // Things beyond the end of the fog have faded to the background colour, so that distance also
    // serves for culling. With fog off, no cull distance is set here.
    if (settings.fogEnd > settings.fogStart) gl.builder->SetCullDistance(settings.fogEnd);

    if (settings.shadows == ShadowKind::Map && settings.shadowMapSize > 0)
        gl.CreateShadowMap(settings.shadowMapSize);
    // GL keeps an error flag until it is read, so one check at the end covers the setup calls
    // above.
    if (glGetError() != GL_NO_ERROR) return Fail("the OpenGL context refused to set the renderer up");
    return r;
}

// Turns the world into draw data without submitting it. The returned reference is to frame_, which
// the next Build overwrites. Shadow settings are passed on first because they are read afresh for
// each frame.
const FrameDraw& GlRenderer::Build(World& world, int width, int height) {
    const auto start = std::chrono::steady_clock::now();
    gl_->builder->SetShadows(Shadows());
    gl_->builder->Build(world, width, height, frame_, &overlay_);
    stats_.buildMicros = MicrosSince(start);
    return frame_;
}

// What the builder needs of the settings: a map only where the context gave one.
ShadowSetup GlRenderer::Shadows() const {
    ShadowSetup s;
    // Asking for a map that could not be created gives no shadows at all; it does not fall back to
    // blobs. Other kinds pass through unchanged.
    s.kind = settings_.shadows == ShadowKind::Map && !gl_->shadowFbo ? ShadowKind::None : settings_.shadows;
    s.lightDirection = settings_.lightDirection;
    s.distance = settings_.shadowDistance;
    // A blob leaves the ground as dark as the map's shadow would: ambient light only.
    const Vec3 light = glm::normalize(settings_.lightDirection);
    // Share of the direct light that level ground receives: the cosine between the light's path
    // and straight down. A light travelling upwards gives 0, not a negative share.
    const float onGround = std::max(-light.y, 0.0f);
    // The part of a channel's light that remains once the direct light is blocked. The small floor
    // prevents a division by zero when there is no light at all.
    const auto kept = [&](float ambient, float direct) {
        return ambient / std::max(ambient + direct * onGround, 1e-4f);
    };
    const Color a = settings_.ambientColor, l = settings_.lightColor;
    // Average loss over the three channels. With the default settings onGround is about 0.87, the
    // channels keep about 0.43, 0.45 and 0.51, and the darkness comes out near 0.54. If no direct
    // light reaches the ground, everything is kept and the darkness is 0.
    s.darkness = std::clamp(1 - (kept(a.r, l.r) + kept(a.g, l.g) + kept(a.b, l.b)) / 3, 0.0f, 1.0f);
    return s;
}

void GlRenderer::Render(World& world, int width, int height) {
    Submit(Build(world, width, height));
}

// Draws a built frame into the framebuffer that is bound on entry. Meshes and instances are
// uploaded once, before the views, since all views draw from the same instance buffer.
void GlRenderer::Submit(const FrameDraw& f) {
    const auto start = std::chrono::steady_clock::now();
    Gl& gl = *gl_;
    gl.SyncMeshes();
    stats_.drawCalls = 0;
    stats_.triangles = 0;
    stats_.batches = static_cast<int>(f.batches.size());
    stats_.instances = static_cast<int>(f.instances.size());
    stats_.views = static_cast<int>(f.views.size());

    // The openings' pits and discs ride behind the frame's instances in the same buffer.
    gl.extra.clear();
    // Two separate loops keep all pits together and then all openings, so each kind is one
    // instanced draw. With 100 frame instances and 3 holes, the pits are instances 100 to 102 and
    // the openings 103 to 105.
    for (const HoleDraw& h : f.holes)
        gl.extra.push_back({h.pit, h.color});
    for (const HoleDraw& h : f.holes)
        gl.extra.push_back({h.opening, h.color});
    gl.UploadInstances(f);

    // DrawShadows binds its own framebuffer, so the caller's is remembered here for it to restore.
    // It may be an offscreen one, so 0 cannot be assumed.
    GLint target = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    glDisable(GL_CULL_FACE);
    PassTimer& timer = passTimer_;
    timer.BeginFrame(settings_.passTiming);
    for (size_t v = 0; v < f.views.size(); ++v)
        DrawView(f, f.views[v], v == 0, static_cast<GLuint>(target));
    // With no view, no BeginView runs to clear the target, and the old picture would remain under
    // the interface.
    if (f.views.empty()) {
        glViewport(0, 0, f.width, f.height);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
    if (!f.interface.empty()) {
        timer.Begin(RenderPass::Interface);
        DrawInterface(f);
        timer.End();
    }
    // These are the timer's latest available figures, which need not belong to the frame just
    // submitted.
    stats_.passMicros = timer.last();
    stats_.passesMeasured = timer.measured();
    glBindVertexArray(0);
    stats_.submitMicros = MicrosSince(start);
}

// One camera's view, pass by pass, each pass timed when the timer is on.
void GlRenderer::DrawView(const FrameDraw& f, const ViewDraw& view, bool first, unsigned target) {
    PassTimer& timer = passTimer_;
    const bool shadows = gl_->shadowFbo != 0;
    if (shadows) {
        timer.Begin(RenderPass::Shadows);
        DrawShadows(f, view, target);
        timer.End();
    }
    // Applied right to left: world to eye space first, then the projection.
    const Mat4 viewProjection = view.projection * view.view;
    // The view's clear counts with the ground it starts.
    timer.Begin(RenderPass::Ground);
    // Must precede the batches: it clears the target and makes the mesh program current. Holes are
    // cut after the ground, whose depth they need, and before the opaque items, which can then
    // show inside the openings.
    BeginView(f, view, first, viewProjection, shadows);
    DrawBatches(f, view, Pass::Ground);
    if (!f.holes.empty()) CutHoles(f, viewProjection);
    timer.End();
    timer.Begin(RenderPass::Opaque);
    DrawBatches(f, view, Pass::Opaque);
    timer.End();
    if (view.blobCount > 0) {
        // After the items, whose depth hides the blobs' pixels under them before they are shaded.
        timer.Begin(RenderPass::Shadows);
        DrawBlobs(f, view, viewProjection);
        timer.End();
    }
    timer.Begin(RenderPass::Transparent);
    // See-through surfaces are still tested against the opaque depth but do not write their own,
    // so one does not hide another drawn after it. The blend function is set again because
    // DrawBlobs leaves a different one.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    DrawBatches(f, view, Pass::Transparent);
    timer.End();
    if (!f.worldSprites.empty()) {
        timer.Begin(RenderPass::WorldSprites);
        DrawWorldSprites(f, view, viewProjection);
        timer.End();
    }
    // glClear obeys the depth mask. Submit's clear for a frame without views does not set the mask
    // itself, so it must not be left off.
    glDepthMask(GL_TRUE);
}

// Draws `count` instances starting at instance `first`, with the program the caller made current.
// `meshId` is not range-checked, so the mesh must already have been uploaded by SyncMeshes.
void GlRenderer::DrawMesh(int meshId, uint32_t first, uint32_t count) {
    const GpuMesh& m = gl_->gpuMeshes[static_cast<size_t>(meshId)];
    gl_->BindInstances(m, first);
    // The null pointer is a byte offset of 0 into the index buffer recorded in the mesh's vertex
    // array.
    glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(count));
    ++stats_.drawCalls;
    // A mesh with 36 indices drawn 10 times adds 12 x 10 = 120 triangles. Sprite draws are not
    // added to this figure.
    stats_.triangles += static_cast<int64_t>(m.indexCount / 3) * count;
}

// A view's batches for all passes lie in one range of f.batches, so each pass walks the range and
// picks its own, keeping their order. Each match costs one draw call, however many instances it
// holds.
void GlRenderer::DrawBatches(const FrameDraw& f, const ViewDraw& view, Pass pass) {
    for (uint32_t i = view.firstBatch; i < view.firstBatch + view.batchCount; ++i)
        if (f.batches[i].pass == pass) DrawMesh(f.batches[i].mesh, f.batches[i].first, f.batches[i].count);
}

void GlRenderer::DrawShadows(const FrameDraw& f, const ViewDraw& view, unsigned target) {
    Gl& gl = *gl_;
    glBindFramebuffer(GL_FRAMEBUFFER, gl.shadowFbo);
    glViewport(0, 0, gl.shadowSize, gl.shadowSize);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the casters' stored depth slightly away from the light, more on steep slopes. Without
    // it, lit surfaces would shadow themselves in stripes because of the map's limited precision.
    glPolygonOffset(2.0f, 4.0f);
    glUseProgram(gl.depth.id);
    Uniform(gl.depth.viewProjection, view.lightViewProjection);
    // Uniform values stay with the program, and CutHoles leaves this one at 1, so it has to be
    // reset for every use.
    glUniform1i(gl.depth.writeFar, 0);
    DrawBatches(f, view, Pass::Caster);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, target);
}

// Sets all the state a view depends on instead of trusting what the previous view or the interface
// left, then clears, then fills the mesh program's uniforms. The masks come before the clear
// because glClear obeys them.
void GlRenderer::BeginView(const FrameDraw& f, const ViewDraw& view, bool first, const Mat4& viewProjection,
                           bool shadows) {
    Gl& gl = *gl_;
    glViewport(0, 0, f.width, f.height);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
    glDisable(GL_STENCIL_TEST);
    glStencilMask(0xFF);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // A first camera that clears depth only would show whatever was there: it starts from black.
    if (view.clear == CameraClear::Color || first) {
        const Color bg = view.clear == CameraClear::Color ? view.background : Color{0, 0, 0, 1};
        glClearColor(bg.r, bg.g, bg.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    } else {
        // Keeps the earlier cameras' colours but drops their depth, so this view draws over them.
        // The stencil goes too, or the previous view's hole marks would be taken for this one's.
        glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }

    glUseProgram(gl.mesh.id);
    Uniform(gl.mesh.viewProjection, viewProjection);
    Uniform(gl.mesh.lightViewProjection, view.lightViewProjection);
    Uniform(gl.mesh.lightDirection, glm::normalize(settings_.lightDirection));
    Uniform(gl.mesh.lightColor, settings_.lightColor);
    Uniform(gl.mesh.ambient, settings_.ambientColor);
    Uniform(gl.mesh.eye, view.eye);
    Uniform(gl.mesh.fogColor, view.background);
    glUniform2f(gl.mesh.fog, settings_.fogStart, settings_.fogEnd);
    glUniform1i(gl.mesh.unlit, 0);
    glUniform1i(gl.mesh.shadows, shadows ? 1 : 0);
    // Width of one texel in texture coordinates: a map of 1024 gives about 0.00098. It is 0 when
    // no map was set up.
    glUniform1f(gl.mesh.shadowTexel, gl.shadowSize > 0 ? 1.0f / static_cast<float>(gl.shadowSize) : 0.0f);
    glUniform1i(gl.mesh.shadowTaps, settings_.shadowTaps);
    glUniform1i(gl.mesh.shadowMap, 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, gl.shadowTexture);
    // The shadow map stays on unit 1. Unit 0 must be active again because the sprite passes bind
    // the atlas without choosing a unit.
    glActiveTexture(GL_TEXTURE0);
}

void GlRenderer::CutHoles(const FrameDraw& f, const Mat4& viewProjection) {
    Gl& gl = *gl_;
    const auto holes = static_cast<uint32_t>(f.holes.size());
    // These first instances match the order in which Submit fills `extra`: pits directly after the
    // frame's instances, openings after the pits.
    const auto pitFirst = static_cast<uint32_t>(f.instances.size());
    const auto discFirst = pitFirst + holes;
    // 1. Mark the openings where they show on the ground (nearer ground hides them).
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 1, 0xFF);
    // The mark is written only where the depth test passes, so a part of an opening behind nearer
    // ground stays unmarked.
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pulls the disc slightly towards the eye. It can lie in the plane of the ground, and rounding
    // would otherwise make the test fail in patches.
    glPolygonOffset(-1.0f, -4.0f);
    glUseProgram(gl.depth.id);
    Uniform(gl.depth.viewProjection, viewProjection);
    glUniform1i(gl.depth.writeFar, 0);
    DrawMesh(gl.meshes.discId(), discFirst, holes);
    glDisable(GL_POLYGON_OFFSET_FILL);
    // 2. Inside the marks, push the ground's depth back to the far plane: the ground is gone.
    glStencilFunc(GL_EQUAL, 1, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glDepthMask(GL_TRUE);
    // The far depth being written would fail an ordinary test against the ground, so the test must
    // always pass here; the stencil alone limits the area. Colour writes are still off.
    glDepthFunc(GL_ALWAYS);
    glUniform1i(gl.depth.writeFar, 1);
    DrawMesh(gl.meshes.discId(), discFirst, holes);
    // 3. The pit, seen only through the openings.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The depth inside the marks is now the far plane, so the pit passes a normal test there
    // although it lies below the ground.
    glDepthFunc(GL_LESS);
    glUseProgram(gl.mesh.id);
    glUniform1i(gl.mesh.unlit, 1);
    DrawMesh(gl.meshes.pitId(), pitFirst, holes);
    glUniform1i(gl.mesh.unlit, 0);
    // Only the test is switched off. The marks stay in the stencil buffer because DrawBlobs reads
    // them later in the same view.
    glDisable(GL_STENCIL_TEST);
}

void GlRenderer::DrawBlobs(const FrameDraw& f, const ViewDraw& view, const Mat4& viewProjection) {
    UseSprites(view, viewProjection);
    glEnable(GL_BLEND);
    // The picture's alpha stays as the ground left it (pictures are written with it).
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glDepthMask(GL_FALSE);
    // Not inside the openings (marked 1 by CutHoles): the ground is gone there.
    glEnable(GL_STENCIL_TEST);
    // When the frame has no holes, the stencil still holds the 0 from the view's clear, so every
    // pixel passes.
    glStencilFunc(GL_NOTEQUAL, 1, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    // The list holds the blobs of all views, and the draw below picks this view's range out of it.
    gl_->UploadSprites(f.blobs);
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(view.firstBlob), static_cast<GLsizei>(view.blobCount));
    ++stats_.drawCalls;
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    // The see-through batches come next and DrawBatches does not choose a program, so the mesh
    // program must be current again.
    glUseProgram(gl_->mesh.id);
}

void GlRenderer::UseSprites(const ViewDraw& view, const Mat4& viewProjection) {
    Gl& gl = *gl_;
    glUseProgram(gl.sprite.id);
    Uniform(gl.sprite.viewProjection, viewProjection);
    // glm indexes by column first, so this gathers the first row of the view matrix, which is the
    // camera's right direction in world space. The second row, below, is its up direction. Quads
    // spread along these two face the camera.
    Uniform(gl.sprite.right, Vec3(view.view[0][0], view.view[1][0], view.view[2][0]));
    Uniform(gl.sprite.up, Vec3(view.view[0][1], view.view[1][1], view.view[2][1]));
    Uniform(gl.sprite.eye, view.eye);
    Uniform(gl.sprite.fogColor, view.background);
    glUniform2f(gl.sprite.fog, settings_.fogStart, settings_.fogEnd);
    glUniform1i(gl.sprite.atlas, 0);
    glBindTexture(GL_TEXTURE_2D, gl.atlasTexture);
}

// Every view draws the whole list, with its own camera axes. Blending on and depth writes off are
// expected to be set by DrawView.
void GlRenderer::DrawWorldSprites(const FrameDraw& f, const ViewDraw& view, const Mat4& viewProjection) {
    UseSprites(view, viewProjection);
    Gl& gl = *gl_;
    gl.UploadSprites(f.worldSprites);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(f.worldSprites.size()));
    ++stats_.drawCalls;
}

void GlRenderer::DrawInterface(const FrameDraw& f) {
    Gl& gl = *gl_;
    glViewport(0, 0, f.width, f.height);
    // Without a depth test, later vertices cover earlier ones, so the order of f.interface decides
    // what is on top.
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(gl.sprite.id);
    // Maps pixels straight to the screen with the origin at the bottom left: in a frame 800 wide,
    // x = 400 lands in the middle.
    Uniform(gl.sprite.viewProjection,
            glm::ortho(0.0f, static_cast<float>(f.width), 0.0f, static_cast<float>(f.height), -1.0f, 1.0f));
    // Zero axes and an empty fog range replace the values a view left in the shared sprite
    // program, since the interface has no camera to face and no distance to fade with.
    Uniform(gl.sprite.right, Vec3(0));
    Uniform(gl.sprite.up, Vec3(0));
    glUniform2f(gl.sprite.fog, 0, 0);
    glUniform1i(gl.sprite.atlas, 0);
    glBindTexture(GL_TEXTURE_2D, gl.atlasTexture);
    gl.UploadSprites(f.interface);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(f.interface.size()));
    ++stats_.drawCalls;
    // Switched on again so that the depth test is not left off for whatever is drawn next.
    glEnable(GL_DEPTH_TEST);
}

std::vector<uint8_t> GlRenderer::ReadPixels(int width, int height) const {
    std::vector<uint8_t> rows(static_cast<size_t>(width * height * 4));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // OpenGL's first row is the bottom one; pictures start at the top.
    std::vector<uint8_t> out(rows.size());
    const size_t stride = static_cast<size_t>(width * 4);
    // Copies whole rows in reverse: for a height of 4, output row 0 comes from row 3 and output
    // row 3 from row 0. Pixels within a row keep their order.
    for (int y = 0; y < height; ++y)
        std::copy_n(rows.data() + static_cast<size_t>(height - 1 - y) * stride, stride,
                    out.data() + static_cast<size_t>(y) * stride);
    return out;
}

} // namespace sinkhole::render
