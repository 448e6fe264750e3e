#include "engine/render/render_shaders.hpp"

namespace engine::shaders {

#define FM_HEADER "#version 300 es\nprecision highp float;\nprecision highp int;\n"

// Opaque colours that are not lit (unlit meshes: marks, outlines) are drawn so that the last
// pass's exposure and tone map (FINAL_FS) show them as they are set: the inverse of that curve,
// divided by the exposure. uAsSet: x knee, y white point, z exposure (0: drawn as they are, for
// pictures that are not tone mapped).
#define FM_AS_SET                                                                             \
    "uniform vec3 uAsSet;\n"                                                                  \
    "vec3 AsSet(vec3 c) {\n"                                                                  \
    "    if (uAsSet.z <= 0.0) return c;\n"                                                    \
    "    float peak = max(c.r, max(c.g, c.b));\n"                                             \
    "    float knee = uAsSet.x;\n"                                                            \
    "    float x = peak;\n"                                                                   \
    "    if (peak >= 1.0) {\n"                                                                \
    "        x = uAsSet.y;\n"                                                                 \
    "    } else if (peak > knee) {\n"                                                         \
    "        // Peak(x) = knee + span * t (1 + t / a) / (1 + t) solved for t, a = tw^2.\n"    \
    "        float span = 1.0 - knee;\n"                                                      \
    "        float a = pow(max((uAsSet.y - knee) / span, 1e-3), 2.0);\n"                      \
    "        float y = (peak - knee) / span;\n"                                               \
    "        float t = (-(1.0 - y) + sqrt((1.0 - y) * (1.0 - y) + 4.0 * y / a)) * a * 0.5;\n" \
    "        x = knee + span * t;\n"                                                          \
    "    }\n"                                                                                 \
    "    return c * (peak > 0.0 ? x / peak : 1.0) / uAsSet.z;\n"                              \
    "}\n"

const char* const FULLSCREEN_VS = FM_HEADER R"(
out vec2 vUv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Texture coordinates: the mesh's own, or, when uPlanar.x > 0, a planar projection in object
// space seen from above (u from x, v from z): u = 0.5 + x * s, v = 0.5 + z * s * zScale.
const char* const MESH_VS = FM_HEADER R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
uniform vec2 uTexOffset;
uniform vec2 uPlanar;
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUv;
out vec3 vLocalPos;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vLocalPos = aPosition;
    vWorldPos = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vec2 uv = uPlanar.x > 0.0 ? vec2(0.5 + aPosition.x * uPlanar.x, 0.5 + aPosition.z * uPlanar.x * uPlanar.y) : aUv;
    vUv = uv + uTexOffset;
    gl_Position = uViewProj * world;
}
)";

// Built as variants (see LitFeature): each LIT_* switch is 0 or 1, so that only the code a surface
// needs is in its program. A software rasteriser runs both sides of every branch for every pixel,
// so a switch read from a uniform would cost the ice, the nine shadow taps and the texture read
// on every surface of the room.
const char* const LIT_FS = FM_HEADER FM_AS_SET R"(
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUv;
uniform vec4 uColor;
uniform sampler2D uMainTex;
uniform vec3 uCameraPos;
uniform int uLightCount;
uniform vec4 uLightVec[4];    // xyz: direction towards the light (w 0) or its position (w 1)
uniform vec4 uLightColor[4];  // rgb: colour times intensity, a: range of a point light
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec4 uSurface;        // x: glossiness 0..1, y: unlit flag, z: emission boost, w: opaque flag
uniform vec2 uIce;            // x: ice look 0..1, y: frost over it 0..1
uniform vec4 uIceShape;       // xyz: the body's middle in its own space, w: its half width
uniform mat3 uNormalMatrix;
in vec3 vLocalPos;
const float ICE_DOME = 0.35;
uniform highp sampler2DShadow uShadowMap;
uniform mat4 uShadowMatrix;
uniform vec4 uShadowParams;   // x: strength, y: texel size, z: depth bias, w: light index
out vec4 fragColor;

// Light i at this fragment: its direction (towards the light) in l, and its falloff (1 for a
// directional light, 0 out of a point light's reach).
float LightAt(int i, out vec3 l) {
    if (uLightVec[i].w < 0.5) {
        l = uLightVec[i].xyz;
        return 1.0;
    }
    vec3 d = uLightVec[i].xyz - vWorldPos;
    float dist = length(d);
    l = d / max(dist, 1e-4);
    float k = clamp(1.0 - dist / max(uLightColor[i].a, 1e-4), 0.0, 1.0);
    return k * k;
}

