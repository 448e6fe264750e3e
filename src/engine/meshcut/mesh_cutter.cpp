/*
 * Cuts a triangle mesh by a plane into two new meshes and, when asked, fills the cut face of each.
 * Cut drives one pass in fixed order: Prepare checks the input and sorts vertices by side,
 * CountAndReserve sizes and resets the buffers, SplitSubMesh hands each triangle to the emitters,
 * and BuildCaps fills the faces. The emitters also record the edges lying in the plane, which are
 * all that the caps are built from. The steps share member buffers that outlive a cut, so whatever
 * one cut reads must first be reset or refilled by that same cut.
 */
#include "engine/meshcut/mesh_cutter.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr uint32_t NONE = FlatIndexMap::NONE;

bool IsFinite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Orders the two ids so that both triangles beside an edge, which run along it in opposite
// directions, find the same entry: (7, 3) and (3, 7) both give 3 in the high half and 7 in the low
// half.
uint64_t EdgeKey(uint32_t a, uint32_t b) {
    if (a > b) std::swap(a, b);
    return (uint64_t{a} << 32) | b;
}

std::string Describe(const Mesh& mesh) {
    return mesh.name.empty() ? "mesh" : "mesh \"" + mesh.name + "\"";
}

// Empties both pieces, so a cut that fails halfway hands out no partial mesh. It assigns into the
// existing meshes, which keeps pieces_ pointing at them, and returns false so that checks can end
// with `return Fail(...)`.
bool Fail(CutResult& result, CutStatus status, std::string message) {
    result.status = status;
    result.error = std::move(message);
    result.positive = Mesh{};
    result.negative = Mesh{};
    return false;
}

/// A unit vector in the plane; with the normal up it is +x, so that a level cut face maps x to u.
Vector3 PlaneAxis(Vector3 normal) {
    // The starting axis must not run nearly along the normal, or the subtraction below would leave
    // almost nothing to normalize. For a normal of (0.6, 0.8, 0), +x less 0.6 times the normal is
    // (0.64, -0.48, 0), which normalizes to (0.8, -0.6, 0).
    Vector3 axis = std::fabs(normal.x) < 0.9f ? Vector3::right() : Vector3::forward();
    return (axis - normal * Vector3::Dot(axis, normal)).Normalized();
}

}  // namespace

// Only the plane is moved into the mesh's coordinates; the vertices are never transformed. A
// matrix that cannot be used is reported as InvalidPlane too, since ToLocal covers both.
CutResult MeshCutter::CutWorld(const Mesh& mesh, const CutPlane& worldPlane, const Matrix4x4& localToWorld,
                               const CutOptions& options) {
    CutPlane local;
    std::string error;
    if (!worldPlane.ToLocal(localToWorld, local, &error)) {
        CutResult result;
        Fail(result, CutStatus::InvalidPlane, error);
        return result;
    }
    return Cut(mesh, local, options);
}

CutResult MeshCutter::Cut(const Mesh& mesh, const CutPlane& plane, const CutOptions& options) {
    CutResult result;
    Mesh* pieces[2] = {&result.positive, &result.negative};
    // Set before the steps below because CountAndReserve and all emitters write through pieces_.
    pieces_[POSITIVE] = pieces[POSITIVE];
    pieces_[NEGATIVE] = pieces[NEGATIVE];
    // The order matters: CountAndReserve reads the side_ values that Prepare fills, and is skipped
    // when Prepare has failed.
    if (Prepare(mesh, plane, options, result) && CountAndReserve(result)) {
        for (size_t s = 0; s < mesh.subMeshes.size(); ++s)
            SplitSubMesh(s);
        // Checked before BuildCaps adds its own triangles, so that only triangles from the mesh
        // itself count.
        if (result.positive.TriangleCount() == 0 || result.negative.TriangleCount() == 0) {
            Fail(result, CutStatus::NothingToCut, "nothing to cut: the plane only touches the mesh");
        } else {
            result.status = CutStatus::Ok;
            result.cutVertices = static_cast<uint32_t>(cutVertices_.size());
            if (options.cap) BuildCaps(result);
            result.positive.name = mesh.name + "_positive";
            result.negative.name = mesh.name + "_negative";
            result.positive.MarkChanged();
            result.negative.MarkChanged();
        }
    }
    // These point at the caller's mesh and at the local result, so a cutter kept for the next cut
    // must not hold on to them. Failed cuts pass through here as well.
    source_ = nullptr;
    pieces_[POSITIVE] = pieces_[NEGATIVE] = nullptr;
    return result;
}

