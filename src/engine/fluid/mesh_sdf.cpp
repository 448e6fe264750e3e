#include "engine/fluid/mesh_sdf.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <map>
#include <tuple>

#include "engine/core/log.hpp"
#include "engine/fluid/parallel_for.hpp"

namespace engine {

namespace {

// Baking runs in double precision: the grid is made once per mesh and its sign test decides
// inside from ray crossings, where float round-off near shared edges would flip whole rows.
struct D3 {
    double x = 0, y = 0, z = 0;
    D3 operator+(D3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    D3 operator-(D3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    D3 operator*(double s) const { return {x * s, y * s, z * s}; }
    double operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
};
double Dot(D3 a, D3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

struct Tri {
    D3 a, b, c;
};

// Closest point on a triangle (Ericson, Real-Time Collision Detection, 5.1.5), returned as the
// distance from p.
double PointTriangleDistance(D3 p, const Tri& t) {
    D3 ab = t.b - t.a, ac = t.c - t.a, ap = p - t.a;
    double d1 = Dot(ab, ap), d2 = Dot(ac, ap);
    auto dist = [&](D3 q) {
        D3 d = p - q;
        return std::sqrt(Dot(d, d));
    };
    if (d1 <= 0 && d2 <= 0) return dist(t.a);
    D3 bp = p - t.b;
    double d3 = Dot(ab, bp), d4 = Dot(ac, bp);
    if (d3 >= 0 && d4 <= d3) return dist(t.b);
    double vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return dist(t.a + ab * (d1 / (d1 - d3)));
    D3 cp = p - t.c;
    double d5 = Dot(ab, cp), d6 = Dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) return dist(t.c);
    double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return dist(t.a + ac * (d2 / (d2 - d6)));
    double va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
        return dist(t.b + (t.c - t.b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6))));
    double denom = 1.0 / (va + vb + vc);
    return dist(t.a + ab * (vb * denom) + ac * (vc * denom));
}

bool Finite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Counts edges of the position-welded mesh not shared by exactly two triangles. Vertices are welded
// by position first because meshes split vertices along UV and normal seams.
int CountOpenEdges(const Mesh& mesh) {
    std::map<std::tuple<float, float, float>, uint32_t> weld;
    std::vector<uint32_t> id(mesh.vertices.size());
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        const Vector3& v = mesh.vertices[i];
        id[i] = weld.emplace(std::make_tuple(v.x, v.y, v.z), uint32_t(weld.size())).first->second;
    }
    std::map<std::pair<uint32_t, uint32_t>, int> edges;
    for (const auto& sub : mesh.subMeshes) {
        for (size_t t = 0; t + 2 < sub.size(); t += 3) {
            uint32_t v[3] = {id[sub[t]], id[sub[t + 1]], id[sub[t + 2]]};
            for (int e = 0; e < 3; ++e) {
                uint32_t a = v[e], b = v[(e + 1) % 3];
                if (a == b) continue;
                ++edges[{std::min(a, b), std::max(a, b)}];
            }
        }
    }
    int open = 0;
    for (const auto& [edge, count] : edges)
        if (count != 2) ++open;
    return open;
}

// The node grid a bake fills: node (i, j, k) sits at integer coordinates, x fastest.
struct BakeGrid {
    int n[3];
    size_t nodes;
    size_t stride[3];
    BakeGrid(int nx, int ny, int nz)
        : n{nx, ny, nz}, nodes(size_t(nx) * ny * nz), stride{1, size_t(nx), size_t(nx) * size_t(ny)} {}
    size_t Index(int i, int j, int k) const { return (size_t(k) * n[1] + j) * n[0] + i; }
};

// For every node, the nearest triangle found so far (-1: none yet) and its distance in grid units.
struct NearestTriangles {
    std::vector<double> dist;
    std::vector<int32_t> closest;
    explicit NearestTriangles(size_t nodes)
        : dist(nodes, std::numeric_limits<double>::max()), closest(nodes, -1) {}
};

// Why the mesh or the options cannot be baked, or "".
std::string BakeInputProblem(const Mesh& mesh, const MeshSdfOptions& options) {
    if (std::string bad = mesh.Validate(); !bad.empty()) return bad;
    if (mesh.TriangleCount() == 0) return "it has no triangles";
    for (const Vector3& v : mesh.vertices)
        if (!Finite(v)) return "it has a non-finite vertex";
    if (!(options.cellSize >= 0.0f) || !std::isfinite(options.cellSize))
        return "the cell size is not a positive number";
    if (options.maxCellsPerAxis < 8) return "maxCellsPerAxis is below 8";
    return {};
}

// The mesh's triangles in grid units, sub-mesh by sub-mesh.
std::vector<Tri> TrianglesInGridUnits(const Mesh& mesh, Vector3 origin, float cell) {
    std::vector<Tri> tris;
    tris.reserve(mesh.TriangleCount());
    const D3 o{origin.x, origin.y, origin.z};
    auto toGrid = [&](Vector3 v) { return (D3{v.x, v.y, v.z} - o) * (1.0 / cell); };
    for (const auto& sub : mesh.subMeshes)
        for (size_t t = 0; t + 2 < sub.size(); t += 3)
            tris.push_back({toGrid(mesh.vertices[sub[t]]), toGrid(mesh.vertices[sub[t + 1]]),
                            toGrid(mesh.vertices[sub[t + 2]])});
    return tris;
}

// Stage 1: exact distances in a band of one cell around each triangle (the propagation reaches
// the rest as exactly). Slices of constant z are filled in parallel, each from the triangles whose
// band reaches it, taken in mesh order so that ties go to the same triangle as in a serial pass.
void FillBand(const std::vector<Tri>& tris, const BakeGrid& grid, NearestTriangles& nearest) {
    const int* n = grid.n;
    const int band = 1;
    std::vector<std::array<int, 6>> reach(tris.size());
    std::vector<std::vector<int32_t>> sliceTris(static_cast<size_t>(n[2]));
    for (size_t t = 0; t < tris.size(); ++t) {
        const Tri& tri = tris[t];
        for (int a = 0; a < 3; ++a) {
            double mn = std::min({tri.a[a], tri.b[a], tri.c[a]}),
                   mx = std::max({tri.a[a], tri.b[a], tri.c[a]});
            reach[t][a] = std::clamp(int(std::floor(mn)) - band, 0, n[a] - 1);
            reach[t][a + 3] = std::clamp(int(std::ceil(mx)) + band, 0, n[a] - 1);
        }
        for (int k = reach[t][2]; k <= reach[t][5]; ++k)
            sliceTris[size_t(k)].push_back(int32_t(t));
    }
    std::vector<double>& dist = nearest.dist;
    std::vector<int32_t>& closest = nearest.closest;
    parallel::ForEach(0, n[2], [&](int k) {
        for (int32_t t : sliceTris[size_t(k)]) {
            const Tri& tri = tris[size_t(t)];
            const auto& r = reach[size_t(t)];
            for (int j = r[1]; j <= r[4]; ++j)
                for (int i = r[0]; i <= r[3]; ++i) {
                    double d = PointTriangleDistance({double(i), double(j), double(k)}, tri);
                    size_t id = grid.Index(i, j, k);
                    if (d < dist[id]) {
                        dist[id] = d;
                        closest[id] = t;
                    }
                }
        }
    });
}

// Stage 2: propagation. Slice by slice along each axis, both ways, every node tries the closest
// triangles of the nine nodes next to it in the slice just done. A node only reads the previous
// slice, so the nodes of a slice run in parallel and the result does not depend on the thread
// count. A nearest point lies within 45 degrees of one of the six sweep directions, which each
// carry information along such diagonals. (Measured on a lolly body: within 3% of a cell of two
// rounds of eight-way sweeps over the whole grid, at a fraction of their cost; a second round of
// these changed nothing that mattered.)
void PropagateNearest(const std::vector<Tri>& tris, const BakeGrid& grid, NearestTriangles& nearest) {
    const int* n = grid.n;
    std::vector<double>& dist = nearest.dist;
    std::vector<int32_t>& closest = nearest.closest;
    // Each triangle's box, for a cheap lower bound that spares most of the exact tests once a
    // node's distance has settled.
    std::vector<std::array<double, 6>> triBox(tris.size());
    for (size_t t = 0; t < tris.size(); ++t)
        for (int a = 0; a < 3; ++a) {
            triBox[t][a] = std::min({tris[t].a[a], tris[t].b[a], tris[t].c[a]});
            triBox[t][a + 3] = std::max({tris[t].a[a], tris[t].b[a], tris[t].c[a]});
        }
    auto tryTriangle = [&](size_t id, double pi, double pj, double pk, int32_t t) {
        if (t < 0 || t == closest[id]) return;
        const auto& box = triBox[size_t(t)];
        const double bx = std::max({box[0] - pi, pi - box[3], 0.0});
        const double by = std::max({box[1] - pj, pj - box[4], 0.0});
        const double bz = std::max({box[2] - pk, pk - box[5], 0.0});
        if (bx * bx + by * by + bz * bz > dist[id] * dist[id]) return;
        double d = PointTriangleDistance({pi, pj, pk}, tris[size_t(t)]);
        if (d < dist[id] || (d == dist[id] && t < closest[id])) {
            dist[id] = d;
            closest[id] = t;
        }
    };
    const size_t* stride = grid.stride;
    for (int axis = 0; axis < 3; ++axis) {
        const int u = (axis + 1) % 3, v = (axis + 2) % 3;
        for (int dir : {1, -1}) {
            const int first = dir > 0 ? 1 : n[axis] - 2;
            for (int s = first; s >= 0 && s < n[axis]; s += dir) {
                parallel::ForEach(0, n[v], [&](int iv) {
                    int c[3];
                    c[axis] = s;
                    c[v] = iv;
                    for (int iu = 0; iu < n[u]; ++iu) {
                        c[u] = iu;
                        const size_t id = grid.Index(c[0], c[1], c[2]);
                        const size_t prev = id - size_t(dir) * stride[axis];
                        const double pi = c[0], pj = c[1], pk = c[2];
                        for (int dv = -1; dv <= 1; ++dv) {
                            if (iv + dv < 0 || iv + dv >= n[v]) continue;
                            for (int du = -1; du <= 1; ++du) {
                                if (iu + du < 0 || iu + du >= n[u]) continue;
                                const size_t from = prev + size_t(ptrdiff_t(du) * ptrdiff_t(stride[u]) +
                                                                  ptrdiff_t(dv) * ptrdiff_t(stride[v]));
                                tryTriangle(id, pi, pj, pk, closest[from]);
                            }
                        }
                    }
                });
            }
        }
    }
}

// Stage 3: inside or outside. Counts ray crossings along each axis into one parity array per axis
// (1: an odd number of crossings before the node), for the three to vote. Rays pass a tiny
// irrational offset beside the nodes so they never run exactly through the vertices or edges of
// meshes built on round coordinates. The three axes run in parallel.
std::array<std::vector<uint8_t>, 3> CrossingParities(const std::vector<Tri>& tris, const BakeGrid& grid) {
    const int* n = grid.n;
    std::array<std::vector<uint8_t>, 3> odd;
    const double jitter[2] = {1.2345678e-4, 3.1415926e-4};
    parallel::ForEach(0, 3, [&](int axis) {
        const int u = (axis + 1) % 3, v = (axis + 2) % 3;
        std::vector<int32_t> crossings(grid.nodes, 0);
        std::vector<uint8_t>& parity = odd[size_t(axis)];
        parity.assign(grid.nodes, 0);
        auto node = [&](int ia, int iu, int iv) {
            int c[3];
            c[axis] = ia;
            c[u] = iu;
            c[v] = iv;
            return grid.Index(c[0], c[1], c[2]);
        };
        for (const Tri& tri : tris) {
            double au = tri.a[u], av = tri.a[v], bu = tri.b[u], bv = tri.b[v], cu = tri.c[u], cv = tri.c[v];
            double area = (bu - au) * (cv - av) - (bv - av) * (cu - au);
            if (area == 0.0) continue;  // seen edge-on: the neighbours along the ray count instead
            int uLo = std::max(0, int(std::ceil(std::min({au, bu, cu}) - jitter[0])));
            int uHi = std::min(n[u] - 1, int(std::floor(std::max({au, bu, cu}) - jitter[0])));
            int vLo = std::max(0, int(std::ceil(std::min({av, bv, cv}) - jitter[1])));
            int vHi = std::min(n[v] - 1, int(std::floor(std::max({av, bv, cv}) - jitter[1])));
            for (int iv = vLo; iv <= vHi; ++iv) {
                for (int iu = uLo; iu <= uHi; ++iu) {
                    double pu = iu + jitter[0], pv = iv + jitter[1];
                    double w0 = ((bu - pu) * (cv - pv) - (bv - pv) * (cu - pu)) / area;
                    double w1 = ((cu - pu) * (av - pv) - (cv - pv) * (au - pu)) / area;
                    double w2 = 1.0 - w0 - w1;
                    if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                    double at = w0 * tri.a[axis] + w1 * tri.b[axis] + w2 * tri.c[axis];
                    int ia = std::max(0, int(std::ceil(at)));
                    if (ia < n[axis]) ++crossings[node(ia, iu, iv)];
                }
            }
        }
        for (int iv = 0; iv < n[v]; ++iv)
            for (int iu = 0; iu < n[u]; ++iu) {
                int total = 0;
                for (int ia = 0; ia < n[axis]; ++ia) {
                    size_t id = node(ia, iu, iv);
                    total += crossings[id];
                    parity[id] = uint8_t(total & 1);
                }
            }
    });
    return odd;
}

}  // namespace

