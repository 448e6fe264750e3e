#include "engine/render/render_shaders.hpp"

namespace engine::shaders {

#define FM_HEADER "#version 300 es\nprecision highp float;\nprecision highp int;\n"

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
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorldPos = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vec2 uv = uPlanar.x > 0.0 ? vec2(0.5 + aPosition.x * uPlanar.x, 0.5 + aPosition.z * uPlanar.x * uPlanar.y) : aUv;
    vUv = uv + uTexOffset;
    gl_Position = uViewProj * world;
}
)";

const char* const LIT_FS = FM_HEADER R"(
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
uniform highp sampler2DShadow uShadowMap;
uniform mat4 uShadowMatrix;
uniform vec4 uShadowParams;   // x: strength, y: texel size, z: depth bias, w: light index or -1
out vec4 fragColor;

float ShadowFactor(vec3 worldPos, vec3 n, vec3 l) {
    float slope = 1.0 - max(dot(n, l), 0.0);
    vec3 p = worldPos + n * (uShadowParams.y * 60.0 * (0.3 + slope));
    vec4 s = uShadowMatrix * vec4(p, 1.0);
    vec3 c = s.xyz / s.w;
    if (c.x <= 0.0 || c.x >= 1.0 || c.y <= 0.0 || c.y >= 1.0 || c.z >= 1.0) return 1.0;
    float z = c.z - uShadowParams.z;
    float t = uShadowParams.y;
    // 3x3 taps of the hardware 2x2 comparison: a soft 4-texel edge.
    float sum = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
            sum += texture(uShadowMap, vec3(c.xy + vec2(float(x), float(y)) * t * 1.5, z));
    float lit = sum / 9.0;
    return mix(1.0, lit, uShadowParams.x);
}

void main() {
    vec4 base = uColor * texture(uMainTex, vUv);
    if (uSurface.w > 0.5) base.a = 1.0;
    if (uSurface.y > 0.5) {
        fragColor = base;
        return;
    }
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 v = normalize(uCameraPos - vWorldPos);
    vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
    vec3 diffuse = vec3(0.0);
    vec3 specular = vec3(0.0);
    float gloss = clamp(uSurface.x, 0.0, 1.0);
    float power = mix(12.0, 90.0, gloss);
    for (int i = 0; i < 4; ++i) {
        if (i >= uLightCount) break;
        vec3 l;
        float atten = 1.0;
        if (uLightVec[i].w > 0.5) {
            vec3 d = uLightVec[i].xyz - vWorldPos;
            float dist = length(d);
            l = d / max(dist, 1e-4);
            float k = clamp(1.0 - dist / max(uLightColor[i].a, 1e-4), 0.0, 1.0);
            atten = k * k;
        } else {
            l = uLightVec[i].xyz;
        }
        float ndl = dot(n, l);
        float shadow = (float(i) == uShadowParams.w && ndl > 0.0) ? ShadowFactor(vWorldPos, n, l) : 1.0;
        // Slightly wrapped diffuse keeps the dark side from going flat.
        float wrapped = clamp((ndl + 0.15) / 1.15, 0.0, 1.0);
        diffuse += uLightColor[i].rgb * wrapped * shadow * atten;
        vec3 h = normalize(l + v);
        float fres = 0.25 + 0.75 * pow(1.0 - max(dot(n, v), 0.0), 4.0);
        specular += uLightColor[i].rgb * pow(max(dot(n, h), 0.0), power) * (0.08 + 0.5 * gloss) * fres *
                    step(0.0, ndl) * shadow * atten;
    }
    vec3 rgb = base.rgb * (ambient + diffuse) + specular + base.rgb * uSurface.z;
    fragColor = vec4(rgb, base.a);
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

// Separable bilateral smoothing of linear depth (stored as z / far in a depth texture): blends
// only with samples at a similar depth, so the surface smooths without bleeding over edges.
const char* const FLUID_SMOOTH_FS = FM_HEADER R"(
uniform highp sampler2D uDepth;
uniform vec2 uInvSize;
uniform vec2 uDirection;
uniform float uFar;
uniform float uRadius;
uniform float uPixelsPerUnit;  // at distance 1
out vec4 fragColor;
void main() {
    vec2 uv = gl_FragCoord.xy * uInvSize;
    float d = texture(uDepth, uv).r;
    fragColor = vec4(0.0);
    if (d >= 0.9995) {
        gl_FragDepth = 1.0;
        return;
    }
    float z = d * uFar;
    // Taps at most 1.5 pixels apart: sparser taps alias into a pattern on the surface.
    float radiusPx = clamp(uRadius * uPixelsPerUnit / z * 1.2, 1.0, 13.0);
    float stepPx = radiusPx / 9.0;
    float rangeSigma = uRadius * 0.8;
    float sum = 0.0;
    float weights = 0.0;
    for (int i = -9; i <= 9; ++i) {
        float s = texture(uDepth, uv + uDirection * uInvSize * float(i) * stepPx).r;
        if (s >= 0.9995) continue;
        float dz = (s - d) * uFar;
        float ws = exp(-float(i * i) / 32.0);
        float wr = exp(-dz * dz / (2.0 * rangeSigma * rangeSigma));
        sum += s * ws * wr;
        weights += ws * wr;
    }
    gl_FragDepth = sum / max(weights, 1e-6);
}
)";