float ShadowFactor(vec3 worldPos, vec3 n, vec3 l) {
    float slope = 1.0 - max(dot(n, l), 0.0);
    vec3 p = worldPos + n * (uShadowParams.y * 60.0 * (0.3 + slope));
    vec4 s = uShadowMatrix * vec4(p, 1.0);
    vec3 c = s.xyz / s.w;
    if (c.x <= 0.0 || c.x >= 1.0 || c.y <= 0.0 || c.y >= 1.0 || c.z >= 1.0) return 1.0;
    float z = c.z - uShadowParams.z;
#if LIT_SOFT_SHADOWS
    // 3x3 taps of the hardware 2x2 comparison: a soft 4-texel edge.
    float t = uShadowParams.y;
    float sum = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
            sum += texture(uShadowMap, vec3(c.xy + vec2(float(x), float(y)) * t * 1.5, z));
    float lit = sum / 9.0;
    return mix(1.0, lit, uShadowParams.x);
#else
    // The cheap form: one tap of the hardware 2x2 comparison.
    return mix(1.0, texture(uShadowMap, vec3(c.xy, z)), uShadowParams.x);
#endif
}

// The shadow light's shadow at this fragment (1 without shadows), worked out once: inside the
// light loops it would be worked out for every light, as every branch is on a software rasteriser.
float ShadowOfShadowLight(vec3 n) {
#if LIT_SHADOWS
    int i = int(uShadowParams.w);
    vec3 l;
    LightAt(i, l);
    return dot(n, l) > 0.0 ? ShadowFactor(vWorldPos, n, l) : 1.0;
#else
    return 1.0;
#endif
}

// Ice: frozen juice is translucent, so most of its colour is light scattered inside it, which
// hardly depends on which way a face turns; the rest is a wide-wrapped diffuse that keeps the
// shape. Light also passes through and comes out round the edges, lighter and more saturated
// there. Over the body: a sharp highlight with a broad sheen under it, a soft rim where the
// surface turns away, and the bright room mirrored along faces that look up. Frost (uIce.y) is a
// thin pale layer that scatters the light evenly and dulls the shine.
#if LIT_ICE
vec3 Ice(vec3 base, vec3 n, vec3 v, vec3 ambient) {
    float frost = clamp(uIce.y, 0.0, 1.0);
    // A frozen body swells a little: its faces bulge out from the middle (uIceShape: xyz the
    // middle in the mesh's own space, w its half width), so even a flat face turns through the
    // light and takes a highlight.
    vec2 q = (vLocalPos.xy - uIceShape.xy) / max(uIceShape.w, 1e-4);
    n = normalize(n + uNormalMatrix * vec3(q * ICE_DOME, 0.0));
    float nv = max(dot(n, v), 0.0);
    float edge = pow(1.0 - nv, 3.0);
    float iceShadow = ShadowOfShadowLight(n);
    vec3 diffuse = vec3(0.0), glow = vec3(0.0), specular = vec3(0.0), total = vec3(0.0);
    for (int i = 0; i < 4; ++i) {
        if (i >= uLightCount) break;
        vec3 l;
        float atten = LightAt(i, l);
        if (atten <= 0.0) continue;  // out of the light's reach: it adds nothing here
        float ndl = dot(n, l);
        float shadow = float(i) == uShadowParams.w ? iceShadow : 1.0;
        vec3 light = uLightColor[i].rgb * atten;
        total += light;
        diffuse += light * clamp((ndl + 0.5) / 1.5, 0.0, 1.0) * (0.35 + 0.65 * shadow);
        // Light from behind or above coming through the thin ice at its edges.
        float through = pow(clamp(dot(v, -l) * 0.5 + 0.5, 0.0, 1.0), 3.0);
        glow += light * (0.25 * through + 0.35 * edge);
        vec3 h = normalize(l + v);
        float nh = max(dot(n, h), 0.0);
        specular += light * step(0.0, ndl) * shadow * (pow(nh, 220.0) * 1.6 + pow(nh, 28.0) * 0.12);
    }
    vec3 scattered = (uAmbientSky + uAmbientGround) * 0.5 + total * 0.55;
    vec3 body = base * mix(ambient + diffuse, scattered, 0.65) * 0.93 + base * base * glow;
    // The shop's window seen in the ice: a gloss up and to the left of the view, whatever the
    // scene's lights, as on the order picture.
    vec3 side = cross(vec3(0.0, 1.0, 0.0), v);
    vec3 window = normalize(v + vec3(0.0, 0.5, 0.0) + side * 0.4);
    float nw = max(dot(n, normalize(window + v)), 0.0);
    specular += vec3(pow(nw, 260.0) * 0.8 + pow(nw, 50.0) * 0.08);
    vec3 r = reflect(-v, n);
    float sky = smoothstep(0.15, 0.85, r.y);
    float fres = 0.04 + 0.96 * pow(1.0 - nv, 5.0);
    vec3 sheen = vec3(1.0, 1.0, 1.02) * (sky * (0.05 + 0.5 * fres) + edge * 0.18) * (uAmbientSky + 0.5);
    vec3 ice = body + (specular + sheen) * (1.0 - 0.8 * frost);
    float light = dot(ambient + diffuse, vec3(0.333));
    vec3 frosted = mix(ice, vec3(0.86, 0.9, 0.95) * light + base * 0.15, 0.6);
    return mix(ice, frosted, frost);
}
#endif