std::shared_ptr<const MeshSdf> MeshSdf::Bake(const Mesh& mesh, const MeshSdfOptions& options,
                                             std::string* error) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<const MeshSdf> {
        if (error) *error = "cannot bake a distance grid of mesh '" + mesh.name + "': " + why;
        return nullptr;
    };
    if (std::string bad = BakeInputProblem(mesh, options); !bad.empty()) return fail(bad);
    auto sdf = std::make_shared<MeshSdf>();
    sdf->name_ = mesh.name;
    const Bounds bounds = mesh.bounds();
    if (!sdf->PlaceGrid(bounds, options)) return fail("its bounds are empty");
    const BakeGrid grid(sdf->nx_, sdf->ny_, sdf->nz_);
    const std::vector<Tri> tris = TrianglesInGridUnits(mesh, sdf->origin_, sdf->cell_);
    NearestTriangles nearest(grid.nodes);
    FillBand(tris, grid, nearest);
    PropagateNearest(tris, grid, nearest);
    sdf->StoreSignedDistances(nearest.dist, CrossingParities(tris, grid));
    sdf->MeasureLipschitz();
    sdf->openEdges_ = CountOpenEdges(mesh);
    if (sdf->openEdges_ > 0)
        Log::Warn(Str("fluid: mesh '", mesh.name, "' is not closed (", sdf->openEdges_,
                      " open edges); its inside may be wrong where the holes are"));
    return sdf;
}

