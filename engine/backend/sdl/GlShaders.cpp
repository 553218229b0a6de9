// The renderer's GLSL sources, kept apart from the code that feeds them.
#include "engine/backend/sdl/GlShaders.h"

namespace engine::shaders {

// Meshes and sprites share the fragment shader: colour × (lit) vertex colour × texture,
// then exponential-squared fog over the depth along the view (additive things fade to
// nothing instead). Lighting and the fog's strength are worked out per vertex: with a
// directional light and flat faces the light is exact, large flat things (the sea) are cut
// into cells small enough for the fog to follow its curve, and a software rasteriser is
// spared an exponential per pixel.
const char* const WorldFragment = R"(#version 330 core
in vec4 vColor;
in vec2 vUv;
in float vVisibility;
out vec4 fragColor;
uniform sampler2D uTexture;
uniform vec4 uColor;
uniform int uAdditive;
uniform vec3 uFogColor;
void main() {
    vec4 c = uColor * vColor * texture(uTexture, vUv);
    if (uAdditive == 1) c.rgb *= vVisibility;
    else c.rgb = mix(uFogColor, c.rgb, vVisibility);
    fragColor = c;
}
)";

const char* const MeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUv;
layout(location = 4) in mat4 iModel;
layout(location = 8) in vec3 iNormal0;
layout(location = 9) in vec3 iNormal1;
layout(location = 10) in vec3 iNormal2;
uniform mat4 uViewProjection;
uniform vec4 uUvTransform;
uniform int uLit;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPosition;
uniform vec3 uCameraForward;
uniform float uFogDensity;
out vec4 vColor;
out vec2 vUv;
out float vVisibility;
void main() {
    vec4 world = iModel * vec4(aPosition, 1.0);
    vColor = aColor;
    if (uLit == 1) {
        vec3 n = normalize(mat3(iNormal0, iNormal1, iNormal2) * aNormal);
        vColor.rgb *= uAmbient + uLightColor * max(dot(n, uToLight), 0.0);
    }
    vUv = aUv * uUvTransform.xy + uUvTransform.zw;
    float f = uFogDensity * dot(world.xyz - uCameraPosition, uCameraForward);
    vVisibility = exp(-f * f);
    gl_Position = uViewProjection * world;
}
)";

const char* const SpriteVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
uniform vec3 uCameraPosition;
uniform vec3 uCameraForward;
uniform float uFogDensity;
out vec4 vColor;
out vec2 vUv;
out float vVisibility;
void main() {
    vColor = aColor;
    vUv = aUv;
    float f = uFogDensity * dot(aPosition - uCameraPosition, uCameraForward);
    vVisibility = exp(-f * f);
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// A grid over the screen at the far plane, drawn after the opaque things so that only the
// sky that shows is shaded; each corner finds its view direction and blends the horizon
// colour up to the zenith colour.
const char* const SkyVertex = R"(#version 330 core
uniform mat4 uInverseViewProjection;
uniform vec3 uCameraPosition;
uniform vec4 uZenith;
uniform vec4 uHorizon;
uniform ivec2 uGrid;
uniform int uFirstRow;
out vec3 vColor;
void main() {
    int cell = gl_VertexID / 6, corner = gl_VertexID % 6;
    int cx = cell % uGrid.x + ((corner == 1 || corner == 2 || corner == 4) ? 1 : 0);
    int cy = uFirstRow + cell / uGrid.x + ((corner == 2 || corner == 4 || corner == 5) ? 1 : 0);
    vec2 ndc = vec2(cx, cy) / vec2(uGrid) * 2.0 - 1.0;
    vec4 far = uInverseViewProjection * vec4(ndc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - uCameraPosition);
    float t = 1.0 - clamp(dir.y, 0.0, 1.0);
    vColor = mix(uHorizon.rgb, uZenith.rgb, 1.0 - t * t);
    gl_Position = vec4(ndc, 1.0, 1.0);
}
)";

const char* const SkyFragment = R"(#version 330 core
in vec3 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); }
)";

const char* const UiVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aLocal;
layout(location = 4) in vec3 aShape;
layout(location = 5) in vec4 aOutline;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out vec4 vLocal;
flat out vec3 vShape;
flat out vec4 vOutline;
void main() {
    vUv = aUv;
    vColor = aColor;
    vOutline = aOutline;
    vLocal = aLocal;
    vShape = aShape;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The interface's layer holds colours already multiplied by their alpha, pixel for pixel
// with the screen.
const char* const UiLayerFragment = R"(#version 330 core
out vec4 fragColor;
uniform sampler2D uTexture;
void main() {
    fragColor = texelFetch(uTexture, ivec2(gl_FragCoord.xy), 0);
}
)";

// Shapes are cut by their signed distance in pixels, which gives a one-pixel smooth edge.
// Glyphs lay their fill over their outline in one go. A software rasteriser pays every
// pixel for the whole shader, whichever way its branches go: the interface's large plain and
// shaped panels have shaders without the glyphs' part (or the shapes'), which give the same
// colours.
namespace {

const char* const UiFragmentHead = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
in vec4 vLocal;
flat in vec3 vShape;
flat in vec4 vOutline;
out vec4 fragColor;
uniform sampler2D uTexture;
uniform sampler2D uAtlas;
void main() {
    vec4 c = vColor;
)";
const char* const UiFragmentGlyphsOrTexture = R"(
    if (vShape.z > 0.5) {
        vec2 coverage = texture(uAtlas, vUv / vec2(textureSize(uAtlas, 0))).rg;
        float fill = vColor.a * coverage.r;
        float border = vOutline.a * coverage.g * (1.0 - fill);
        float a = fill + border;
        c = vec4(a > 0.0 ? (vColor.rgb * fill + vOutline.rgb * border) / a : vColor.rgb, a);
    } else {
        c *= texture(uTexture, vUv);
    }
)";
const char* const UiFragmentTexture = R"(
    c *= texture(uTexture, vUv);
)";
const char* const UiFragmentShape = R"(
    if (vShape.y > 0.5) {
        vec2 halfSize = max(vLocal.zw, vec2(0.5));
        vec2 p = vLocal.xy;
        float d;
        if (vShape.y > 1.5) {
            d = (length(p / halfSize) - 1.0) * min(halfSize.x, halfSize.y);
        } else {
            float r = min(vShape.x, min(halfSize.x, halfSize.y));
            vec2 q = abs(p) - (halfSize - r);
            d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
        }
        c.a *= clamp(0.5 - d, 0.0, 1.0);
    }
)";
const char* const UiFragmentEnd = R"(
    if (c.a <= 0.0) discard;
    fragColor = c;
}
)";

}  // namespace

std::string UiFragment(bool glyphs, bool shapes) {
    return std::string(UiFragmentHead) + (glyphs ? UiFragmentGlyphsOrTexture : UiFragmentTexture) +
           (shapes ? UiFragmentShape : "") + UiFragmentEnd;
}

}  // namespace engine::shaders