void main() {
#if LIT_TEXTURED
    vec4 base = uColor * texture(uMainTex, vUv);
#else
    vec4 base = uColor;  // an untextured surface: a read of the white texture would change nothing
#endif
    if (uSurface.w > 0.5) base.a = 1.0;
#if LIT_UNLIT
    // Opaque, it shows as set; blended, as drawn (a veil of half-white stays a veil).
    fragColor = vec4(uSurface.w > 0.5 ? AsSet(base.rgb) : base.rgb, base.a);
#else
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 v = normalize(uCameraPos - vWorldPos);
    vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
    vec3 diffuse = vec3(0.0);
    vec3 specular = vec3(0.0);
    float gloss = clamp(uSurface.x, 0.0, 1.0);
    float power = mix(12.0, 90.0, gloss);
    // The highlight's strength at this angle to the eye, the same for every light.
    float fres = 0.25 + 0.75 * pow(1.0 - max(dot(n, v), 0.0), 4.0);
    float highlight = (0.08 + 0.5 * gloss) * fres;
    float lightShadow = ShadowOfShadowLight(n);
    for (int i = 0; i < 4; ++i) {
        if (i >= uLightCount) break;
        vec3 l;
        float atten = LightAt(i, l);
        if (atten <= 0.0) continue;  // out of the light's reach: it adds nothing here
        float ndl = dot(n, l);
        float shadow = float(i) == uShadowParams.w ? lightShadow : 1.0;
        // Slightly wrapped diffuse keeps the dark side from going flat.
        float wrapped = clamp((ndl + 0.15) / 1.15, 0.0, 1.0);
        diffuse += uLightColor[i].rgb * wrapped * shadow * atten;
        vec3 h = normalize(l + v);
        specular += uLightColor[i].rgb * pow(max(dot(n, h), 0.0), power) * highlight * step(0.0, ndl) *
                    shadow * atten;
    }
    vec3 rgb = base.rgb * (ambient + diffuse) + specular + base.rgb * uSurface.z;
#if LIT_ICE
    rgb = mix(rgb, Ice(base.rgb, n, v, ambient), uIce.x);
#endif
    fragColor = vec4(rgb, base.a);
#endif
}
)";

const char* const SHADOW_VS = FM_HEADER R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * (uModel * vec4(aPosition, 1.0)); }
)";

const char* const EMPTY_FS = FM_HEADER R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// One camera-facing quad per particle (instanced, corner from gl_VertexID).
const char* const FLUID_SPRITE_VS = FM_HEADER R"(
layout(location = 0) in vec3 aCenter;
layout(location = 1) in vec4 aColor;
uniform mat4 uView;
uniform mat4 uProj;
uniform float uRadius;
out vec2 vCorner;
out vec3 vCenter;
out vec4 vColor;
void main() {
    vec2 c = vec2(float(gl_VertexID & 1) * 2.0 - 1.0, float(gl_VertexID >> 1) * 2.0 - 1.0);
    vec3 center = (uView * vec4(aCenter, 1.0)).xyz;
    vCorner = c;
    vCenter = center;
    vColor = aColor;
    gl_Position = uProj * vec4(center + vec3(c * uRadius, 0.0), 1.0);
}
)";

const char* const FLUID_DEPTH_FS = FM_HEADER R"(
in vec2 vCorner;
in vec3 vCenter;
in vec4 vColor;
uniform float uRadius;
uniform float uFar;
uniform vec2 uInvSize;
uniform vec2 uDepthParams;  // linear view depth from a depth-buffer value d: z = x / (2d - 1 - y)
uniform highp sampler2D uSceneDepth;
float SceneZ() {
    float d = texture(uSceneDepth, gl_FragCoord.xy * uInvSize).r;
    return uDepthParams.x / (d * 2.0 - 1.0 - uDepthParams.y);
}
out vec4 fragColor;
void main() {
    float r2 = dot(vCorner, vCorner);
    if (r2 > 1.0) discard;
    float z = vCenter.z - sqrt(1.0 - r2) * uRadius;
    if (z > SceneZ()) discard;
    gl_FragDepth = clamp(z / uFar, 0.0, 0.999);
    fragColor = vec4(0.0);
}
)";

const char* const FLUID_THICKNESS_FS = FM_HEADER R"(
in vec2 vCorner;
in vec3 vCenter;
in vec4 vColor;
uniform float uRadius;
uniform float uFar;
uniform vec2 uInvSize;
uniform vec2 uDepthParams;  // linear view depth from a depth-buffer value d: z = x / (2d - 1 - y)
uniform highp sampler2D uSceneDepth;
float SceneZ() {
    float d = texture(uSceneDepth, gl_FragCoord.xy * uInvSize).r;
    return uDepthParams.x / (d * 2.0 - 1.0 - uDepthParams.y);
}
uniform float uThicknessScale;
out vec4 fragColor;
void main() {
    float r2 = dot(vCorner, vCorner);
    if (r2 > 1.0) discard;
    float nz = sqrt(1.0 - r2);
    float z = vCenter.z - nz * uRadius;
    if (z > SceneZ()) discard;
    float w = nz * uThicknessScale;
    fragColor = vec4(vColor.rgb * w, w);
}
)";