const char* const FLUID_COMPOSITE_FS = FM_HEADER R"(
uniform highp sampler2D uDepth;
uniform sampler2D uThickness;
uniform vec2 uInvTarget;      // 1 / size of the target drawn into
uniform vec2 uInvFluid;       // 1 / size of the fluid buffers
uniform float uFar;
uniform vec2 uTanHalf;        // tan of half the field of view, x and y
uniform vec3 uLightDir;       // view space, towards the light
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform mat3 uViewToWorld;
uniform float uThicknessScale;
out vec4 fragColor;

vec3 ViewPos(vec2 uv, float d) {
    float z = d * uFar;
    return vec3((uv * 2.0 - 1.0) * uTanHalf * z, z);
}

vec3 Derivative(vec2 uv, vec2 offset, vec3 p) {
    float da = texture(uDepth, uv + offset).r;
    float db = texture(uDepth, uv - offset).r;
    vec3 a = ViewPos(uv + offset, da) - p;
    vec3 b = p - ViewPos(uv - offset, db);
    bool va = da < 0.9995;
    bool vb = db < 0.9995;
    if (va && (!vb || abs(a.z) < abs(b.z))) return a;
    if (vb) return b;
    return vec3(offset.x > 0.0 ? 1.0 : 0.0, offset.y > 0.0 ? 1.0 : 0.0, 0.0);
}

void main() {
    vec2 uv = gl_FragCoord.xy * uInvTarget;
    float d = texture(uDepth, uv).r;
    if (d >= 0.9995) discard;
    vec3 p = ViewPos(uv, d);
    // Differences over two texels: one-texel steps pick up what the smoothing leaves of each sphere.
    vec3 ddx = Derivative(uv, vec2(uInvFluid.x * 2.0, 0.0), p);
    vec3 ddy = Derivative(uv, vec2(0.0, uInvFluid.y * 2.0), p);
    vec3 n = normalize(cross(ddy, ddx));
    if (n.z > 0.0) n = -n;
    vec3 v = normalize(-p);

    vec4 acc = texture(uThickness, uv);
    float thickness = acc.a / uThicknessScale;
    vec3 base = acc.a > 1e-5 ? acc.rgb / acc.a : vec3(1.0);

    vec3 nw = uViewToWorld * n;
    vec3 ambient = mix(uAmbientGround, uAmbientSky, nw.y * 0.5 + 0.5);
    float ndl = dot(n, uLightDir);
    vec3 diffuse = ambient + uLightColor * clamp((ndl + 0.3) / 1.3, 0.0, 1.0);
    vec3 h = normalize(uLightDir + v);
    float nh = max(dot(n, h), 0.0);
    vec3 specular = uLightColor * (pow(nh, 140.0) * 1.4 + pow(nh, 24.0) * 0.18);
    float fres = 0.03 + 0.97 * pow(1.0 - max(dot(n, v), 0.0), 5.0);
    vec3 r = uViewToWorld * reflect(-v, n);
    vec3 sky = mix(uAmbientGround * 1.2, vec3(1.0, 1.0, 1.05), smoothstep(-0.2, 0.6, r.y));

    // Thin liquid lets the background through; a few particle layers are opaque syrup.
    float body = 1.0 - exp(-thickness * 1.6);
    float alpha = clamp(0.78 + 0.2 * body + fres * 0.5, 0.0, 1.0);
    vec3 rgb = base * diffuse * (0.85 + 0.15 * body) * (1.0 - fres * 0.6) + sky * fres * 0.6 + specular;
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
void main() { fragColor = texture(uTexture, vUv) * vColor; }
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
    c *= 0.25;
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

// The last pass to the screen: with post-processing, bloom, a gentle grade and a vignette;
// without, a plain copy.
const char* const FINAL_FS = FM_HEADER R"(
in vec2 vUv;
uniform sampler2D uScene;
uniform sampler2D uBloom;
uniform vec4 uPost;  // x: on, y: bloom intensity, z: saturation, w: vignette
out vec4 fragColor;
void main() {
    vec3 c = texture(uScene, vUv).rgb;
    if (uPost.x > 0.5) {
        c += texture(uBloom, vUv).rgb * uPost.y;
        float luma = dot(c, vec3(0.2126, 0.7152, 0.0722));
        c = mix(vec3(luma), c, uPost.z);
        // A soft S-curve around mid grey.
        c = clamp(c, 0.0, 1.0);
        c = mix(c, c * c * (3.0 - 2.0 * c), 0.15);
        vec2 q = vUv - 0.5;
        c *= 1.0 - uPost.w * smoothstep(0.25, 0.75, dot(q, q) * 2.0);
    }
    fragColor = vec4(c, 1.0);
}
)";

#undef FM_HEADER

}  // namespace engine::shaders
