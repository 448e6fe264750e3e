#pragma once
// Solids of revolution: a profile in the (radius, y) half-plane turned about the y axis.
//
// A profile runs from the bottom of the axis to its top (or any open run). A point with radius 0
// is a pole. A point may repeat the previous one's position with another normal to make a sharp
// edge (a crease); no faces are made between the two. Texture coordinates: u goes once round
// (0 at +x, increasing towards +z), v is the point's own value. The seam and the poles repeat
// positions exactly, so the solid is watertight once equal positions are welded.

#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/mesh.hpp"

namespace engine {

struct LathePoint {
    float radius = 0;
    float y = 0;
    float normalOut = 1;  // along the radius
    float normalUp = 0;   // along +y
    float v = 0;
    int subMesh = 0;  // of the faces between this point and the next
};

/// Turns the profile with `segments` steps round the axis.
Mesh Lathe(const std::vector<LathePoint>& profile, int segments, const std::string& name,
           int subMeshCount = 1);

/// Appends points of a circular arc centred at `centre` (radius, y) from angle `from` to `to`
/// (radians; 0 points out along the radius, pi/2 up), `steps` segments; the first point is left
/// out when it repeats the last one.
void AppendArcPoints(std::vector<Vector2>& points, Vector2 centre, float radius, float from, float to,
                     int steps);
/// Makes a lathe profile from a polyline in (radius, y): normals are perpendicular to the path,
/// on its right-hand side (so a profile that runs out from the bottom pole, up the outside and, for
/// a vessel, back down the inside and in to the top pole faces outward everywhere); where the path
/// turns by more than `creaseDegrees` the point is doubled into a sharp edge. `subMeshes[i]`, when
/// given, is the sub-mesh of segment i. v is the arc length along the path over its whole length.
std::vector<LathePoint> ProfileFromPolyline(const std::vector<Vector2>& points, float creaseDegrees,
                                            const std::vector<int>& subMeshes = {});

/// A capsule along y from y = bottom to y = top (hemispheres included).
Mesh Capsule(float radius, float bottom, float top, int segments, int capSteps, const std::string& name);
/// A sphere about the origin.
Mesh Sphere(float radius, int segments, int rings, const std::string& name);

}  // namespace engine
