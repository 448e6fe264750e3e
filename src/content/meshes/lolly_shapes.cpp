#include "content/meshes/lolly_shapes.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <stdexcept>

#include "content/meshes/outline_tracer.hpp"

namespace content {

using engine::Vector2;

namespace {

// Signed distance primitives of the plane (negative inside).
float Circle(Vector2 p, Vector2 c, float r) {
    return Vector2::Distance(p, c) - r;
}

// A cone with round ends: a circle of radius ra at a joined to a circle of radius rb at b by
// their common tangents.
float UnevenCapsule(Vector2 p, Vector2 a, float ra, Vector2 b, float rb) {
    Vector2 axis = b - a;
    float h = axis.Magnitude();
    Vector2 dir = axis / h, side(dir.y, -dir.x);
    Vector2 d = p - a;
    Vector2 q(std::fabs(d.x * side.x + d.y * side.y), d.x * dir.x + d.y * dir.y);
    float s = (ra - rb) / h, c = std::sqrt(std::max(0.0f, 1 - s * s));
    float k = -s * q.x + c * q.y;
    if (k < 0) return q.Magnitude() - ra;
    if (k > c * h) return Vector2::Distance(q, Vector2(0, h)) - rb;
    return c * q.x + s * q.y - ra;
}

// A box with a corner radius for its top corners and another for its bottom ones.
float RoundBox(Vector2 p, Vector2 centre, Vector2 half, float topRadius, float bottomRadius) {
    Vector2 d = p - centre;
    float r = d.y > 0 ? topRadius : bottomRadius;
    Vector2 q(std::fabs(d.x) - half.x + r, std::fabs(d.y) - half.y + r);
    float outside = Vector2(std::max(q.x, 0.0f), std::max(q.y, 0.0f)).Magnitude();
    return std::min(std::max(q.x, q.y), 0.0f) + outside - r;
}

// Union with a round fillet of about k where two shapes meet.
float SmoothUnion(float a, float b, float k) {
    float h = std::max(k - std::fabs(a - b), 0.0f) / k;
    return std::min(a, b) - h * h * k * 0.25f;
}

float RoundBarShape(Vector2 p) {
    return RoundBox(p, {0, 0.8f}, {0.45f, 0.8f}, 0.4f, 0.2f);
}

float RocketShape(Vector2 p) {
    float body = RoundBox(p, {0, 0.55f}, {0.27f, 0.33f}, 0.1f, 0.1f);
    float nose = UnevenCapsule(p, {0, 0.75f}, 0.27f, {0, 1.32f}, 0.08f);
    float hull = SmoothUnion(body, nose, 0.1f);
    float finL = UnevenCapsule(p, {-0.2f, 0.55f}, 0.1f, {-0.4f, 0.14f}, 0.07f);
    float finR = UnevenCapsule(p, {0.2f, 0.55f}, 0.1f, {0.4f, 0.14f}, 0.07f);
    float nozzle = RoundBox(p, {0, 0.16f}, {0.15f, 0.12f}, 0.06f, 0.06f);
    float d = SmoothUnion(hull, finL, 0.12f);
    d = SmoothUnion(d, finR, 0.12f);
    return SmoothUnion(d, nozzle, 0.12f);
}

float HeartShape(Vector2 p) {
    float left = UnevenCapsule(p, {0, 0.1f}, 0.07f, {-0.26f, 0.92f}, 0.27f);
    float right = UnevenCapsule(p, {0, 0.1f}, 0.07f, {0.26f, 0.92f}, 0.27f);
    return SmoothUnion(left, right, 0.2f);
}

float StarShape(Vector2 p) {
    const Vector2 centre(0, 0.5f);
    float d = 1e9f;
    for (int k = 0; k < 5; ++k) {
        float angle = engine::Mathf::PI * 0.5f + k * engine::Mathf::PI * 0.4f;
        Vector2 tip = centre + Vector2(std::cos(angle), std::sin(angle)) * 0.42f;
        float arm = UnevenCapsule(p, centre, 0.2f, tip, 0.085f);
        d = k == 0 ? arm : SmoothUnion(d, arm, 0.14f);
    }
    return d;
}

float FishShape(Vector2 p) {
    // Head down (the stick goes into the mouth), tail fin at the top.
    float body = UnevenCapsule(p, {0, 0.42f}, 0.3f, {0, 0.9f}, 0.2f);
    float tailRoot = UnevenCapsule(p, {0, 0.98f}, 0.15f, {0, 1.2f}, 0.08f);
    float finL = UnevenCapsule(p, {0, 1.2f}, 0.07f, {-0.22f, 1.5f}, 0.09f);
    float finR = UnevenCapsule(p, {0, 1.2f}, 0.07f, {0.22f, 1.5f}, 0.09f);
    float sideL = UnevenCapsule(p, {-0.2f, 0.6f}, 0.08f, {-0.36f, 0.42f}, 0.06f);
    float sideR = UnevenCapsule(p, {0.2f, 0.6f}, 0.08f, {0.36f, 0.42f}, 0.06f);
    float d = SmoothUnion(body, tailRoot, 0.12f);
    d = SmoothUnion(d, finL, 0.12f);
    d = SmoothUnion(d, finR, 0.12f);
    d = SmoothUnion(d, sideL, 0.12f);
    return SmoothUnion(d, sideR, 0.12f);
}

float BearShape(Vector2 p) {
    float head = Circle(p, {0, 0.55f}, 0.5f);
    float earL = Circle(p, {-0.38f, 0.98f}, 0.19f);
    float earR = Circle(p, {0.38f, 0.98f}, 0.19f);
    return SmoothUnion(SmoothUnion(head, earL, 0.16f), earR, 0.16f);
}

ImplicitShape ShapeFunction(LollyShapeId shape) {
    switch (shape) {
        case LollyShapeId::RoundBar:
            return RoundBarShape;
        case LollyShapeId::Rocket:
            return RocketShape;
        case LollyShapeId::Heart:
            return HeartShape;
        case LollyShapeId::Star:
            return StarShape;
        case LollyShapeId::Fish:
            return FishShape;
        case LollyShapeId::Bear:
            return BearShape;
    }
    throw std::invalid_argument("unknown lolly shape");
}

// Traces the shape once roughly to find its extent, then again in lolly-box units so that the
// smoothness limits hold in the units the meshes use.
Outline MakeOutline(LollyShapeId id) {
    ImplicitShape raw = ShapeFunction(id);
    const Box2 designDomain{{-0.7f, -0.2f}, {0.7f, 1.8f}};
    Box2 extent = BoundsOf(TraceOutline(raw, designDomain, {0.02f, 0.05f, 0.2f}));
    float scale = std::min(LOLLY_BOX_WIDTH / extent.size().x, LOLLY_BOX_HEIGHT / extent.size().y);
    Vector2 anchor(extent.center().x, extent.min.y);
    ImplicitShape fitted = [raw, scale, anchor](Vector2 q) { return raw(q / scale + anchor) * scale; };
    const float margin = 0.05f;
    Box2 domain{{-0.5f * extent.size().x * scale - margin, -margin},
                {0.5f * extent.size().x * scale + margin, extent.size().y * scale + margin}};
    Outline out = TraceOutline(fitted, domain, {0.008f, 0.03f, 0.12f});
    // The resampled points lie on the curve but may miss its extreme points by a hair; settle the
    // outline on the box exactly.
    Box2 b = BoundsOf(out);
    Vector2 shift(-b.center().x, -b.min.y);
    for (Vector2& p : out)
        p += shift;
    return out;
}

}  // namespace

const std::vector<LollyShapeId>& AllLollyShapes() {
    static const std::vector<LollyShapeId> all{LollyShapeId::RoundBar, LollyShapeId::Rocket,
                                               LollyShapeId::Heart,    LollyShapeId::Star,
                                               LollyShapeId::Fish,     LollyShapeId::Bear};
    return all;
}

std::string LollyShapeName(LollyShapeId shape) {
    switch (shape) {
        case LollyShapeId::RoundBar:
            return "RoundBar";
        case LollyShapeId::Rocket:
            return "Rocket";
        case LollyShapeId::Heart:
            return "Heart";
        case LollyShapeId::Star:
            return "Star";
        case LollyShapeId::Fish:
            return "Fish";
        case LollyShapeId::Bear:
            return "Bear";
    }
    return {};
}

std::optional<LollyShapeId> LollyShapeFromName(const std::string& name) {
    for (LollyShapeId id : AllLollyShapes())
        if (LollyShapeName(id) == name) return id;
    return std::nullopt;
}

const Outline& LollyOutline(LollyShapeId shape) {
    // Each outline is traced on its first use only: start-up pays for the shapes it shows.
    static std::array<Outline, 6> outlines;
    static std::array<std::once_flag, 6> made;
    size_t index = size_t(shape);
    if (index >= outlines.size()) throw std::invalid_argument("unknown lolly shape");
    std::call_once(made[index], [&] { outlines[index] = MakeOutline(shape); });
    return outlines[index];
}

}  // namespace content