// Turns away unusable input, then gives each vertex a signed distance, a side and, when it lies on
// the plane, a point id. Later steps rely on these sides alone and do not compare distances again,
// so all triangles around a vertex agree on where it lies.
bool MeshCutter::Prepare(const Mesh& mesh, const CutPlane& plane, const CutOptions& options,
                         CutResult& result) {
    if (!plane.IsValid())
        return Fail(result, CutStatus::InvalidPlane,
                    "cutting plane has a non-finite point or a zero-length normal");
    for (float tolerance : {options.planeTolerance, options.weldTolerance})
        if (!std::isfinite(tolerance) || tolerance < 0)
            return Fail(result, CutStatus::InvalidOptions, "cut tolerances must be finite and not negative");
    if (std::string problem = mesh.Validate(); !problem.empty())
        return Fail(result, CutStatus::InvalidMesh, Describe(mesh) + " cannot be cut: " + problem);
    if (mesh.TriangleCount() == 0)
        return Fail(result, CutStatus::InvalidMesh, Describe(mesh) + " has no triangles to cut");
    // Keeps vertex indices well below NONE, and keeps a packed edge key from ever equalling the
    // map's reserved empty key.
    if (mesh.vertices.size() >= 0x7FFFFFFFu)
        return Fail(result, CutStatus::InvalidMesh, Describe(mesh) + " has too many vertices to cut");

    source_ = &mesh;
    point_ = plane.point;
    // With a unit normal the dot products below are true distances, in the same units as the
    // tolerances.
    normal_ = plane.normal.Normalized();
    hasNormals_ = !mesh.normals.empty();
    hasUv_ = !mesh.uv.empty();

    const size_t count = mesh.vertices.size();
    distance_.resize(count);
    // Starting from vertex 0 relies on the checks above having turned away an empty mesh.
    Vector3 low = mesh.vertices[0], high = low;
    for (size_t i = 0; i < count; ++i) {
        const Vector3 v = mesh.vertices[i];
        // Without this a NaN position would fail both comparisons in the side test below and pass
        // for a vertex on the plane. Vertices that no triangle uses are checked too.
        if (!IsFinite(v))
            return Fail(result, CutStatus::InvalidMesh,
                        Describe(mesh) + " has a non-finite vertex position at index " + std::to_string(i));
        low = Vector3::Min(low, v);
        high = Vector3::Max(high, v);
        distance_[i] = Vector3::Dot(normal_, v - point_);
    }
    const float diagonal = (high - low).Magnitude();
    // An option of exactly 0 selects a tolerance that follows the size of the mesh. A 3 x 4 x 12
    // box has a diagonal of 13, which gives 0.00013 here and 0.0013 for welding.
    planeTolerance_ = options.planeTolerance > 0 ? options.planeTolerance : 1e-5f * diagonal;
    weldTolerance_ = options.weldTolerance > 0 ? options.weldTolerance : 1e-4 * diagonal;

    side_.resize(count);
    planeIdOf_.resize(count);
    planePoints_.clear();
    for (size_t i = 0; i < count; ++i) {
        const float d = distance_[i];
        // A distance exactly equal to the tolerance counts as on the plane. With a tolerance of
        // 0.001, distances of 0.002, 0.001 and -0.002 give sides 1, 0 and -1.
        const int8_t side = d > planeTolerance_ ? 1 : (d < -planeTolerance_ ? -1 : 0);
        side_[i] = side;
        planeIdOf_[i] = NONE;
        if (side == 0) {
            // On-plane vertices take the first point ids. CutEdge appends its points after them,
            // so both kinds share one numbering.
            planeIdOf_[i] = static_cast<uint32_t>(planePoints_.size());
            planePoints_.push_back(mesh.vertices[i]);
        }
    }
    return true;
}