bool MeshSdf::PlaceGrid(const Bounds& meshBounds, const MeshSdfOptions& options) {
    const Vector3 size = meshBounds.size();
    const float longest = std::max({size.x, size.y, size.z});
    if (!(longest > 0.0f)) return false;
    const int margin = std::max(1, options.marginCells);
    float cell = options.cellSize > 0.0f ? options.cellSize : longest / 64.0f;
    // Coarsen until every axis, margins included, fits the node budget.
    const float minCell = (longest) / float(options.maxCellsPerAxis - 2 * margin - 1);
    cell = std::max(cell, minCell);
    cell_ = cell;
    invCell_ = 1.0f / cell;
    origin_ = meshBounds.min - Vector3::one() * (cell * float(margin));
    meshMin_ = meshBounds.min;
    meshMax_ = meshBounds.max;
    nx_ = int(std::ceil(size.x / cell)) + 2 * margin + 1;
    ny_ = int(std::ceil(size.y / cell)) + 2 * margin + 1;
    nz_ = int(std::ceil(size.z / cell)) + 2 * margin + 1;
    strideY_ = size_t(nx_);
    strideZ_ = size_t(nx_) * size_t(ny_);
    lastX_ = float(nx_ - 1);
    lastY_ = float(ny_ - 1);
    lastZ_ = float(nz_ - 1);
    return true;
}