// Separable smoothing of the liquid's buffers, one direction per pass, written to the next pair:
//   - depth (linear, stored as z / far in a depth texture): each pixel takes the value at its
//     own place of a straight line fitted through the nearby samples (weighted least squares),
//     so bumps melt away while a liquid seen at a slant keeps its slope and the line runs on
//     to the outline instead of sagging towards it. Samples far from the pixel's own depth
//     belong to another surface and weigh little (uRangeSigma), so a nearer stream does not
//     bleed into the pool behind it;
//   - colour and thickness (when uSmoothThickness, else copied): a plain average, also where
//     there is no liquid, so the outline and the seams between colours soften; two neighbouring
//     texels are read at once through the texture's filtering.
// The width (sigma) is uSpread drawn radii as seen at the pixel's depth, at most TAPS / REACH
// texels: the depth taps lie next to each other, one texel apart, out to REACH sigma each way
// (the depth is read unfiltered, and taps further apart alias the creases between spheres and
// the outline into stripes and checks). Drops many texels wide (the chocolate seen close) need
// the widest; small ones read only as many taps as their width asks. Wider smoothing comes from
// repeating the passes. Only texels of uRect (this frame's rectangle) are read.
const char* const FLUID_SMOOTH_FS = FM_HEADER R"(
uniform highp sampler2D uDepth;
uniform sampler2D uThickness;
uniform vec2 uInvSize;
uniform ivec4 uRect;           // first and last texel (x, y, x, y) holding this frame
uniform ivec2 uDirection;
uniform float uFar;
uniform float uRadius;         // drawn particle radius, world units
uniform float uPixelsPerUnit;  // buffer pixels per world unit at distance 1
uniform float uSpread;         // sigma in drawn radii
uniform float uRangeSigma;     // depth differences blended, world units
uniform float uTypicalDepth;   // for pixels without liquid
out vec4 fragColor;
const int TAPS = 12;
const float REACH = 2.0;

bool Inside(ivec2 p) { return all(greaterThanEqual(p, uRect.xy)) && all(lessThanEqual(p, uRect.zw)); }

void main() {
    ivec2 here = ivec2(gl_FragCoord.xy);
    float d = texelFetch(uDepth, here, 0).r;
    bool covered = d < 0.9995;
    float z = covered ? d * uFar : uTypicalDepth;
    float sigmaPx = clamp(uSpread * uRadius * uPixelsPerUnit / z, 0.5, float(TAPS) / REACH);
    int taps = int(ceil(sigmaPx * REACH));
    float invSpatial = 1.0 / sigmaPx;

    // Built twice: with SMOOTH_THICKNESS 1 for the first round, which smooths colour and
    // thickness too, and with 0 for the later ones, which carry them along.
#if SMOOTH_THICKNESS
    {
        vec4 sum = texelFetch(uThickness, here, 0);
        float weights = 1.0;
        vec2 uv = gl_FragCoord.xy * uInvSize;
        vec2 dir = vec2(uDirection) * uInvSize;
        for (int i = 1; i <= taps; i += 2) {
            float a = float(i) * invSpatial, b = float(i + 1) * invSpatial;
            float wa = exp(-0.5 * a * a), wb = i + 1 <= taps ? exp(-0.5 * b * b) : 0.0;
            float w = wa + wb;
            float at = (float(i) * wa + float(i + 1) * wb) / w;
            int outer = i + 1 <= taps ? i + 1 : i;  // both texels of the pair lie in the rectangle
            for (int side = -1; side <= 1; side += 2) {
                if (!Inside(here + uDirection * (side * outer))) continue;
                sum += texture(uThickness, uv + dir * (at * float(side))) * w;
                weights += w;
            }
        }
        fragColor = sum / weights;
    }
#else
    fragColor = texelFetch(uThickness, here, 0);
#endif
    float invRange = 1.0 / (2.0 * uRangeSigma * uRangeSigma);
    // A texel between drops (a gap in the stream, a pinhole in the pool, just past the outline)
    // takes the depth of the liquid around it, so that the outline the thickness draws has a
    // surface under it: the closest covered texel on the line stands in for its own depth (it is
    // most likely the same surface; other layers weigh little), and it counts nothing itself.
    // Only the first round fills (with the thickness): the later ones smooth what it filled.
    float own = 1.0;
#if !SMOOTH_THICKNESS
    if (!covered) {
        gl_FragDepth = 1.0;
        return;
    }
#endif
    if (!covered) {
        float nearest = 1.0;
        for (int i = 1; i <= taps && nearest >= 0.9995; ++i) {
            ivec2 a = here + uDirection * i, b = here - uDirection * i;
            float da = Inside(a) ? texelFetch(uDepth, a, 0).r : 1.0;
            float db = Inside(b) ? texelFetch(uDepth, b, 0).r : 1.0;
            nearest = min(da, db);
        }
        if (nearest >= 0.9995) {
            gl_FragDepth = 1.0;
            return;
        }
        d = nearest;
        own = 0.0;
    }

    // Sums of the fit, in depth relative to the centre: weight, w*i, w*i*i, w*dz, w*i*dz.
    float s0 = own, s1 = 0.0, s2 = 0.0, sz = 0.0, siz = 0.0;
    float lowest = 0.0, highest = 0.0;
    for (int i = -taps; i <= taps; ++i) {
        ivec2 p = here + uDirection * i;
        if (i == 0 || !Inside(p)) continue;
        float s = texelFetch(uDepth, p, 0).r;
        if (s >= 0.9995) continue;
        float x = float(i);
        float t = x * invSpatial;
        float dz = (s - d) * uFar;
        float w = exp(-0.5 * t * t - dz * dz * invRange);
        s0 += w;
        s1 += w * x;
        s2 += w * x * x;
        sz += w * dz;
        siz += w * x * dz;
        lowest = min(lowest, dz);
        highest = max(highest, dz);
    }
    // A filled texel far from the liquid stays empty.
    if (s0 < 0.05) {
        gl_FragDepth = 1.0;
        return;
    }
    // Value at 0 of the weighted line through (i, dz), kept within the samples' own range: where
    // they all lie to one side (at an outline) a line would overshoot.
    float meanX = s1 / s0;
    float variance = s2 / s0 - meanX * meanX;
    float slope = (siz / s0 - meanX * sz / s0) / (variance + 0.25);
    float fitted = clamp(sz / s0 - slope * meanX, lowest, highest);
    gl_FragDepth = d + fitted / uFar;
}
)";

