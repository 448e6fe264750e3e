/*
 * Turns closed outlines into solid meshes for the lolly's body, coat and stick. Body and stick go
 * through ExtrudeWithBevel, while the coat makes its own checks and calls BuildSlab directly, to
 * grow the outline and split the side. BuildSlab sweeps a rounded profile round the outline and
 * closes both ends. Bad sizes throw before the sweep begins.
 */
#include "content/meshes/lolly_meshes.hpp"

#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/procedural/mesh_builder.hpp"
#include "engine/procedural/profile_sweep.hpp"

namespace content {

using engine::MeshBuilder;
using engine::Outline;
using engine::PlanarUv;
using engine::ProfilePoint;
using engine::RoundedSlabProfile;
using engine::SweepRing;

namespace {

// The corner count is tested first, so the later tests have a polygon to work on. An area of
// exactly 0 is refused along with clockwise outlines.
void CheckOutline(const Outline& outline, const char* who) {
    if (outline.size() < 3)
        throw std::invalid_argument(std::string(who) + ": the outline needs at least 3 corners");
    if (!IsSimple(outline)) throw std::invalid_argument(std::string(who) + ": the outline crosses itself");
    if (SignedArea(outline) <= 0)
        throw std::invalid_argument(std::string(who) + ": the outline must be counter-clockwise");
}

// Splits the straight side of a slab profile into `bands` pieces.
std::vector<ProfilePoint> SplitSide(const std::vector<ProfilePoint>& profile, int bands) {
    std::vector<ProfilePoint> out;
    for (size_t i = 0; i < profile.size(); ++i) {
        out.push_back(profile[i]);
        // Both normals point straight out only along the straight side. With 4 bands, a side from
        // -0.06 to 0.06 gains points at -0.03, 0 and 0.03; with 1 band the loop adds none.
        if (i + 1 < profile.size() && profile[i].normalUp == 0 && profile[i + 1].normalUp == 0 &&
            profile[i].normalOut == 1 && profile[i + 1].normalOut == 1)
            for (int b = 1; b < bands; ++b) {
                ProfilePoint p = profile[i];
                p.height += (profile[i + 1].height - profile[i].height) * float(b) / float(bands);
                out.push_back(p);
            }
    }
    return out;
}

engine::Mesh BuildSlab(const Outline& outline, float depth, float bevelRadius, int bevelSteps, float grow,
                       int sideBands, const std::string& name) {
    MeshBuilder builder(name);
    std::vector<ProfilePoint> profile =
        SplitSide(RoundedSlabProfile(-depth * 0.5f, depth * 0.5f, bevelRadius, bevelRadius, bevelSteps, grow),
                  sideBands);
    std::vector<SweepRing> rings = SweepProfile(builder, outline, profile, PlanarUv::Of(BoundsOf(outline)));
    // The caps reuse the sweep's first and last rings, so faces and bevel share vertices and no
    // seam opens.
    CapRing(builder, rings.front(), false);
    CapRing(builder, rings.back(), true);
    return builder.Build();
}

}  // namespace

engine::Mesh ExtrudeWithBevel(const Outline& outline, float depth, float bevelRadius, int bevelSteps) {
    CheckOutline(outline, "ExtrudeWithBevel");
    if (!(depth > 0)) throw std::invalid_argument("ExtrudeWithBevel: depth must be positive");
    // The negated test refuses NaN too. The upper limit keeps the two bevels from overlapping: the
    // body's 0.05 against 0.11 leaves a straight side of 0.12.
    if (!(bevelRadius > 0) || bevelRadius > depth * 0.5f)
        throw std::invalid_argument("ExtrudeWithBevel: the bevel radius must be in (0, depth / 2]");
    if (bevelSteps < 1) throw std::invalid_argument("ExtrudeWithBevel: bevelSteps must be at least 1");
    if (!OffsetIsClean(outline, -bevelRadius))
        throw std::invalid_argument("ExtrudeWithBevel: the outline is too sharp or too thin for a bevel of " +
                                    std::to_string(bevelRadius));
    return BuildSlab(outline, depth, bevelRadius, bevelSteps, 0, 1, "Extruded");
}

engine::Mesh MakeLollyBody(LollyShapeId shape) {
    engine::Mesh mesh =
        ExtrudeWithBevel(LollyOutline(shape), LOLLY_DEPTH, LOLLY_BEVEL_RADIUS, LOLLY_BEVEL_STEPS);
    mesh.name = "Popsicle" + LollyShapeName(shape);
    return mesh;
}

engine::Mesh MakeChocolateCoat(LollyShapeId shape, float thickness, int sideRings) {
    const Outline& outline = LollyOutline(shape);
    if (!(thickness > 0)) throw std::invalid_argument("MakeChocolateCoat: the thickness must be positive");
    if (sideRings < 1) throw std::invalid_argument("MakeChocolateCoat: sideRings must be at least 1");
    // Growing can make the edges of a notch meet, so the outward offset is tested here, not the
    // inward one.
    if (!OffsetIsClean(outline, thickness))
        throw std::invalid_argument("MakeChocolateCoat: the outline is too tight inside for a coat of " +
                                    std::to_string(thickness));
    return BuildSlab(outline, LOLLY_DEPTH, LOLLY_BEVEL_RADIUS, LOLLY_BEVEL_STEPS, thickness, sideRings,
                     "Sauce" + LollyShapeName(shape));
}

engine::Mesh MakeStick() {
    // A stadium: two half circles joined by straight sides.
    Outline outline;
    const float r = STICK_WIDTH * 0.5f;
    const int half = 16;
    // From PI to 2 PI the arc runs along the bottom from left to right; the next loop returns over
    // the top, which makes the order counter-clockwise. Both arcs include their end points, so the
    // straight sides are the edges between them, from y = -0.825 to 0.375.
    for (int i = 0; i <= half; ++i) {
        float a = engine::Mathf::PI * (1.0f + float(i) / float(half));
        outline.push_back({r * std::cos(a), STICK_BOTTOM + r + r * std::sin(a)});
    }
    for (int i = 0; i <= half; ++i) {
        float a = engine::Mathf::PI * float(i) / float(half);
        outline.push_back({r * std::cos(a), STICK_TOP - r + r * std::sin(a)});
    }
    engine::Mesh mesh = ExtrudeWithBevel(outline, STICK_THICKNESS, 0.018f, 3);
    mesh.name = "Stick";
    return mesh;
}

}  // namespace content
