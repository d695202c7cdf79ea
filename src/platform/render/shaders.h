#pragma once
// GLSL sources of the renderer's programs, written in what GLSL 3.30 core and GLSL ES 3.00 share; each
// is compiled after gl_api::ShaderPrelude(). Private to this folder.

namespace sinkhole::render::shaders {

// Lit, instanced meshes: a directional light with ambient, a shadow map with one or four filtered taps and
// linear distance fog. Normals go through the model matrix divided by the squared axis scales, which
// is its inverse transpose for any rotation-and-scale matrix, without an inverse per vertex.
inline constexpr const char* kMeshVertex = R"(layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in float aShade;
layout(location = 3) in mat4 iModel;
layout(location = 7) in vec4 iColor;
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec4 vLight;
void main() {
    vec4 world = iModel * vec4(aPosition, 1.0);
    mat3 m = mat3(iModel);
    vec3 s2 = vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2]));
    vNormal = m * (aNormal / max(s2, vec3(1e-8)));
    vWorld = world.xyz;
    vColor = vec4(iColor.rgb * aShade, iColor.a);
    vLight = uLightViewProjection * world;
    gl_Position = uViewProjection * world;
}
)";

inline constexpr const char* kMeshFragment = R"(in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec4 vLight;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform vec2 uFog;
uniform int uUnlit;
uniform int uShadows;
uniform float uShadowTexel;
uniform int uShadowTaps;
uniform sampler2DShadow uShadowMap;
out vec4 oColor;
float Lit() {
    if (uShadows == 0) return 1.0;
    vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
    if (p.z >= 1.0 || p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0) return 1.0;
    // One lookup is already a filtered 2 x 2 comparison; four spread ones soften the edge further.
    if (uShadowTaps < 4) return texture(uShadowMap, vec3(p.xy, p.z - 0.0008));
    float s = 0.0;
    for (int x = -1; x <= 1; x += 2)
        for (int y = -1; y <= 1; y += 2)
            s += texture(uShadowMap, vec3(p.xy + vec2(x, y) * uShadowTexel * 0.75, p.z - 0.0008));
    return s * 0.25;
}
void main() {
    vec3 c = vColor.rgb;
    if (uUnlit == 0) {
        vec3 n = normalize(vNormal);
        float diffuse = max(dot(n, -uLightDirection), 0.0);
        if (diffuse > 0.0) diffuse *= Lit();
        c *= uAmbient + uLightColor * diffuse;
    }
    if (uFog.y > uFog.x) {
        float f = clamp((distance(vWorld, uEye) - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
        c = mix(c, uFogColor, f);
    }
    oColor = vec4(c, vColor.a);
}
)";

// Depth only: the shadow pass, and the hole openings (which either mark the stencil or, with
// uWriteFar, push the depth back to the far plane so the pit can be drawn inside the opening).
inline constexpr const char* kDepthVertex = R"(layout(location = 0) in vec3 aPosition;
layout(location = 3) in mat4 iModel;
uniform mat4 uViewProjection;
void main() { gl_Position = uViewProjection * iModel * vec4(aPosition, 1.0); }
)";

inline constexpr const char* kDepthFragment = R"(uniform int uWriteFar;
void main() { gl_FragDepth = uWriteFar != 0 ? 1.0 : gl_FragCoord.z; }
)";

// Sprites: camera-facing particles, blob shadows, texts in the world and the interface, all from one atlas.
inline constexpr const char* kSpriteVertex = R"(layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aOffset;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in float aKind;
uniform mat4 uViewProjection;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vUv;
out vec4 vColor;
out float vKind;
out vec3 vWorld;
void main() {
    vec3 p = aPosition + uRight * aOffset.x + uUp * aOffset.y;
    vUv = aUv;
    vColor = aColor;
    vKind = aKind;
    vWorld = p;
    gl_Position = uViewProjection * vec4(p, 1.0);
}
)";

inline constexpr const char* kSpriteFragment = R"(in vec2 vUv;
in vec4 vColor;
in float vKind;
in vec3 vWorld;
uniform sampler2D uAtlas;
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform vec2 uFog;
out vec4 oColor;
void main() {
    float a;
    if (vKind < 0.5) a = texture(uAtlas, vUv).r;
    else a = 1.0 - smoothstep(vKind < 1.5 ? 0.55 : 0.7, 1.0, length(vUv - 0.5) * 2.0);
    vec3 c = vColor.rgb;
    if (uFog.y > uFog.x) c = mix(c, uFogColor, clamp((distance(vWorld, uEye) - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0));
    oColor = vec4(c, vColor.a * a);
    if (oColor.a <= 0.003) discard;
}
)";

} // namespace sinkhole::render::shaders