// The spheres' depth at half size for the smoothing: the nearest of each 2 x 2 texels, so that
// every covered texel of the full-size buffer falls in a covered one here. Only texels of uRect
// (this frame's rectangle of uDepth) are read.
const char* const FLUID_DOWNSAMPLE_FS = FM_HEADER R"(
uniform highp sampler2D uDepth;
uniform ivec4 uRect;  // first and last texel (x, y, x, y) of uDepth holding this frame
out vec4 fragColor;
void main() {
    ivec2 base = ivec2(gl_FragCoord.xy) * 2;
    float d = 1.0;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            ivec2 p = base + ivec2(x, y);
            if (all(greaterThanEqual(p, uRect.xy)) && all(lessThanEqual(p, uRect.zw)))
                d = min(d, texelFetch(uDepth, p, 0).r);
        }
    gl_FragDepth = d;
    fragColor = vec4(0.0);
}
)";

// The surface's view-space normals from the smoothed depth, stored as (n / 2 + 1/2) times the
// coverage, with the coverage in alpha: filtered reads then average the covered texels only.
// Only texels of uRect are read.
const char* const FLUID_NORMAL_FS = FM_HEADER R"(
uniform highp sampler2D uDepth;
uniform vec2 uInvSize;
uniform ivec4 uRect;          // first and last texel (x, y, x, y) holding this frame
uniform float uFar;
uniform vec2 uTanHalf;        // tan of half the field of view, x and y
uniform float uStepLimit;     // depth steps larger than this between neighbours are edges
out vec4 fragColor;

vec3 ViewPos(ivec2 texel, float d) {
    vec2 uv = (vec2(texel) + 0.5) * uInvSize;
    float z = d * uFar;
    return vec3((uv * 2.0 - 1.0) * uTanHalf * z, z);
}

float DepthAt(ivec2 texel) {
    bool inside = all(greaterThanEqual(texel, uRect.xy)) && all(lessThanEqual(texel, uRect.zw));
    return inside ? texelFetch(uDepth, texel, 0).r : 1.0;
}

// The surface's step towards `offset`: both sides on a smooth stretch give the central
// difference; across a step, the gentler side.
vec3 Derivative(ivec2 here, ivec2 offset, vec3 p) {
    float da = DepthAt(here + offset);
    float db = DepthAt(here - offset);
    vec3 a = ViewPos(here + offset, da) - p;
    vec3 b = p - ViewPos(here - offset, db);
    bool va = da < 0.9995;
    bool vb = db < 0.9995;
    if (va && vb && abs(a.z - b.z) < uStepLimit) return (a + b) * 0.5;
    if (va && (!vb || abs(a.z) < abs(b.z))) return a;
    if (vb) return b;
    return vec3(vec2(offset), 0.0);
}

void main() {
    ivec2 here = ivec2(gl_FragCoord.xy);
    float d = DepthAt(here);
    if (d >= 0.9995) {
        fragColor = vec4(0.0);
        return;
    }
    vec3 p = ViewPos(here, d);
    vec3 n = normalize(cross(Derivative(here, ivec2(0, 1), p), Derivative(here, ivec2(1, 0), p)));
    // Towards the camera: a surface seen off the middle of the view may face it with n.z > 0.
    if (dot(n, p) > 0.0) n = -n;
    fragColor = vec4(n * 0.5 + 0.5, 1.0);
}
)";