// A dry run over the triangles that finds out whether there is anything to cut and sizes the
// output. Its tests must stay in step with those in SplitSubMesh. It also clears the per-cut
// lookup tables, so no triangle may be emitted before it has run.
bool MeshCutter::CountAndReserve(CutResult& result) {
    const auto& subMeshes = source_->subMeshes;
    size_t whole[2] = {0, 0}, crossing = 0, flat = 0;
    for (Mesh* piece : pieces_)
        piece->subMeshes.assign(subMeshes.size(), {});
    for (size_t s = 0; s < subMeshes.size(); ++s) {
        const auto& indices = subMeshes[s];
        // Flat triangles are counted apart because only EmitFlat finds out which piece they belong
        // to; until then room is kept for them in both.
        size_t count[2] = {0, 0}, subCrossing = 0, subFlat = 0;
        for (size_t t = 0; t + 2 < indices.size(); t += 3) {
            const uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
            if (a == b || b == c || a == c) continue;
            const int sa = side_[a], sb = side_[b], sc = side_[c];
            const int lo = std::min({sa, sb, sc}), hi = std::max({sa, sb, sc});
            if (lo < 0 && hi > 0)
                ++subCrossing;
            else if (hi > 0)
                ++count[POSITIVE];
            else if (lo < 0)
                ++count[NEGATIVE];
            else
                ++subFlat;
        }
        // A cut triangle gives at most two to each side.
        for (int p : {POSITIVE, NEGATIVE})
            pieces_[p]->subMeshes[s].reserve(3 * (count[p] + subFlat) + 6 * subCrossing);
        whole[POSITIVE] += count[POSITIVE];
        whole[NEGATIVE] += count[NEGATIVE];
        crossing += subCrossing;
        flat += subFlat;
    }

    // One crossing triangle is enough to go on, since it leaves a part on each side. Flat
    // triangles do not count: a box standing on the plane has its base in it and everything else
    // on one side, so it is refused.
    if (crossing == 0 && (whole[POSITIVE] == 0 || whole[NEGATIVE] == 0)) {
        const char* where =
            whole[POSITIVE] == 0 && whole[NEGATIVE] == 0
                ? "the mesh lies in the cutting plane"
                : (whole[NEGATIVE] == 0 ? "the whole mesh lies on the positive side of the plane"
                                        : "the whole mesh lies on the negative side of the plane");
        return Fail(result, CutStatus::NothingToCut, std::string("nothing to cut: ") + where);
    }

    const size_t vertexCount = source_->vertices.size();
    for (int p : {POSITIVE, NEGATIVE}) {
        Mesh& piece = *pieces_[p];
        // A piece uses no more original vertices than the mesh has, nor more than three per
        // triangle that reaches it; the rest is room for cut and cap vertices. With 100 vertices,
        // 60 whole triangles, 10 crossing, none flat and 5 points on the plane this is 100 + 40 +
        // 5 + 16 = 161. It is only a reservation, and the vectors can still grow.
        const size_t estimate = std::min(vertexCount, 3 * (whole[p] + flat) + 3 * crossing) + 4 * crossing +
                                planePoints_.size() + 16;
        piece.vertices.reserve(estimate);
        if (hasNormals_) piece.normals.reserve(estimate);
        if (hasUv_) piece.uv.reserve(estimate);
        // Indices left from an earlier cut would point at unrelated vertices of the new piece.
        remap_[p].assign(vertexCount, NONE);
        planeEdges_[p].clear();
        planeEdges_[p].reserve(2 * crossing + 3 * flat + 16);
    }
    // In a closed mesh a crossing triangle has at most two cut edges and shares each with a
    // neighbour, so there are no more cut edges than crossing triangles. An open mesh can have
    // more, and the map then grows. The reset also drops the edges of the previous cut.
    cutEdges_.Reset(crossing + 16);
    cutVertices_.clear();
    cutVertices_.reserve(crossing + 16);
    planePoints_.reserve(planePoints_.size() + crossing + 16);
    return true;
}

