#pragma once

// The renderer's shaders, GLSL ES 3.00: the same text compiles on phones and on desktop core
// contexts.

#include "platform/render/gl/Frame.h"

namespace gs::shaders {

// Meshes lit by the one directional light, faded into the sky with distance. A software
// rasteriser or a phone's GPU pays for every instruction of the fragment shader, so the light
// and the fog are worked out at the corners: flat shading takes the face's normal, which the
// mesh cache writes into the three corners of each face (the light is then the same over the
// face, as flat shading wants), and smooth shading the vertex normal. Meshes whose corners are
// shared between faces of different slopes have no one face normal per corner; for their flat
// materials the variant FLAT_PER_PIXEL takes the normal from the screen-space slope of the
// position instead. TEXTURED multiplies in the material's texture; without it there is no
// fetch at all. The model and normal matrices come per instance, so every copy of one mesh in
// one material goes down in one draw.
inline constexpr int kInstanceModelLocation = 4;
inline constexpr int kInstanceNormalLocation = 8;
inline constexpr int kFaceNormalLocation = 11;
inline constexpr const char* kLitTextured = "#define TEXTURED\n";
inline constexpr const char* kLitFlatPerPixel = "#define FLAT_PER_PIXEL\n";
inline constexpr const char* kLitVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in mat4 aModel;
layout(location = 8) in mat3 aNormalMatrix;
layout(location = 11) in vec3 aFaceNormal;
uniform mat4 uViewProjection;
uniform vec3 uCameraPosition;
uniform vec2 uFogRange;
uniform vec4 uColor;
uniform float uFlat;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uFogColor;
out vec4 vColor;
#if defined(TEXTURED) || defined(FLAT_PER_PIXEL)
out float vFog;
#endif
#ifdef TEXTURED
out vec2 vUv;
#endif
#ifdef FLAT_PER_PIXEL
out vec3 vWorld;
#endif
void main() {
    vec4 world = aModel * vec4(aPosition, 1.0);
    float fog = clamp((distance(world.xyz, uCameraPosition) - uFogRange.x) /
                      max(uFogRange.y - uFogRange.x, 0.001), 0.0, 1.0);
    vec4 base = uColor * aColor;
#ifdef FLAT_PER_PIXEL
    vWorld = world.xyz;
    vColor = base;
    vFog = fog;
#else
    vec3 n = normalize(aNormalMatrix * (uFlat > 0.5 ? aFaceNormal : aNormal));
    float diffuse = max(dot(n, -uLightDirection), 0.0);
    vec3 lit = base.rgb * (uAmbient + uLightColor * diffuse);
#ifdef TEXTURED
    // The texture multiplies the lit colour; the fog goes on after it, per pixel.
    vColor = vec4(lit, base.a);
    vFog = fog;
#else
    vColor = vec4(mix(lit, uFogColor, fog), base.a);
#endif
#endif
#ifdef TEXTURED
    vUv = aUv;
#endif
    gl_Position = uViewProjection * world;
}
)";

inline constexpr const char* kLitFragment = R"(#version 300 es
precision highp float;
in vec4 vColor;
#if defined(TEXTURED) || defined(FLAT_PER_PIXEL)
in float vFog;
uniform vec3 uFogColor;
#endif
#ifdef TEXTURED
in vec2 vUv;
uniform sampler2D uTexture;
#endif
#ifdef FLAT_PER_PIXEL
in vec3 vWorld;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
#endif
layout(location = 0) out vec4 fragColor;
void main() {
    vec4 c = vColor;
#ifdef FLAT_PER_PIXEL
    // Window x and y run right and up; in this left-handed world their cross product points
    // away from the viewer, so the face's normal is its opposite.
    vec3 n = -normalize(cross(dFdx(vWorld), dFdy(vWorld)));
    c.rgb *= uAmbient + uLightColor * max(dot(n, -uLightDirection), 0.0);
#endif
#ifdef TEXTURED
    c *= texture(uTexture, vUv);
#endif
#if defined(TEXTURED) || defined(FLAT_PER_PIXEL)
    c.rgb = mix(c.rgb, uFogColor, vFog);
#endif
    fragColor = c;
}
)";