void MeshSdf::StoreSignedDistances(const std::vector<double>& dist,
                                   const std::array<std::vector<uint8_t>, 3>& odd) {
    // Distances come in grid units; a node is inside when at least two of its three rays crossed
    // the surface an odd number of times.
    values_.resize(dist.size());
    for (size_t id = 0; id < dist.size(); ++id) {
        double d = dist[id] * cell_;
        const int votes = odd[0][id] + odd[1][id] + odd[2][id];
        values_[id] = float(votes >= 2 ? -d : d);
    }
}

void MeshSdf::MeasureLipschitz() {
    // The interpolated field's slope along an axis is a blend of the node differences along that
    // axis, so the largest difference bounds it; outside the grid the added distance to the grid
    // box has slope 1.
    float steep[3] = {0.0f, 0.0f, 0.0f};
    for (int k = 0; k < nz_; ++k)
        for (int j = 0; j < ny_; ++j) {
            const float* row = values_.data() + size_t(k) * strideZ_ + size_t(j) * strideY_;
            for (int i = 0; i < nx_; ++i) {
                if (i + 1 < nx_) steep[0] = std::max(steep[0], std::fabs(row[i + 1] - row[i]));
                if (j + 1 < ny_) steep[1] = std::max(steep[1], std::fabs(row[i + strideY_] - row[i]));
                if (k + 1 < nz_) steep[2] = std::max(steep[2], std::fabs(row[i + strideZ_] - row[i]));
            }
        }
    double sum = 0;
    for (float s : steep) {
        const double slope = std::max(1.0, double(s) / double(cell_));
        sum += slope * slope;
    }
    // A hair more, for the float rounding of the interpolation itself.
    lipschitz_ = float(std::sqrt(sum) * 1.001);
}