void MeshCutter::SplitSubMesh(size_t subMesh) {
    // Most triangles lie whole on one side; they take the short way through EmitWhole.
    const auto& indices = source_->subMeshes[subMesh];
    const int8_t* sides = side_.data();
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        const uint32_t v[3] = {indices[t], indices[t + 1], indices[t + 2]};
        if (v[0] == v[1] || v[1] == v[2] || v[0] == v[2]) continue;  // no area, nothing to draw
        const int side[3] = {sides[v[0]], sides[v[1]], sides[v[2]]};
        const int lo = std::min({side[0], side[1], side[2]}), hi = std::max({side[0], side[1], side[2]});
        // The lowest and highest side settle the case: (1, 0, -1) is split, (1, 0, 0) goes whole
        // to the positive piece and is searched for edges in the plane, (1, 1, 1) goes whole
        // without that search, and (0, 0, 0) is flat.
        if (lo < 0 && hi > 0)
            SplitTriangle(subMesh, v, side);
        else if (hi > 0)
            EmitWhole(POSITIVE, subMesh, v, lo == 0);
        else if (lo < 0)
            EmitWhole(NEGATIVE, subMesh, v, hi == 0);
        else
            EmitFlat(subMesh, v);
    }
}

// Expects corners on both sides of the plane, so at most one corner can lie on it. Each triangle
// split here gives each piece one edge in the plane, and the two pieces get it in opposite
// directions.
void MeshCutter::SplitTriangle(size_t subMesh, const uint32_t v[3], const int side[3]) {
    // Corners are rotated, never reordered, so that each part keeps the triangle's winding.
    for (int k = 0; k < 3; ++k) {
        if (side[k] != 0) continue;
        // One corner on the plane: the opposite edge is cut once, giving one triangle a side.
        const uint32_t z = v[k], x = v[(k + 1) % 3], y = v[(k + 2) % 3];
        // With z on the plane, x and y must be on opposite sides, which is what CutEdge needs.
        const CutVertex cut = CutEdge(x, y);
        const int px = side_[x] > 0 ? POSITIVE : NEGATIVE, py = 1 - px;
        Emit(px, subMesh, Original(px, z), Original(px, x), OnCut(px, cut));
        Emit(py, subMesh, Original(py, z), OnCut(py, cut), Original(py, y));
        return;
    }
    // One corner alone on its side: a triangle there, a quad on the other.
    const int lone = side[0] == side[1] ? 2 : (side[0] == side[2] ? 1 : 0);
    // For sides (1, -1, 1) the lone corner is 1, so l, a, b are corners 1, 2, 0. That is the
    // original order turned by one place, and the cut points ca and cb then fall between l and its
    // two neighbours.
    const uint32_t l = v[lone], a = v[(lone + 1) % 3], b = v[(lone + 2) % 3];
    const CutVertex ca = CutEdge(l, a), cb = CutEdge(l, b);
    const int pl = side[lone] > 0 ? POSITIVE : NEGATIVE, po = 1 - pl;
    Emit(pl, subMesh, Original(pl, l), OnCut(pl, ca), OnCut(pl, cb));

    const Vector3 qa = planePoints_[ca.planeId], qb = planePoints_[cb.planeId];
    const Corner ra = Original(po, a), rb = Original(po, b);
    // The quad (ca, a, b, cb) is split along its shorter diagonal, the better-shaped pair.
    if ((qa - source_->vertices[b]).SqrMagnitude() <= (source_->vertices[a] - qb).SqrMagnitude()) {
        // In both ways of splitting, the edge from cb to ca belongs to exactly one of the two
        // triangles, so Emit records it once. The diagonal has an end off the plane and is never
        // recorded.
        Emit(po, subMesh, OnCut(po, ca), ra, rb);
        Emit(po, subMesh, OnCut(po, ca), rb, OnCut(po, cb));
    } else {
        Emit(po, subMesh, OnCut(po, ca), ra, OnCut(po, cb));
        Emit(po, subMesh, ra, rb, OnCut(po, cb));
    }
}

