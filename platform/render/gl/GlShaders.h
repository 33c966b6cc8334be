#pragma once

// The renderer's shaders, GLSL ES 3.00: the same text compiles on phones and on desktop core
// contexts.

namespace gs::shaders {

// Meshes lit by the one directional light, faded into the sky with distance. Flat shading
// takes the face's normal from the screen-space slope of the position, so the same vertex
// buffer serves both shadings. The model and normal matrices come per instance, so every copy
// of one mesh in one material goes down in one draw.
inline constexpr int kInstanceModelLocation = 4;
inline constexpr int kInstanceNormalLocation = 8;
inline constexpr const char* kLitVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in mat4 aModel;
layout(location = 8) in mat3 aNormalMatrix;
uniform mat4 uViewProjection;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
void main() {
    vec4 world = aModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = aNormalMatrix * aNormal;
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProjection * world;
}
)";

inline constexpr const char* kLitFragment = R"(#version 300 es
precision highp float;
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform vec4 uColor;
uniform float uFlat;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPosition;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
layout(location = 0) out vec4 fragColor;
void main() {
    vec3 n;
    if (uFlat > 0.5) {
        // Window x and y run right and up; in this left-handed world their cross product
        // points away from the viewer, so the face's normal is its opposite.
        n = -normalize(cross(dFdx(vWorld), dFdy(vWorld)));
    } else {
        n = normalize(vNormal);
    }
    float diffuse = max(dot(n, -uLightDirection), 0.0);
    vec4 base = uColor * vColor * texture(uTexture, vUv);
    vec3 lit = base.rgb * (uAmbient + uLightColor * diffuse);
    float fog = clamp((distance(vWorld, uCameraPosition) - uFogRange.x) /
                      max(uFogRange.y - uFogRange.x, 0.001), 0.0, 1.0);
    fragColor = vec4(mix(lit, uFogColor, fog), base.a);
}
)";

// Geometry built on the CPU each frame: sprites, particles and trails in world space (with
// fog), the UI in screen pixels (uFog 0). Streamed pieces are small, so fog is worked out at
// the corners and the pixels only blend.
inline constexpr const char* kUnlitVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aUv;
uniform mat4 uViewProjection;
uniform float uFog;
uniform vec3 uCameraPosition;
uniform vec2 uFogRange;
out vec4 vColor;
out vec2 vUv;
out float vFog;
void main() {
    vColor = aColor;
    vUv = aUv;
    vFog = uFog * clamp((distance(aPosition, uCameraPosition) - uFogRange.x) /
                        max(uFogRange.y - uFogRange.x, 0.001), 0.0, 1.0);
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

inline constexpr const char* kUnlitFragment = R"(#version 300 es
precision highp float;
in vec4 vColor;
in vec2 vUv;
in float vFog;
uniform sampler2D uTexture;
uniform vec3 uFogColor;
layout(location = 0) out vec4 fragColor;
void main() {
    vec4 c = vColor * texture(uTexture, vUv);
    fragColor = vec4(mix(c.rgb, uFogColor, vFog), c.a);
}
)";

// The sky: one triangle over the screen at the far plane, coloured by the height of the view
// direction through each pixel, with a glow around the sun. The far-plane point goes from
// clip space to the world at the corners; across the screen it is linear before the divide.
inline constexpr const char* kSkyVertex = R"(#version 300 es
uniform mat4 uInverseViewProjection;
out vec4 vFar;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vFar = uInverseViewProjection * vec4(p, 1.0, 1.0);
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

inline constexpr const char* kSkyFragment = R"(#version 300 es
precision highp float;
in vec4 vFar;
uniform vec3 uCameraPosition;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uNadir;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
layout(location = 0) out vec4 fragColor;
void main() {
    vec3 dir = normalize(vFar.xyz / vFar.w - uCameraPosition);
    vec3 c = dir.y >= 0.0 ? mix(uHorizon, uZenith, pow(dir.y, 0.6))
                          : mix(uHorizon, uNadir, pow(-dir.y, 0.4));
    float sun = max(dot(dir, -uLightDirection), 0.0);
    c += uLightColor * (pow(sun, 600.0) * 0.8 + pow(sun, 12.0) * 0.12);
    fragColor = vec4(c, 1.0);
}
)";

}  // namespace gs::shaders