// The liquid's surface over the scene, at the target's own pixels. Depth, normals, colour and
// thickness come from the smoothed buffers (half the liquid's size or less), brought up to the
// target's pixels by an edge-aware (joint bilateral) upsample of the four nearest texels: a texel
// whose liquid lies behind the scene at this very pixel is hidden here and counts nothing, and one
// much farther than the nearest of the four (the pool behind a stream) weighs little; so neither a
// solid thing's edge nor a nearer layer's is smeared, however small the liquid's buffers are. The
// outline is where the smoothed thickness crosses uEdge: a smooth curve, not the spheres' rims.
// Near it the surface turns away from the view and its reflections, least sure there, fade out,
// so that no border pixel shines brighter than the body's own highlight.
const char* const FLUID_COMPOSITE_FS = FM_HEADER R"(
uniform highp sampler2D uDepth;     // smoothed depth (z / far), half size
uniform sampler2D uNormals;
uniform sampler2D uThickness;
uniform highp sampler2D uSceneDepth;
uniform ivec4 uRect;          // first and last texel (x, y, x, y) of the half-size buffers holding this frame
uniform vec2 uHalfSize;       // size of the half-size buffers
uniform vec2 uInvTarget;      // 1 / size of the target drawn into
uniform float uFar;
uniform float uRangeSigma;    // depth differences blended, world units
uniform vec2 uTanHalf;        // tan of half the field of view, x and y
uniform vec2 uDepthParams;    // linear view depth from a depth-buffer value d: z = x / (2d - 1 - y)
uniform int uLightCount;
uniform vec4 uLightVec[4];    // view space: xyz the direction towards the light (w 0) or its position (w 1)
uniform vec4 uLightColor[4];  // rgb: colour times intensity, a: range of a point light
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform mat3 uViewToWorld;
uniform float uThicknessScale;
uniform vec2 uEdge;           // thickness, in layers, over which the outline fades in
out vec4 fragColor;

void main() {
    vec2 uv = gl_FragCoord.xy * uInvTarget;
    float sceneZ = uDepthParams.x / (texture(uSceneDepth, uv).r * 2.0 - 1.0 - uDepthParams.y);
    vec2 at = uv * uHalfSize - 0.5;
    ivec2 base = ivec2(floor(at));
    vec2 f = at - vec2(base);
    float depths[4];
    float bilinear[4];
    float nearest = 1.0;
    for (int k = 0; k < 4; ++k) {
        ivec2 p = base + ivec2(k & 1, k >> 1);
        bool inside = all(greaterThanEqual(p, uRect.xy)) && all(lessThanEqual(p, uRect.zw));
        float d = inside ? texelFetch(uDepth, p, 0).r : 1.0;
        // Liquid behind the scene here is hidden at this pixel.
        if (d * uFar > sceneZ * 1.0001) d = 1.0;
        depths[k] = d;
        bilinear[k] = ((k & 1) != 0 ? f.x : 1.0 - f.x) * ((k >> 1) != 0 ? f.y : 1.0 - f.y);
        nearest = min(nearest, d);
    }
    if (nearest >= 0.9995) discard;
    float invRange = 1.0 / (2.0 * uRangeSigma * uRangeSigma);
    // The nearest layer leads where it holds most of the bilinear weight; elsewhere the layer
    // behind it does, so that a stream's edge over the pool runs smoothly between texels instead
    // of following them in steps.
    float front = 0.0, valid = 0.0, behind = 1.0;
    for (int k = 0; k < 4; ++k) {
        if (depths[k] >= 0.9995) continue;
        valid += bilinear[k];
        if ((depths[k] - nearest) * uFar < 2.0 * uRangeSigma)
            front += bilinear[k];
        else
            behind = min(behind, depths[k]);
    }
    if (front < 0.5 * valid && behind < 0.9995) nearest = behind;
    // Inside one layer (most of the liquid) the four texels weigh as the texture's own filtering
    // does: filtered reads stand in for the sums below.
    bool oneLayer = behind >= 0.9995 && front >= 0.9999;
    float zSum = 0.0, surfaceWeight = 0.0, allWeight = 0.0;
    vec4 acc = vec4(0.0);
    vec4 stored = vec4(0.0);
    for (int k = 0; k < 4 && !oneLayer; ++k) {
        ivec2 p = base + ivec2(k & 1, k >> 1);
        bool inside = all(greaterThanEqual(p, uRect.xy)) && all(lessThanEqual(p, uRect.zw));
        if (!inside) {
            allWeight += bilinear[k];
            continue;
        }
        float w = bilinear[k];
        if (depths[k] < 0.9995) {
            float dz = (depths[k] - nearest) * uFar;
            w *= exp(-dz * dz * invRange);
            zSum += w * depths[k];
            surfaceWeight += w;
            stored += texelFetch(uNormals, p, 0) * w;
        }
        // The thickness outside the surface (zero or the smoothing's tail) shapes the outline.
        acc += texelFetch(uThickness, p, 0) * w;
        allWeight += w;
    }
    if (oneLayer) {
        vec2 halfUv = (at + 0.5) / uHalfSize;
        acc = texture(uThickness, halfUv);
        stored = texture(uNormals, halfUv);
        for (int k = 0; k < 4; ++k)
            zSum += bilinear[k] * depths[k];
        surfaceWeight = allWeight = 1.0;
    }
    if (surfaceWeight <= 1e-6) discard;
    acc /= max(allWeight, 1e-6);
    float z = zSum / surfaceWeight * uFar;
    float thickness = acc.a / uThicknessScale;
    float cover = smoothstep(uEdge.x, uEdge.y, thickness);
    if (cover <= 0.0) discard;
    vec3 base3 = acc.a > 1e-5 ? acc.rgb / acc.a : vec3(1.0);
    vec3 p = vec3((uv * 2.0 - 1.0) * uTanHalf * z, z);
    vec3 v = normalize(-p);
    vec3 n = stored.a > 0.01 ? normalize(stored.rgb / stored.a * 2.0 - 1.0) : v;
    // Towards the outline the rebuilt surface is least sure: its reflections fade out there.
    float rim = cover * cover;

    vec3 nw = uViewToWorld * n;
    vec3 diffuse = mix(uAmbientGround, uAmbientSky, nw.y * 0.5 + 0.5);
    vec3 specular = vec3(0.0);
    for (int i = 0; i < 4; ++i) {
        if (i >= uLightCount) break;
        vec3 l = uLightVec[i].xyz;
        float atten = 1.0;
        if (uLightVec[i].w > 0.5) {
            vec3 toLight = l - p;
            float dist = length(toLight);
            l = toLight / max(dist, 1e-4);
            float k = clamp(1.0 - dist / max(uLightColor[i].a, 1e-4), 0.0, 1.0);
            atten = k * k;
        }
        vec3 light = uLightColor[i].rgb * atten;
        diffuse += light * clamp((dot(n, l) + 0.3) / 1.3, 0.0, 1.0);
        float nh = max(dot(n, normalize(l + v)), 0.0);
        specular += light * (pow(nh, 140.0) * 1.4 + pow(nh, 24.0) * 0.18);
    }
    // The surface rebuilt from depth is least sure where it turns away from the view (at the steps
    // between layers of particles): reflections there stay what a glancing look would give, not
    // an edge-on mirror.
    float nv = max(dot(n, v), 0.25);
    float fres = (0.04 + 0.96 * pow(1.0 - nv, 5.0)) * rim;
    vec3 r = uViewToWorld * reflect(-v, n);
    // A bright room above, the table's warm shade below.
    vec3 room = mix(uAmbientGround + vec3(0.25), vec3(1.0, 1.0, 1.03), smoothstep(-0.3, 0.7, r.y));

    // Thin liquid lets the background through; a few particle layers are opaque syrup.
    float body = 1.0 - exp(-thickness * 1.6);
    float alpha = clamp(0.8 + 0.2 * body + fres * 0.5, 0.0, 1.0) * cover;
    vec3 rgb = base3 * diffuse * (0.85 + 0.15 * body) * (1.0 - fres) + room * fres + specular * rim;
    fragColor = vec4(rgb, alpha);
}
)";