// The direction comes from the winding, not from the stored normals. All three edges are recorded,
// so that they can cancel against those of neighbours in the same piece; where the mesh already
// has a face in the plane, no second one is laid over it.
void MeshCutter::EmitFlat(size_t subMesh, const uint32_t v[3]) {
    // A face in the plane bounds the piece it looks away from.
    const auto& p = source_->vertices;
    const Vector3 faceNormal = Vector3::Cross(p[v[1]] - p[v[0]], p[v[2]] - p[v[0]]);
    const float facing = Vector3::Dot(faceNormal, normal_);
    if (facing > 0)
        EmitWhole(NEGATIVE, subMesh, v, true);
    else if (facing < 0)
        EmitWhole(POSITIVE, subMesh, v, true);
    // else: no area; dropped
}

void MeshCutter::EmitWhole(int piece, size_t subMesh, const uint32_t v[3], bool touchesPlane) {
    uint32_t* remap = remap_[piece].data();
    uint32_t r[3];
    for (int k = 0; k < 3; ++k) {
        r[k] = remap[v[k]];
        // Original is called only the first time a piece uses a vertex. It fills the same remap
        // entry but never resizes the table, so the raw pointer stays valid.
        if (r[k] == NONE) r[k] = Original(piece, v[k]).index;
    }
    auto& indices = pieces_[piece]->subMeshes[subMesh];
    indices.insert(indices.end(), {r[0], r[1], r[2]});
    if (!touchesPlane) return;
    auto& edges = planeEdges_[piece];
    for (int k = 0; k < 3; ++k) {
        const uint32_t a = planeIdOf_[v[k]], b = planeIdOf_[v[(k + 1) % 3]];
        // Edges follow the triangle's winding, because the loop builder tells an edge from its
        // reverse by direction. A triangle with a single corner on the plane adds none.
        if (a != NONE && b != NONE) edges.push_back({a, b});
    }
}

void MeshCutter::Emit(int piece, size_t subMesh, Corner a, Corner b, Corner c) {
    auto& indices = pieces_[piece]->subMeshes[subMesh];
    indices.push_back(a.index);
    indices.push_back(b.index);
    indices.push_back(c.index);
    // Edges with both ends in the plane may border the cut face; the loop builder decides.
    auto& edges = planeEdges_[piece];
    if (a.planeId != NONE && b.planeId != NONE) edges.push_back({a.planeId, b.planeId});
    if (b.planeId != NONE && c.planeId != NONE) edges.push_back({b.planeId, c.planeId});
    if (c.planeId != NONE && a.planeId != NONE) edges.push_back({c.planeId, a.planeId});
}

// Copies a source vertex into the piece on first use and returns the same index from then on. The
// reference is into remap_, so growing the piece's arrays does not disturb it.
MeshCutter::Corner MeshCutter::Original(int piece, uint32_t vertex) {
    uint32_t& slot = remap_[piece][vertex];
    if (slot == NONE) {
        Mesh& out = *pieces_[piece];
        slot = static_cast<uint32_t>(out.vertices.size());
        out.vertices.push_back(source_->vertices[vertex]);
        if (hasNormals_) out.normals.push_back(source_->normals[vertex]);
        if (hasUv_) out.uv.push_back(source_->uv[vertex]);
    }
    return {slot, planeIdOf_[vertex]};
}