// Geometry built on the CPU each frame: sprites, particles and trails in world space, the UI
// in screen pixels. FOG fades the world's pieces into the sky, worked out at the corners since
// they are small; the UI goes without. TEXTURED samples the draw's texture; trails and plain
// UI rectangles are white and skip the fetch.
inline constexpr const char* kUnlitTextured = "#define TEXTURED\n";
inline constexpr const char* kUnlitFog = "#define FOG\n";
inline constexpr const char* kUnlitVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aUv;
uniform mat4 uViewProjection;
uniform vec3 uCameraPosition;
uniform vec2 uFogRange;
out vec4 vColor;
#ifdef TEXTURED
out vec2 vUv;
#endif
#ifdef FOG
out float vFog;
#endif
void main() {
    vColor = aColor;
#ifdef TEXTURED
    vUv = aUv;
#endif
#ifdef FOG
    vFog = clamp((distance(aPosition, uCameraPosition) - uFogRange.x) /
                 max(uFogRange.y - uFogRange.x, 0.001), 0.0, 1.0);
#endif
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

inline constexpr const char* kUnlitFragment = R"(#version 300 es
precision highp float;
in vec4 vColor;
#ifdef TEXTURED
in vec2 vUv;
uniform sampler2D uTexture;
#endif
#ifdef FOG
in float vFog;
uniform vec3 uFogColor;
#endif
layout(location = 0) out vec4 fragColor;
void main() {
    vec4 c = vColor;
#ifdef TEXTURED
    c *= texture(uTexture, vUv);
#endif
#ifdef FOG
    c.rgb = mix(c.rgb, uFogColor, vFog);
#endif
    fragColor = c;
}
)";

// The sky: a grid over the screen, coloured by the height of the view direction, with a halo
// around the sun. The gradient and the halo change slowly across the screen, so they are worked
// out at the grid's corners and the pixels only take them over. It is drawn first, under
// everything, so it tests no depth, and it leaves out the cells that ground is sure to cover
// (kSkyColumns × kSkyRows, the grid below). The sun's small bright disc goes on in a second draw
// (the variant DISC) over only the rectangle of the screen where the disc can show, given as
// uDiscBounds (lower-left and upper-right corners in normalised device coordinates), and adds
// the disc per pixel there.
inline constexpr const char* kSkyDisc = "#define DISC\n";
inline constexpr int kSkyDiscVertices = 6;
inline constexpr const char* kSkyVertex = R"(#version 300 es
uniform mat4 uInverseViewProjection;
uniform vec3 uCameraPosition;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uNadir;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
#ifdef DISC
uniform vec4 uDiscBounds;
out vec3 vDirection;
#else
out vec3 vColor;
#endif
const int kColumns = 24;
const int kRows = 16;
const ivec2 kCorners[6] =
    ivec2[6](ivec2(0, 0), ivec2(1, 0), ivec2(1, 1), ivec2(0, 0), ivec2(1, 1), ivec2(0, 1));
void main() {
#ifdef DISC
    vec2 p = mix(uDiscBounds.xy, uDiscBounds.zw, vec2(kCorners[gl_VertexID]));
    // The view direction up to its length, which the pixels normalise: unlike the normalised
    // direction it is linear across the screen, so four corners carry it exactly.
    vec4 far = uInverseViewProjection * vec4(p, 1.0, 1.0);
    vDirection = (far.xyz - uCameraPosition * far.w) * sign(far.w);
#else
    int cell = gl_VertexID / 6;
    vec2 p = vec2(ivec2(cell % kColumns, cell / kColumns) + kCorners[gl_VertexID % 6]) /
             vec2(float(kColumns), float(kRows)) * 2.0 - 1.0;
    vec4 far = uInverseViewProjection * vec4(p, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - uCameraPosition);
    vec3 c = dir.y >= 0.0 ? mix(uHorizon, uZenith, pow(dir.y, 0.6))
                          : mix(uHorizon, uNadir, pow(-dir.y, 0.4));
    float sun = max(dot(dir, -uLightDirection), 0.0);
    vColor = c + uLightColor * pow(sun, 12.0) * 0.12;
#endif
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

inline constexpr const char* kSkyFragment = R"(#version 300 es
precision highp float;
#ifdef DISC
in vec3 vDirection;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
#else
in vec3 vColor;
#endif
layout(location = 0) out vec4 fragColor;
void main() {
#ifdef DISC
    float sun = max(dot(normalize(vDirection), -uLightDirection), 0.0);
    fragColor = vec4(uLightColor * pow(sun, 600.0) * 0.8, 0.0);
#else
    fragColor = vec4(vColor, 1.0);
#endif
}
)";

// The scene drawn below full size, scaled up over the window: one triangle past its corners.
inline constexpr const char* kCopyVertex = R"(#version 300 es
out vec2 vUv;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vUv = p * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

inline constexpr const char* kCopyFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
uniform sampler2D uScene;
layout(location = 0) out vec4 fragColor;
void main() {
    fragColor = texture(uScene, vUv);
}
)";

// Profiling: every fragment adds one step of red, so the red channel counts the fragments
// each pixel shaded.
inline constexpr const char* kCountFragment = R"(#version 300 es
precision mediump float;
layout(location = 0) out vec4 fragColor;
void main() {
    fragColor = vec4(1.0 / 255.0, 0.0, 0.0, 0.0);
}
)";

}  // namespace gs::shaders