const char* const BILLBOARD_VS = FM_HEADER R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

const char* const BILLBOARD_FS = FM_HEADER R"(
in vec2 vUv;
in vec4 vColor;
uniform int uLook;   // 0 soft disk, 1 spark, 2 texture
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    vec2 p = vUv * 2.0 - 1.0;
    float r2 = dot(p, p);
    vec3 tint = vec3(1.0);
    float a;
    if (uLook == 2) {
        vec4 t = texture(uTexture, vUv);
        tint = t.rgb;
        a = t.a;
    } else if (uLook == 1) {
        float core = exp(-r2 * 14.0);
        float rays = max(0.0, 1.0 - abs(p.x) * 9.0) * max(0.0, 1.0 - abs(p.y)) +
                     max(0.0, 1.0 - abs(p.y) * 9.0) * max(0.0, 1.0 - abs(p.x));
        a = clamp(core + rays * 0.85, 0.0, 1.0);
    } else {
        a = max(0.0, 1.0 - r2);
        a = a * a * (0.6 + 0.4 * exp(-r2 * 3.0));
    }
    fragColor = vec4(vColor.rgb * tint, vColor.a * a);
}
)";

const char* const CANVAS_VS = FM_HEADER R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uInvScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition * uInvScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const CANVAS_FS = FM_HEADER R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
#if CANVAS_TEXTURED
    fragColor = texture(uTexture, vUv) * vColor;
#else
    fragColor = vColor;  // a plain colour quad: a read of the white texture would change nothing
#endif
}
)";

// Half-size bright pass for bloom: a 4-tap box down-sample, then a soft threshold.
const char* const BRIGHT_FS = FM_HEADER R"(
in vec2 vUv;
uniform sampler2D uSource;
uniform vec2 uTexel;       // of the source
uniform float uThreshold;
out vec4 fragColor;
void main() {
    vec3 c = texture(uSource, vUv + uTexel * vec2(-0.5, -0.5)).rgb + texture(uSource, vUv + uTexel * vec2(0.5, -0.5)).rgb +
             texture(uSource, vUv + uTexel * vec2(-0.5, 0.5)).rgb + texture(uSource, vUv + uTexel * vec2(0.5, 0.5)).rgb;
    // What blooms is what shows bright: colours past white glow no more than white does, in their
    // own hue.
    c *= 0.25;
    c /= max(1.0, max(c.r, max(c.g, c.b)));
    float luma = max(c.r, max(c.g, c.b));
    float k = clamp((luma - uThreshold) / max(1.0 - uThreshold, 1e-3), 0.0, 1.0);
    fragColor = vec4(c * k * k, 1.0);
}
)";