// Needs its two ends strictly on opposite sides. The first call for an edge makes one vertex in
// each piece and one plane point; later calls return that record, which is how neighbouring
// triangles come to share the vertex. It returns a copy because cutVertices_ may move as it grows.
MeshCutter::CutVertex MeshCutter::CutEdge(uint32_t a, uint32_t b) {
    const uint64_t key = EdgeKey(a, b);
    if (uint32_t found = cutEdges_.Find(key); found != NONE) return cutVertices_[found];

    // Interpolate from the negative end, whatever the triangle's order, so that seam copies of
    // an edge (same positions, other indices) get the very same point and the pieces no crack.
    const uint32_t neg = side_[a] < 0 ? a : b, pos = neg == a ? b : a;
    const float dn = distance_[neg], dp = distance_[pos];
    // The distances have opposite signs, so the divisor cannot be zero and t lies between 0 and 1.
    // With dn = -1 and dp = 3, t is -1 / -4 = 0.25, a quarter of the way from the negative end.
    const float t = dn / (dn - dp);
    const Mesh& src = *source_;
    const Vector3 position = Vector3::LerpUnclamped(src.vertices[neg], src.vertices[pos], t);
    Vector3 normal;
    if (hasNormals_) {
        normal = Vector3::LerpUnclamped(src.normals[neg], src.normals[pos], t);
        const float length = normal.Magnitude();
        // Opposite normals can cancel out on the way between the ends; the negative end's normal
        // then stands in rather than a division by almost zero.
        normal = length > 1e-12f ? normal / length : src.normals[neg];
    }
    Vector2 uv;
    if (hasUv_) uv = src.uv[neg] + (src.uv[pos] - src.uv[neg]) * t;

    CutVertex cut;
    cut.index[POSITIVE] = AddVertex(POSITIVE, position, normal, uv);
    cut.index[NEGATIVE] = AddVertex(NEGATIVE, position, normal, uv);
    cut.planeId = static_cast<uint32_t>(planePoints_.size());
    planePoints_.push_back(position);
    // Stored before the push, while the size is still the index the new record will get.
    cutEdges_.Set(key, static_cast<uint32_t>(cutVertices_.size()));
    cutVertices_.push_back(cut);
    return cut;
}

// Always adds a new vertex and leaves remap_ alone; sharing is up to the caller. Normals and
// texture coordinates are added only if the source has them, which keeps the arrays equally long.
uint32_t MeshCutter::AddVertex(int piece, Vector3 position, Vector3 normal, Vector2 uv) {
    Mesh& out = *pieces_[piece];
    out.vertices.push_back(position);
    if (hasNormals_) out.normals.push_back(normal);
    if (hasUv_) out.uv.push_back(uv);
    return static_cast<uint32_t>(out.vertices.size() - 1);
}

// Turns the plane points into 2D and welds them once for both pieces, so the two caps use the same
// welded ids. It has to follow all splitting, when the lists of points and edges are complete.
void MeshCutter::BuildCaps(CutResult& result) {
    // Plane coordinates (a, b) along u and v = u x n, around the plane point to keep them small.
    const Vector3 u = PlaneAxis(normal_), v = Vector3::Cross(u, normal_);
    planeCoords_.resize(planePoints_.size());
    for (size_t i = 0; i < planePoints_.size(); ++i) {
        const Vector3 r = planePoints_[i] - point_;
        planeCoords_[i] = {double(r.x) * u.x + double(r.y) * u.y + double(r.z) * u.z,
                           double(r.x) * v.x + double(r.y) * v.y + double(r.z) * v.z};
    }
    const uint32_t welded = loopBuilder_.Weld(planeCoords_, weldTolerance_);

    uint32_t unbridged = 0, unclipped = 0;
    for (int piece : {POSITIVE, NEGATIVE}) {
        CapStats& stats = piece == POSITIVE ? result.positiveCap : result.negativeCap;
        const PolygonTriangulator::Report report = BuildCap(piece, welded, stats);
        unbridged += report.unbridgedHoles;
        unclipped += report.unclippedPoints;
    }

    std::string warning;
    // Chains are counted per piece, so a gap that shows in both caps counts twice.
    const uint32_t open = result.positiveCap.openChains + result.negativeCap.openChains;
    if (open > 0)
        warning += std::to_string(open) +
                   " chain(s) of cut edges do not close, so the cut face is left open there"
                   " (the mesh is not closed)";
    if (unbridged > 0)
        warning += std::string(warning.empty() ? "" : "; ") + std::to_string(unbridged) +
                   " hole(s) of the cut face could not be joined to their outline and were filled over";
    if (unclipped > 0)
        warning += std::string(warning.empty() ? "" : "; ") + std::to_string(unclipped) +
                   " corner(s) of a degenerate part of the cut face were left without triangles";
    result.warning = warning;
}