float MeshSdf::Interpolate(size_t base, float fx, float fy, float fz, Vector3* gradient) const {
    const float* v = values_.data() + base;
    const size_t sy = strideY_, sz = strideZ_;
    const float v000 = v[0], v100 = v[1], v010 = v[sy], v110 = v[sy + 1];
    const float v001 = v[sz], v101 = v[sz + 1], v011 = v[sz + sy], v111 = v[sz + sy + 1];
    const float x00 = v000 + (v100 - v000) * fx, x10 = v010 + (v110 - v010) * fx;
    const float x01 = v001 + (v101 - v001) * fx, x11 = v011 + (v111 - v011) * fx;
    const float y0 = x00 + (x10 - x00) * fy, y1 = x01 + (x11 - x01) * fy;
    if (gradient) {
        // The exact gradient of the trilinear blend, in grid units (only its direction is used).
        const float gx = ((v100 - v000) * (1 - fy) + (v110 - v010) * fy) * (1 - fz) +
                         ((v101 - v001) * (1 - fy) + (v111 - v011) * fy) * fz;
        const float gy = (x10 - x00) * (1 - fz) + (x11 - x01) * fz;
        *gradient = {gx, gy, y1 - y0};
    }
    return y0 + (y1 - y0) * fz;
}

float MeshSdf::Sample(Vector3 p, Vector3* gradient) const {
    if (!gradient) return SampleSlope(p, nullptr);
    const float value = SampleSlope(p, gradient);
    *gradient = UnitSlope(*gradient);
    return value;
}

float MeshSdf::SampleSlope(Vector3 p, Vector3* slope) const {
    const float gx = (p.x - origin_.x) * invCell_, gy = (p.y - origin_.y) * invCell_,
                gz = (p.z - origin_.z) * invCell_;
    if (gx >= 0.0f && gx < lastX_ && gy >= 0.0f && gy < lastY_ && gz >= 0.0f && gz < lastZ_) [[likely]] {
        // Inside the grid: nothing to clamp, no outside term.
        const int i = int(gx), j = int(gy), k = int(gz);
        const size_t base = size_t(k) * strideZ_ + size_t(j) * strideY_ + size_t(i);
        return Interpolate(base, gx - float(i), gy - float(j), gz - float(k), slope);
    }
    const Vector3 c{Mathf::Clamp(gx, 0.0f, lastX_), Mathf::Clamp(gy, 0.0f, lastY_),
                    Mathf::Clamp(gz, 0.0f, lastZ_)};
    const Vector3 outside = (Vector3{gx, gy, gz} - c) * cell_;
    const float outsideDist = outside.Magnitude();
    const int i = std::min(int(c.x), nx_ - 2), j = std::min(int(c.y), ny_ - 2),
              k = std::min(int(c.z), nz_ - 2);
    const size_t base = size_t(k) * strideZ_ + size_t(j) * strideY_ + size_t(i);
    const float value = Interpolate(base, c.x - float(i), c.y - float(j), c.z - float(k), slope);
    if (slope && outsideDist > 0.0f) *slope = slope->Normalized() + outside / outsideDist;
    return value + outsideDist;
}

}  // namespace engine