// Nine-tap gaussian in five bilinear fetches.
const char* const BLUR_FS = FM_HEADER R"(
in vec2 vUv;
uniform sampler2D uSource;
uniform vec2 uStep;
out vec4 fragColor;
void main() {
    vec3 c = texture(uSource, vUv).rgb * 0.2270270270;
    c += texture(uSource, vUv + uStep * 1.3846153846).rgb * 0.3162162162;
    c += texture(uSource, vUv - uStep * 1.3846153846).rgb * 0.3162162162;
    c += texture(uSource, vUv + uStep * 3.2307692308).rgb * 0.0702702703;
    c += texture(uSource, vUv - uStep * 3.2307692308).rgb * 0.0702702703;
    fragColor = vec4(c, 1.0);
}
)";

// The last pass to the screen: the scene (scaled to the screen when it was drawn smaller), with
// edges smoothed when the scene was drawn without multisampling (uSceneTexel.z), exposed and tone
// mapped (with post-processing or without, so both agree), then with post-processing bloom (added
// before the tone map), a gentle grade and a vignette.
//
// The tone map is a filmic shoulder on the brightest channel, the others scaled with it, so a
// colour keeps its hue and saturation as it brightens: below uToneMap.x it is left as it is,
// above it rolls off smoothly (slope 1 at the knee) to reach 1 at the white point uToneMap.y. A
// bright orange stays orange instead of clipping its red and drifting to yellow.
//
// The edge smoothing is a small FXAA-style filter: where the luma of the four diagonal
// neighbours spans more than a threshold (an edge), it blurs along the edge's direction, estimated
// from the luma gradient, and keeps the wider blur only when it stays inside the local luma range.
// Flat areas, most of the screen, cost five taps and leave at the early return.
const char* const FINAL_FS = FM_HEADER R"(
in vec2 vUv;
uniform sampler2D uScene;
uniform sampler2D uBloom;
uniform vec4 uPost;         // y: bloom intensity, z: saturation, w: vignette
uniform vec2 uSceneTexel;   // 1 / the scene buffer's size
uniform vec3 uToneMap;      // x: knee, y: white point, z: exposure
out vec4 fragColor;

vec3 ToneMap(vec3 c) {
    c = max(c * uToneMap.z, vec3(0.0));
    float peak = max(c.r, max(c.g, c.b));
    float knee = uToneMap.x;
    if (peak <= knee) return c;
    float span = 1.0 - knee;
    float t = (peak - knee) / span;
    float tw = max((uToneMap.y - knee) / span, 1e-3);
    float mapped = knee + span * min(t * (1.0 + t / (tw * tw)) / (1.0 + t), 1.0);
    return c * (mapped / peak);
}

float Luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }

vec3 SmoothEdges(vec2 uv, vec2 px) {
    vec3 m = texture(uScene, uv).rgb;
    float lm = Luma(m);
    float nw = Luma(texture(uScene, uv + vec2(-0.5, -0.5) * px).rgb);
    float ne = Luma(texture(uScene, uv + vec2(0.5, -0.5) * px).rgb);
    float sw = Luma(texture(uScene, uv + vec2(-0.5, 0.5) * px).rgb);
    float se = Luma(texture(uScene, uv + vec2(0.5, 0.5) * px).rgb);
    float lo = min(lm, min(min(nw, ne), min(sw, se)));
    float hi = max(lm, max(max(nw, ne), max(sw, se)));
    if (hi - lo < max(0.04, hi * 0.125)) return m;
    vec2 dir = vec2(-((nw + ne) - (sw + se)), (nw + sw) - (ne + se));
    float reduce = max((nw + ne + sw + se) * 0.03125, 1.0 / 128.0);
    float scale = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
    dir = clamp(dir * scale, vec2(-8.0), vec2(8.0)) * px;
    vec3 a = 0.5 * (texture(uScene, uv - dir * (1.0 / 6.0)).rgb + texture(uScene, uv + dir * (1.0 / 6.0)).rgb);
    vec3 b = 0.5 * a + 0.25 * (texture(uScene, uv - dir * 0.5).rgb + texture(uScene, uv + dir * 0.5).rgb);
    float lb = Luma(b);
    return (lb < lo || lb > hi) ? a : b;
}

void main() {
#if FINAL_SMOOTH_EDGES
    vec3 c = SmoothEdges(vUv, uSceneTexel.xy);
#else
    vec3 c = texture(uScene, vUv).rgb;
#endif
#if FINAL_BLOOM
    c += texture(uBloom, vUv).rgb * uPost.y;
#endif
    c = ToneMap(c);
#if FINAL_GRADE
    {
        float luma = dot(c, vec3(0.2126, 0.7152, 0.0722));
        c = mix(vec3(luma), c, uPost.z);
        // A soft S-curve around mid grey.
        c = clamp(c, 0.0, 1.0);
        c = mix(c, c * c * (3.0 - 2.0 * c), 0.15);
        vec2 q = vUv - 0.5;
        c *= 1.0 - uPost.w * smoothstep(0.25, 0.75, dot(q, q) * 2.0);
    }
#endif
    fragColor = vec4(c, 1.0);
}
)";

#undef FM_AS_SET
#undef FM_HEADER

}  // namespace engine::shaders