// Chains one piece's plane edges into loops, triangulates them and adds the result as that piece's
// last sub-mesh.
PolygonTriangulator::Report MeshCutter::BuildCap(int piece, uint32_t weldedCount, CapStats& stats) {
    Mesh& out = *pieces_[piece];
    // Added before the early return below, so the extra sub-mesh exists even when no triangles
    // come out.
    out.subMeshes.emplace_back();
    loopBuilder_.Build(planeEdges_[piece], loops_);
    stats.loops = static_cast<uint32_t>(loops_.Count());
    stats.openChains = loops_.openChains;

    // The triangulator winds counter-clockwise in its x, y; choosing x, y so that x cross y is the
    // cap's outward normal (+n for the negative piece, -n for the positive) makes the triangles
    // face out. Texture coordinates use u cross v = -outward, which reads the right way round
    // when the face is looked at from outside; the two caps are mirror images, like the two faces
    // of one slice.
    capCoords_.resize(weldedCount);
    for (uint32_t w = 0; w < weldedCount; ++w) {
        const Point2& p = planeCoords_[loopBuilder_.Representative(w)];
        // For a normal of +y the negative piece gets x along +z and y along +x, whose cross
        // product is +y, its outward side.
        capCoords_[w] = piece == NEGATIVE ? Point2{p.y, p.x} : Point2{p.x, p.y};
    }
    capTriangles_.clear();
    const PolygonTriangulator::Report report =
        triangulator_.Triangulate(capCoords_, loops_.ids, loops_.starts, capTriangles_);
    stats.holes = report.holes;
    stats.triangles = static_cast<uint32_t>(capTriangles_.size() / 3);
    // The code below starts from the first cap triangle, so it needs at least one.
    if (capTriangles_.empty()) return report;

    auto texturePoint = [&](uint32_t w) {
        const Point2& p = planeCoords_[loopBuilder_.Representative(w)];
        return piece == NEGATIVE ? Point2{p.x, p.y} : Point2{-p.x, p.y};
    };
    // The bounds cover only points that the triangles use. Welded ids also include points of the
    // other piece and of chains that never closed, which would stretch the mapping.
    Point2 low = texturePoint(capTriangles_[0]), high = low;
    for (uint32_t w : capTriangles_) {
        const Point2 t = texturePoint(w);
        low = {std::min(low.x, t.x), std::min(low.y, t.y)};
        high = {std::max(high.x, t.x), std::max(high.y, t.y)};
    }
    // One size serves both directions, so textures keep their proportions: a 4 by 2 face runs 0 to
    // 1 one way and 0 to 0.5 the other. A face without extent divides by 1 instead of 0.
    double size = std::max(high.x - low.x, high.y - low.y);
    if (!(size > 0)) size = 1;

    const Vector3 outward = piece == NEGATIVE ? normal_ : -normal_;
    // Cap corners get vertices of their own, not those of the cut rim, because they carry the flat
    // outward normal and planar texture coordinates. This table lets the cap's triangles share
    // them.
    capVertexOf_.assign(weldedCount, NONE);
    auto& indices = out.subMeshes.back();
    indices.reserve(capTriangles_.size());
    for (uint32_t w : capTriangles_) {
        uint32_t& vertex = capVertexOf_[w];
        if (vertex == NONE) {
            const Point2 t = texturePoint(w);
            const Vector2 uv{static_cast<float>((t.x - low.x) / size),
                             static_cast<float>((t.y - low.y) / size)};
            vertex = AddVertex(piece, planePoints_[loopBuilder_.Representative(w)], outward, uv);
        }
        indices.push_back(vertex);
    }
    return report;
}

// Its working buffers are dropped on return, so a caller making many cuts saves allocations by
// keeping a MeshCutter.
CutResult CutMesh(const Mesh& mesh, const CutPlane& plane, const CutOptions& options) {
    MeshCutter cutter;
    return cutter.Cut(mesh, plane, options);
}

CutResult CutMeshWorld(const Mesh& mesh, const CutPlane& worldPlane, const Matrix4x4& localToWorld,
                       const CutOptions& options) {
    MeshCutter cutter;
    return cutter.CutWorld(mesh, worldPlane, localToWorld, options);
}

}  // namespace engine
