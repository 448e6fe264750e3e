#include "engine/fluid/fluid_solver.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/core/invariants.hpp"
#include "engine/core/log.hpp"
#include "engine/fluid/fluid_emitter.hpp"
#include "engine/fluid/fluid_simd.hpp"
#include "engine/fluid/mesh_sdf_cache.hpp"
#include "engine/fluid/parallel_for.hpp"

namespace engine {

namespace {

// Particles are handled in fixed blocks: a block's neighbour lists and contacts live in buffers of
// its own, so that blocks fill them in parallel without sharing, and every result is the same
// whatever the thread count or the block size.
//
// Below SERIAL_BELOW particles every loop runs on the calling thread: handing a few hundred
// particles' work to the arena's workers and waiting for them costs more than the work (measured
// on a frame of 900 particles, where every core was no faster than one). A sanitizer build spends
// several times longer on every particle, so there the split pays from a few hundred particles on,
// in small blocks: the long sanitizer soak plays its levels 2.4 times faster with the values below
// (a game scene holds some 300 to 1,500 particles).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define FROSTMILL_SANITIZED_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define FROSTMILL_SANITIZED_BUILD 1
#endif
#endif
#if defined(FROSTMILL_SANITIZED_BUILD)
constexpr size_t BLOCK = 64;
constexpr size_t SERIAL_BELOW = 256;
constexpr size_t PARTICLE_GRAIN = 128;
#else
constexpr size_t BLOCK = 256;
constexpr size_t SERIAL_BELOW = 4096;
constexpr size_t PARTICLE_GRAIN = 2048;
#endif
// A particle's neighbour list stops here; a sane fluid has about 25 (more means a collapse).
constexpr uint32_t MAX_NEIGHBOURS = 96;
// Neighbour lists are padded to whole vectors of this many lanes (see fluid_simd.hpp).
constexpr uint32_t PAIR_LANES = 4;
static_assert(MAX_NEIGHBOURS % PAIR_LANES == 0);
// Cells a neighbour search reaches each way (cells are at least CELL_SHARE of the kernel radius).
constexpr int MAX_REACH = 2;
// Grid cell edge as a share of the kernel radius. Half-radius cells hold half the candidates but
// make a particle visit 25 short rows instead of 9; the per-row cost (and its mispredicted loop
// exits) outweighed the saving when measured, so the cells stay one radius wide and each row is
// trimmed to the stretch that can hold neighbours instead.
constexpr double CELL_SHARE = 1.0;

constexpr int MAX_LAYERS_PER_SUB_STEP = 64;
// A collision push is done once the particle is out to within this share of its radius.
constexpr float SETTLE_SHARE = 0.01f;
constexpr float GOLDEN_ANGLE = 2.39996323f;

bool Finite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool Finite(const Quaternion& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

template <typename T>
void Permute(std::vector<T>& values, std::vector<T>& scratch, const std::vector<uint32_t>& order) {
    const size_t n = order.size();
    scratch.resize(n);
    const T* src = values.data();
    T* dst = scratch.data();
    const uint32_t* ord = order.data();
    auto run = [&](size_t begin, size_t end) {
        for (size_t k = begin; k != end; ++k)
            dst[k] = src[ord[k]];
    };
    parallel::ForRanges(0, n, PARTICLE_GRAIN, run, n < SERIAL_BELOW);
    values.swap(scratch);
}

// Dot products with the three axes of a rotation (its matrix's columns): the rotation's inverse
// applied to a vector as three dot products, cheaper than through the quaternion twice a test.
struct Axes {
    Vector3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    static Axes Of(const Quaternion& q) {
        return {q * Vector3(1, 0, 0), q * Vector3(0, 1, 0), q * Vector3(0, 0, 1)};
    }
    Vector3 Rotate(Vector3 v) const { return x * v.x + y * v.y + z * v.z; }
    Vector3 Unrotate(Vector3 v) const { return {Vector3::Dot(x, v), Vector3::Dot(y, v), Vector3::Dot(z, v)}; }
};

// Exact unsigned division by a fixed divisor through a multiplication (an integer division costs
// as much as a few dozen multiplications): the estimate from the reciprocal is off by at most one.
struct Divider {
    uint32_t divisor;
    double inverse;
    explicit Divider(uint32_t d) : divisor(d), inverse(1.0 / double(d)) {}
    uint32_t Of(uint32_t value) const {
        uint64_t q = uint64_t(double(value) * inverse);
        if (q * divisor > value)
            --q;
        else if ((q + 1) * divisor <= value)
            ++q;
        return uint32_t(q);
    }
};

// The packed arrays (pos4_, vel4_) and the per-pair ones are read a whole vector at a time at
// multiples of four floats from their start, which their allocator places on a vector boundary.
static_assert(sizeof(simd::F4) == 16 && alignof(simd::F4) <= 16);

// Writes particle i's record of a packed array of four floats a particle (the fourth left 0).
inline void StoreRecord(float* records, size_t i, float x, float y, float z) {
    simd::StoreAligned(records + 4 * i, simd::F4{x, y, z, 0.0f});
}

// For the neighbour search: the lanes of a 4-bit mask's set bits, in order, then don't-cares.
struct LaneList {
    int32_t lanes[4];
    uint32_t count;
};
constexpr LaneList MakeLaneList(unsigned bits) {
    LaneList out{{0, 0, 0, 0}, 0};
    for (int l = 0; l < 4; ++l)
        if (bits & (1u << l)) out.lanes[out.count++] = l;
    return out;
}
constexpr LaneList LANE_LISTS[16] = {MakeLaneList(0),  MakeLaneList(1),  MakeLaneList(2),  MakeLaneList(3),
                                     MakeLaneList(4),  MakeLaneList(5),  MakeLaneList(6),  MakeLaneList(7),
                                     MakeLaneList(8),  MakeLaneList(9),  MakeLaneList(10), MakeLaneList(11),
                                     MakeLaneList(12), MakeLaneList(13), MakeLaneList(14), MakeLaneList(15)};

template <typename T>
void Compact(std::vector<T>& values, const std::vector<uint8_t>& keep) {
    size_t out = 0;
    for (size_t i = 0; i < values.size(); ++i)
        if (keep[i]) values[out++] = values[i];
    values.resize(out);
}

// ---------------------------------------------------------------------------------------------
// The neighbour search's stages, for one particle: the rows of grid cells around it that can hold
// a neighbour (FindRowStretches), the candidates of those rows tested four at a time
// (TestFourAtATime; TestOneByOne below four particles), the list padded to whole vectors
// (PadToWholeVectors). FillNeighbourLists runs them for a block of particles.

// The sorted particles and their grid, as the search reads them during one sub-step.
struct NeighbourGrid {
    const float* px;
    const float* py;
    const float* pz;
    const uint32_t* start;   // where each cell's particles begin in the sorted order
    const uint32_t* cellOf;  // each particle's cell
    Vector3 origin;
    float cell, invCell, h2;
    simd::F4 vh2;
    int dimX, dimY, dimZ;
    // A particle looks `reach` cells each way (1 for cells a kernel radius wide).
    int reach;
    Divider rows, slabs;
};

constexpr int MAX_ROWS = (2 * MAX_REACH + 1) * (2 * MAX_REACH + 1);

// The stretches of the sorted order that hold a particle's candidates, one per row of cells
// along x that can hold a neighbour (cells x0..x1 of one row are consecutive in the order).
struct Stretches {
    uint32_t begin[MAX_ROWS + 1], end[MAX_ROWS + 1];
    uint32_t count;
};

// One particle's neighbour list as it is written: straight into the block's index buffer, which
// has room for a whole vector of candidates past the cap and for the padding.
struct ListWriter {
    uint32_t* local;
    uint32_t found = 0;
    bool capped = false;

    // Keeps the candidates base + l for the set bits l of `bits`, in order: one store of the lanes
    // from a table indexed by the bits, kept by advancing the count, so that no branch depends on
    // the accept test (a coin toss a branch would keep mispredicting).
    [[gnu::always_inline]] void Keep(uint32_t base, unsigned bits) {
        const LaneList& list = LANE_LISTS[bits];
        simd::I4 lanes;
        std::memcpy(&lanes, list.lanes, sizeof lanes);
        const int32_t b32 = int32_t(base);
        const simd::I4 ids = lanes + simd::I4{b32, b32, b32, b32};
        std::memcpy(local + found, &ids, sizeof ids);
        found += list.count;
        if (found > MAX_NEIGHBOURS) [[unlikely]] {
            capped = true;
            found = MAX_NEIGHBOURS;
        }
    }
};

// Rows of cells along x whose nearest point is out of reach are skipped, and the others are
// trimmed to the cells that can hold a neighbour: about a third fewer candidates than the full
// 3 x 3 x 3.
[[gnu::always_inline]] inline void FindRowStretches(const NeighbourGrid& g, uint32_t c, float xi, float yi,
                                                    float zi, Stretches& out) {
    const int reach = g.reach, dimX = g.dimX, dimY = g.dimY, dimZ = g.dimZ;
    const float cell = g.cell, invCell = g.invCell;
    const uint32_t cz32 = g.slabs.Of(c), inSlab = c - cz32 * g.slabs.divisor;
    const uint32_t cy32 = g.rows.Of(inSlab);
    const int cx = int(inSlab - cy32 * g.rows.divisor), cy = int(cy32), cz = int(cz32);
    const float fx = (xi - g.origin.x) * invCell;
    // Squared distances from the particle to each slab of cells along y and z (0 in its own), so
    // that a row's test below is two loads and a subtraction.
    float gapY[2 * MAX_REACH + 1], gapZ[2 * MAX_REACH + 1];
    const int y0 = std::max(cy - reach, 0), y1 = std::min(cy + reach, dimY - 1);
    const int z0 = std::max(cz - reach, 0), z1 = std::min(cz + reach, dimZ - 1);
    for (int y = y0; y <= y1; ++y) {
        const float lo = g.origin.y + float(y) * cell;
        const float gap = std::max(std::max(lo - yi, yi - (lo + cell)), 0.0f);
        gapY[y - y0] = gap * gap;
    }
    for (int z = z0; z <= z1; ++z) {
        const float lo = g.origin.z + float(z) * cell;
        const float gap = std::max(std::max(lo - zi, zi - (lo + cell)), 0.0f);
        gapZ[z - z0] = gap * gap;
    }
    // Each row's stretch, without a branch per row: whether a row is out of reach is a coin toss
    // for the corner rows. Empty stretches are dropped by not advancing the count.
    uint32_t stretches = 0;
    for (int z = z0; z <= z1; ++z) {
        for (int y = y0; y <= y1; ++y) {
            // A row whose nearest point is a kernel radius away holds no neighbour; in the others
            // only the cells within reach along x are scanned.
            const float rest = g.h2 - gapY[y - y0] - gapZ[z - z0];
            const bool inReach = rest > 0.0f;
            const float half = std::sqrt(inReach ? rest : 0.0f) * invCell;
            // Clamped before the conversion (far outside the grid fx may not fit an int); from -1
            // up, truncating x + 1 floors x.
            const float lo = std::clamp(fx - half, -1.0f, float(dimX)) + 1.0f;
            const float hi = std::clamp(fx + half, -1.0f, float(dimX)) + 1.0f;
            const int x0 = std::max(std::max(cx - reach, 0), int(lo) - 1);
            const int x1 = std::min(std::min(cx + reach, dimX - 1), int(hi) - 1);
            const uint32_t row = uint32_t((z * dimY + y) * dimX);
            const uint32_t jBegin = g.start[row + uint32_t(x0)];
            const uint32_t jEnd = g.start[uint32_t(int(row) + x1 + 1)];
            const uint32_t count = inReach && x0 <= x1 ? jEnd - jBegin : 0;
            out.begin[stretches] = jBegin;
            out.end[stretches] = jBegin + count;
            stretches += count > 0;
        }
    }
    out.count = stretches;
}

// The candidates of each stretch, four consecutive ones at a time, read straight from the position
// arrays (which needs at least four particles); the last one to three are tested in the group of
// four that ends with them (or starts the arrays), its other lanes masked off, so that no read
// passes the end of the arrays. The particle itself is taken out of its group's bits.
[[gnu::always_inline]] inline void TestFourAtATime(const NeighbourGrid& g, const Stretches& s, uint32_t self,
                                                   float xi, float yi, float zi, ListWriter& out) {
    using namespace simd;
    const F4 vxi = Splat(xi), vyi = Splat(yi), vzi = Splat(zi);
    auto test = [&](uint32_t w) {
        const F4 dx = vxi - Load(g.px + w), dy = vyi - Load(g.py + w), dz = vzi - Load(g.pz + w);
        unsigned bits = Bits((dx * dx + dy * dy + dz * dz) < g.vh2);
        if (const uint32_t lane = self - w; lane < PAIR_LANES) bits &= ~(1u << lane);
        return bits;
    };
    for (uint32_t r = 0; r < s.count; ++r) {
        const uint32_t stop = s.end[r];
        uint32_t j = s.begin[r];
        for (; j + PAIR_LANES <= stop; j += PAIR_LANES)
            out.Keep(j, test(j));
        if (j == stop) continue;
        const uint32_t w = std::min(j, std::max(stop, PAIR_LANES) - PAIR_LANES);
        const uint32_t room = std::min(stop - w, PAIR_LANES);
        out.Keep(w, test(w) & (0xFu << (j - w)) & (0xFu >> (PAIR_LANES - room)));
    }
}

// The same test for fewer than four particles, one candidate at a time.
[[gnu::always_inline]] inline void TestOneByOne(const NeighbourGrid& g, const Stretches& s, uint32_t self,
                                                float xi, float yi, float zi, ListWriter& out) {
    for (uint32_t r = 0; r < s.count; ++r)
        for (uint32_t j = s.begin[r]; j < s.end[r]; ++j) {
            const float dx = xi - g.px[j], dy = yi - g.py[j], dz = zi - g.pz[j];
            const float r2 = dx * dx + dy * dy + dz * dz;
            out.Keep(j, unsigned((r2 < g.h2) & (j != self)));
        }
}

// Pads a list to whole vectors with the particle itself: a pair at distance 0 adds nothing to any
// sum (every pass treats it as leaving the kernel), and the vector loops need no remainder.
[[gnu::always_inline]] inline void PadToWholeVectors(ListWriter& out, uint32_t self) {
    while (out.found % PAIR_LANES != 0)
        out.local[out.found++] = self;
}

// The lists of particles begin..end into one block's buffers: `listBegin` gets each list's offset
// and, last, the end of the lists. Returns whether a list reached the cap.
bool FillNeighbourLists(const NeighbourGrid& grid, bool wide, size_t begin, size_t end,
                        std::vector<uint32_t>& listBegin, std::vector<uint32_t>& index) {
    // A copy of its own, which the compiler keeps in registers: the lists' stores (memcpy) may
    // alias anything in memory, so fields read through the reference were loaded again after
    // every one of them (measured: 3.5% more instructions in the search).
    const NeighbourGrid g = grid;
    listBegin.resize(end - begin + 1);
    // The lists are written straight into `index`, which only grows (to the most a block has
    // needed), with room for a whole list past the last one.
    uint32_t used = 0;
    bool capped = false;
    for (size_t i = begin; i < end; ++i) {
        listBegin[i - begin] = used;
        // Room for a full vector of candidates past the cap, and for the padding.
        constexpr size_t ROOM = MAX_NEIGHBOURS + 2 * PAIR_LANES;
        if (index.size() < used + ROOM) index.resize(std::max(2 * index.size(), used + ROOM));
        ListWriter out{index.data() + used};
        const float xi = g.px[i], yi = g.py[i], zi = g.pz[i];
        if (std::isfinite(xi) && std::isfinite(yi) && std::isfinite(zi)) [[likely]] {
            Stretches stretches;
            FindRowStretches(g, g.cellOf[i], xi, yi, zi, stretches);
            if (wide) {
                TestFourAtATime(g, stretches, uint32_t(i), xi, yi, zi, out);
            } else {
                TestOneByOne(g, stretches, uint32_t(i), xi, yi, zi, out);
            }
        }
        PadToWholeVectors(out, uint32_t(i));
        used += out.found;
        capped |= out.capped;
    }
    listBegin[end - begin] = used;
    return capped;
}

}  // namespace

// A collider as one sub-step sees it: its pose at the sub-step's end and at its start (for the
// surface's own motion), and a world box for a quick rejection of far particles.
struct FluidSolver::ColliderFrame {
    int id = 0;
    const FluidColliderShape* shape = nullptr;
    const MeshSdf* mesh = nullptr;  // the grid of a mesh shape, else nullptr
    FluidPose pose, previous;
    Axes axes;
    float inverseScale = 1;
    bool inverted = false;
    bool moving = false;
    // 1 over how fast the distance can change per unit a particle moves: 1 for the shapes given
    // by formulas (true distances), the grid's Lipschitz bound for a mesh.
    float inverseLipschitz = 1;
    float friction = 0, restitution = 0;
    Vector3 boxMin{}, boxMax{};

    Vector3 ToLocal(Vector3 p) const { return axes.Unrotate(p - pose.position) * inverseScale; }
    /// The distance at a local point, and the world normal there when `normal` is given (most
    /// tests find the particle clear and need no normal, which costs a square root and divisions).
    float DistanceLocal(Vector3 local, Vector3* normal) const {
        Vector3 n;
        Vector3* want = normal ? &n : nullptr;
        float d = (mesh ? mesh->Sample(local, want) : shape->Distance(local, want)) * pose.scale;
        if (inverted) {
            d = -d;
            n = -n;
        }
        if (normal) *normal = axes.Rotate(n);
        return d;
    }
    float Distance(Vector3 p, Vector3* normal) const { return DistanceLocal(ToLocal(p), normal); }
    /// The distance, and the normal only when the distance is below `below`. A grid is read once:
    /// the slope comes with the value, and only its normalisation waits for the test. Inlined by
    /// force: the collision pass calls it for every particle at a wall, and the compiler's own
    /// choice changed with the size of this file (measured: 4% more instructions in CollideParticle).
    [[gnu::always_inline]] float DistanceNormalBelow(Vector3 local, float below, Vector3& normal) const {
        if (!mesh) {
            const float d = DistanceLocal(local, nullptr);
            return d < below ? DistanceLocal(local, &normal) : d;
        }
        Vector3 slope;
        const float d = mesh->SampleSlopeInline(local, slope) * pose.scale;
        const float signedD = inverted ? -d : d;
        if (signedD < below) {
            const Vector3 n = MeshSdf::UnitSlope(slope);
            normal = axes.Rotate(inverted ? -n : n);
        }
        return signedD;
    }
    /// A lower bound of the distance at a local point that needs no grid lookup (0 when unknown):
    /// mesh shapes only, not inverted, far enough outside the mesh's bounds.
    float FarBound(Vector3 local) const {
        return mesh && !inverted ? mesh->FarLowerBound(local) * pose.scale : 0.0f;
    }
    bool Near(Vector3 p, float margin) const {
        return inverted ||
               (p.x >= boxMin.x - margin && p.x <= boxMax.x + margin && p.y >= boxMin.y - margin &&
                p.y <= boxMax.y + margin && p.z >= boxMin.z - margin && p.z <= boxMax.z + margin);
    }
    /// Distance from p to the world box (0 inside it); the surface is no nearer. Not for inverted
    /// colliders (Near is always true for them).
    float BoxDistance(Vector3 p) const {
        const float dx = std::max({boxMin.x - p.x, p.x - boxMax.x, 0.0f});
        const float dy = std::max({boxMin.y - p.y, p.y - boxMax.y, 0.0f});
        const float dz = std::max({boxMin.z - p.z, p.z - boxMax.z, 0.0f});
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    bool NearSegment(Vector3 a, Vector3 b, float margin) const {
        if (inverted) return true;
        Vector3 lo = Vector3::Min(a, b), hi = Vector3::Max(a, b);
        return hi.x >= boxMin.x - margin && lo.x <= boxMax.x + margin && hi.y >= boxMin.y - margin &&
               lo.y <= boxMax.y + margin && hi.z >= boxMin.z - margin && lo.z <= boxMax.z + margin;
    }
    /// How far the surface point under p moved during the sub-step.
    Vector3 Motion(Vector3 p) const { return moving ? p - previous.ToWorld(pose.ToLocal(p)) : Vector3{}; }
};

FluidSolver::FluidSolver(const FluidSolverParams& params) {
    SetParams(params);
}

FluidSolver::~FluidSolver() {
    for (FluidEmitter* e : emitters_) {
        if (!e) continue;
        e->solver_ = nullptr;
        e->slot_ = -1;
    }
}

void FluidSolver::SetParams(const FluidSolverParams& params) {
    for (const std::string& problem : params.Problems())
        Log::Error("fluid solver: " + problem + "; the default is used");
    const int previousThreads = arena_ ? params_.maxThreads : -1;
    params_ = params.Sanitized();
    if (params_.maxThreads != previousThreads) {
        arena_ = std::make_unique<parallel::Arena>(params_.maxThreads);
    }
    UpdateConstants();
}

void FluidSolver::SetMaxThreads(int threads) {
    FluidSolverParams p = params_;
    p.maxThreads = threads;
    SetParams(p);
}

void FluidSolver::UpdateConstants() {
    spacing_ = 2.0f * params_.particleRadius;
    h_ = params_.kernelRadiusFactor * spacing_;
    h2_ = h_ * h_;
    selfWeight_ = h2_ * h2_ * h2_;
    // Sum the kernel over a cubic lattice at the rest spacing: a particle there has exactly the
    // rest density, so the constraint's target matches what the kernel measures.
    const int reach = int(std::ceil(params_.kernelRadiusFactor));
    double weightSum = 0;
    std::vector<Vector3> lattice;
    for (int k = -reach; k <= reach; ++k)
        for (int j = -reach; j <= reach; ++j)
            for (int i = -reach; i <= reach; ++i) {
                Vector3 d = Vector3(float(i), float(j), float(k)) * spacing_;
                float r2 = d.SqrMagnitude();
                if (r2 >= h2_) continue;
                float t = h2_ - r2;
                weightSum += double(t) * t * t;
                if (r2 > 0) lattice.push_back(d);
            }
    restWeightSum_ = float(weightSum);
    poly6_ = params_.restDensity / restWeightSum_;
    gradScale_ = -(64.0f / 7.0f) * h_ * h2_ / restWeightSum_;
    double gradNorm = 0;
    for (Vector3 d : lattice) {
        float r = d.Magnitude();
        float f = gradScale_ * (h_ - r) * (h_ - r) / r;
        gradNorm += double(f) * f * r * r;
    }
    epsilon_ = params_.relaxation * float(gradNorm);
    // The artificial pressure is added to the multipliers, so it is given in their units: a
    // strength k pushes like a density excess of k at the reference distance.
    tensileScale_ = params_.tensileStrength / (float(gradNorm) + epsilon_);
    float q = params_.tensileDistance * h_;
    float tq = h2_ - q * q;
    tensileRef_ = tq * tq * tq;
}

// ---------------------------------------------------------------------------------------------
// Parallel helpers (called inside the arena).

template <typename Fn>
void FluidSolver::ForEachParticle(Fn&& fn) {
    // One call site of fn: a second (a serial branch here beside the one in ForRanges) is
    // inlined too, and the grown functions lose inlining elsewhere (measured: 1% more
    // instructions a sub-step).
    const size_t n = x_.size();
    parallel::ForRanges(0, n, PARTICLE_GRAIN, fn, n < SERIAL_BELOW);
}

template <typename Fn>
void FluidSolver::ForEachBlock(Fn&& fn) {
    const size_t n = x_.size();
    const size_t blocks = (n + BLOCK - 1) / BLOCK;
    auto run = [&](size_t first, size_t last) {
        for (size_t b = first; b != last; ++b)
            fn(b, b * BLOCK, std::min(n, (b + 1) * BLOCK));
    };
    parallel::ForRanges(0, blocks, 1, run, n < SERIAL_BELOW);
}

// ---------------------------------------------------------------------------------------------
// Step.

int FluidSolver::Step(float dt) {
    if (stepping_) {
        Log::Error("fluid solver: Step called from inside its own contact event; ignored");
        return 0;
    }
    if (!std::isfinite(dt) || dt < 0.0f) {
        Log::Error(Str("fluid solver: time step ", dt, " refused"));
        return 0;
    }
    const float h = params_.subStep;
    accumulator_ += dt;
    int count = int(std::floor(accumulator_ / h + 1e-4f));
    if (count > params_.maxSubSteps) {
        if (!warnedSubSteps_) {
            warnedSubSteps_ = true;
            Log::Warn(Str("fluid solver: a step of ", dt, " s needs ", count, " sub-steps; running ",
                          params_.maxSubSteps, " and dropping the rest (logged once)"));
        }
        count = params_.maxSubSteps;
        accumulator_ = 0.0f;
    } else {
        accumulator_ = std::max(0.0f, accumulator_ - float(count) * h);
    }
    if (count == 0) return 0;

    stepping_ = true;
    arena_->Execute([&] {
        for (int s = 0; s < count; ++s) {
            // Moving colliders travel from their last pose to the new one across the sub-steps.
            PrepareColliderFrames(float(s) / float(count), float(s + 1) / float(count));
            SubStep(h);
        }
        PrepareColliderFrames(1.0f, 1.0f);
        CollectContacts();
    });
    FROSTMILL_EXPECT_VALID("fluid solver", Validate());
    for (FluidCollider& c : colliders_)
        c.previousPose_ = c.desc_.pose;

    // The event, on this thread, after all parallel work. Handlers may subscribe, unsubscribe,
    // add or remove colliders and emitters; those subscribed during the event wait for the next.
    std::vector<int> tokens;
    tokens.reserve(handlers_.size());
    for (const auto& entry : handlers_)
        tokens.push_back(entry.first);
    for (int token : tokens) {
        auto it =
            std::find_if(handlers_.begin(), handlers_.end(), [&](const auto& e) { return e.first == token; });
        if (it == handlers_.end()) continue;
        ContactHandler handler = it->second;  // a copy: the handler may unsubscribe itself
        handler(*this, contacts_);
    }
    stepping_ = false;
    return count;
}

void FluidSolver::SubStep(float h) {
    Emit(h);
    if (x_.empty()) return;
    Predict(h);
    SortByCell();
    BuildNeighbours();
    for (int it = 0; it < params_.iterations; ++it)
        SolveDensity(it + 1 == params_.iterations);
    UpdateVelocities(h);
    if (params_.viscosity > 0.0f) ApplyViscosity();
    if (params_.vorticity > 0.0f) ApplyVorticity(h);
    x_.swap(px_);
    y_.swap(py_);
    z_.swap(pz_);
    DropLostParticles();
}

void FluidSolver::PrepareColliderFrames(float fromT, float toT) {
    frames_.resize(colliders_.size());
    for (size_t c = 0; c < colliders_.size(); ++c) {
        const FluidCollider& src = colliders_[c];
        ColliderFrame& f = frames_[c];
        f.id = src.id_;
        f.shape = &src.desc_.shape;
        f.pose = FluidPose::Lerp(src.previousPose_, src.desc_.pose, toT);
        f.previous = FluidPose::Lerp(src.previousPose_, src.desc_.pose, fromT);
        f.moving = !(f.pose.position == f.previous.position && f.pose.rotation == f.previous.rotation &&
                     f.pose.scale == f.previous.scale);
        f.axes = Axes::Of(f.pose.rotation);
        f.inverseScale = 1.0f / f.pose.scale;
        f.inverted = src.desc_.inverted;
        const bool isMesh = src.desc_.shape.type == FluidColliderShape::Type::Mesh;
        f.mesh = isMesh ? src.desc_.shape.mesh.get() : nullptr;
        f.inverseLipschitz = isMesh ? 1.0f / f.mesh->lipschitz() : 1.0f;
        f.friction = src.desc_.friction;
        f.restitution = src.desc_.restitution;
        // World box of the shape's local box, for rejecting far particles cheaply.
        Bounds local = src.desc_.shape.LocalBounds();
        Vector3 centre = f.pose.ToWorld(local.center());
        Vector3 e = local.size() * (0.5f * f.pose.scale);
        Vector3 ax = f.pose.rotation * Vector3(e.x, 0, 0), ay = f.pose.rotation * Vector3(0, e.y, 0),
                az = f.pose.rotation * Vector3(0, 0, e.z);
        Vector3 ext{std::fabs(ax.x) + std::fabs(ay.x) + std::fabs(az.x),
                    std::fabs(ax.y) + std::fabs(ay.y) + std::fabs(az.y),
                    std::fabs(ax.z) + std::fabs(ay.z) + std::fabs(az.z)};
        f.boxMin = centre - ext;
        f.boxMax = centre + ext;
    }
}

// ---------------------------------------------------------------------------------------------
// Emission.

void FluidSolver::Emit(float h) {
    for (FluidEmitter* e : emitters_) {
        if (!e || !e->active_ || e->speed_ <= 0.0f) continue;
        if (e->emitted_ >= e->budget_) {
            e->travel_ = 0.0f;
            continue;
        }
        e->travel_ += e->speed_ * h;
        const int perLayer = e->ParticlesPerLayer(spacing_);
        int layers = 0;
        while (e->travel_ >= spacing_ && e->emitted_ < e->budget_) {
            e->travel_ -= spacing_;
            // The layer left the disk `travel_` ago; place it where it has got to since.
            EmitLayer(*e, e->travel_, std::min(perLayer, e->budget_ - e->emitted_));
            if (++layers == MAX_LAYERS_PER_SUB_STEP) {
                e->travel_ = 0.0f;
                break;
            }
        }
    }
}

void FluidSolver::EmitLayer(FluidEmitter& e, float offset, int count) {
    const Quaternion q = e.rotation_;
    const Vector3 forward = q * Vector3::forward(), right = q * Vector3::right(), up = q * Vector3::up();
    const Vector3 centre = e.position_ + forward * offset;
    const Vector3 velocity = forward * e.speed_;
    const int perLayer = e.ParticlesPerLayer(spacing_);
    for (int k = 0; k < count; ++k) {
        Vector3 p = centre;
        if (perLayer > 1) {
            // Sunflower pattern: equal area per particle, round outline for any count.
            float r = e.diskRadius_ * std::sqrt((float(k) + 0.5f) / float(perLayer));
            float a = GOLDEN_ANGLE * float(k);
            p += right * (r * std::cos(a)) + up * (r * std::sin(a));
        }
        PushParticle(p, velocity, e.slot_);
    }
    e.emitted_ += count;
}

void FluidSolver::PushParticle(Vector3 p, Vector3 v, int32_t emitterSlot) {
    x_.push_back(p.x);
    y_.push_back(p.y);
    z_.push_back(p.z);
    vx_.push_back(v.x);
    vy_.push_back(v.y);
    vz_.push_back(v.z);
    density_.push_back(params_.restDensity);
    emitterSlot_.push_back(emitterSlot);
    if (emitterSlot >= 0) ++emitterCounts_[size_t(emitterSlot)];
    gridCurrent_ = false;
}

// ---------------------------------------------------------------------------------------------
// Prediction and collisions.

void FluidSolver::Predict(float h) {
    const size_t n = x_.size();
    for (auto* v : {&px_, &py_, &pz_, &lambda_, &dx_, &dy_, &dz_, &nx_, &ny_, &nz_, &impactSpeed_})
        v->resize(n);
    pos4_.resize(4 * n);
    vel4_.resize(4 * n);
    // Unknown until the first collision pass of the sub-step measures it (all 0, so the sort
    // that follows need not move it).
    clearance_.assign(n, 0.0f);
    cell_.resize(n);
    const Vector3 g = params_.gravity;
    const float maxSpeed = params_.maxSpeed;
    const float r = params_.particleRadius;
    ForEachParticle([&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            Vector3 v{vx_[i] + g.x * h, vy_[i] + g.y * h, vz_[i] + g.z * h};
            float speed2 = v.SqrMagnitude();
            if (speed2 > maxSpeed * maxSpeed) v *= maxSpeed / std::sqrt(speed2);
            vx_[i] = v.x;
            vy_[i] = v.y;
            vz_[i] = v.z;
            const Vector3 x{x_[i], y_[i], z_[i]};
            Vector3 p = x + v * h;
            // Fast particles are swept against the colliders so that they cannot tunnel through
            // a wall thinner than one sub-step's travel: the move stops at the first sample that
            // touches the surface, and the projection below pushes it out from there.
            Vector3 seg = p - x;
            float len = seg.Magnitude();
            if (len > r) {
                // Compared before the conversion: a non-finite move must not reach the int.
                int samples = len / r < 64 ? int(std::ceil(len / r)) : 64;
                for (const ColliderFrame& f : frames_) {
                    if (!f.NearSegment(x, p, r)) continue;
                    if (f.Distance(x, nullptr) < r) continue;  // already touching: projection handles it
                    for (int s = 1; s <= samples; ++s) {
                        Vector3 q = x + seg * (float(s) / float(samples));
                        if (f.Distance(q, nullptr) < r) {
                            p = q;
                            seg = p - x;
                            break;
                        }
                    }
                }
            }
            px_[i] = p.x;
            py_[i] = p.y;
            pz_[i] = p.z;
        }
    });
}

// Pushes particle i's predicted position out of every collider it overlaps. With friction, also
// removes part of its slide along the surface (relative to the surface's own motion) and notes
// the contact normal and the bounce that the velocity update owes it.
void FluidSolver::CollideParticle(size_t i, bool withFriction) {
    const float r = params_.particleRadius;
    Vector3 p{px_[i], py_[i], pz_[i]};
    Vector3 lastNormal{};
    float bounce = 0.0f;
    // How far the particle can move before it may touch a collider, for the skip in
    // SolveDensity: the gap (distance minus radius, or a lower bound of it: the distance to the
    // box of a far collider, the bound of a far mesh) over the rate the distance can change by.
    float clearance = std::numeric_limits<float>::max();
    for (const ColliderFrame& f : frames_) {
        if (!f.Near(p, r)) {
            clearance = std::min(clearance, (f.BoxDistance(p) - r) * f.inverseLipschitz);
            continue;
        }
        const Vector3 local = f.ToLocal(p);
        if (const float far = f.FarBound(local); far >= r) {
            clearance = std::min(clearance, (far - r) * f.inverseLipschitz);
            continue;
        }
        Vector3 nrm;
        float d = f.DistanceNormalBelow(local, r, nrm);
        if (d >= r) {
            clearance = std::min(clearance, (d - r) * f.inverseLipschitz);
            continue;
        }
        clearance = 0.0f;
        // In a concave corner (a container's, a cavity's) one push out of the nearest face can
        // leave the particle in the next; a few pushes settle it against all of them. A push
        // counts as done a hair short of the radius: the slope of a grid's interpolated distance
        // is a little under 1, so each push out of a mesh falls short by a few percent of its
        // depth, and pushing until d >= r exactly would spend all three pushes on every contact.
        const float settled = r * (1.0f - SETTLE_SHARE);
        for (int push = 0; push < 3; ++push) {
            p += nrm * (r - d);
            Vector3 next;
            d = f.DistanceNormalBelow(f.ToLocal(p), settled, next);
            if (d >= settled) break;
            nrm = next;
        }
        if (!withFriction) continue;
        const Vector3 slide = p - Vector3{x_[i], y_[i], z_[i]} - f.Motion(p);
        p -= (slide - nrm * Vector3::Dot(slide, nrm)) * f.friction;
        const float vn = vx_[i] * nrm.x + vy_[i] * nrm.y + vz_[i] * nrm.z;
        if (vn < 0.0f) bounce = std::min(bounce, vn * f.restitution);
        lastNormal = nrm;
    }
    clearance_[i] = clearance;
    px_[i] = p.x;
    py_[i] = p.y;
    pz_[i] = p.z;
    if (withFriction) {
        nx_[i] = lastNormal.x;
        ny_[i] = lastNormal.y;
        nz_[i] = lastNormal.z;
        impactSpeed_[i] = bounce;
    }
}

// ---------------------------------------------------------------------------------------------
// Neighbour grid: counting sort of the particles by grid cell, then lists per particle.

void FluidSolver::SortByCell() {
    const size_t n = x_.size();
    struct Box {
        Vector3 lo{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                   std::numeric_limits<float>::max()};
        Vector3 hi{-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                   -std::numeric_limits<float>::max()};
    };
    // Min and max are exact whatever order they are taken in, so this reduction is deterministic.
    auto grow = [&](size_t first, size_t last, Box b) {
        for (size_t i = first; i != last; ++i) {
            Vector3 p{px_[i], py_[i], pz_[i]};
            b.lo = Vector3::Min(b.lo, p);
            b.hi = Vector3::Max(b.hi, p);
        }
        return b;
    };
    Box box = parallel::Reduce(
        0, n, PARTICLE_GRAIN, Box{}, grow,
        [](Box a, const Box& b) {
            a.lo = Vector3::Min(a.lo, b.lo);
            a.hi = Vector3::Max(a.hi, b.hi);
            return a;
        },
        n < SERIAL_BELOW);
    // Non-finite predictions (an exploding step) would poison the grid; they sit in cell 0 and are
    // dropped at the end of the sub-step.
    box.lo = Vector3::Max(box.lo, params_.worldBox.min - Vector3::one() * h_);
    box.hi = Vector3::Min(box.hi, params_.worldBox.max + Vector3::one() * h_);
    box.hi = Vector3::Max(box.hi, box.lo);
    gridOrigin_ = box.lo;
    // Cells are CELL_SHARE of a kernel radius wide. A widely scattered fluid would need a huge
    // grid; coarser cells keep it bounded (still correct: the search reaches as many cells as
    // cover a kernel radius). Sized in double precision,
    // since a box near the float range would overflow.
    const double limit = std::max<double>(1 << 15, 4.0 * double(n));
    const double size[3] = {double(box.hi.x) - double(box.lo.x), double(box.hi.y) - double(box.lo.y),
                            double(box.hi.z) - double(box.lo.z)};
    double cell = std::max(CELL_SHARE * double(h_), std::cbrt(size[0] * size[1] * size[2] / limit));
    for (;;) {
        double total = 1.0;
        for (int a = 0; a < 3; ++a)
            total *= std::floor(size[a] / cell) + 1.0;
        if (total <= limit) break;
        cell *= 1.26;
    }
    for (int a = 0; a < 3; ++a)
        gridDim_[a] = int(std::floor(size[a] / cell)) + 1;
    gridCell_ = float(cell);
    const uint32_t cells = uint32_t(gridDim_[0] * gridDim_[1] * gridDim_[2]);
    const float inv = float(1.0 / cell);
    const int dimX = gridDim_[0], dimY = gridDim_[1], dimZ = gridDim_[2];
    ForEachParticle([&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            float fx = (px_[i] - gridOrigin_.x) * inv, fy = (py_[i] - gridOrigin_.y) * inv,
                  fz = (pz_[i] - gridOrigin_.z) * inv;
            if (!(std::isfinite(fx) && std::isfinite(fy) && std::isfinite(fz))) {
                cell_[i] = 0;
                continue;
            }
            int cx = std::clamp(int(fx), 0, dimX - 1), cy = std::clamp(int(fy), 0, dimY - 1),
                cz = std::clamp(int(fz), 0, dimZ - 1);
            cell_[i] = uint32_t((cz * dimY + cy) * dimX + cx);
        }
    });
    // Counting sort, stable: the particles come out in cell order and, within a cell, in their
    // previous order. Serial; it is a small share of a sub-step (the array is nearly sorted from
    // the last sub-step, so the passes run through memory in order).
    // The counts go two slots up: after the running sums slot c + 1 holds where cell c starts,
    // and placing the particles moves it on to where cell c + 1 starts, so that slot c ends up
    // holding the start of cell c (and slot `cells` the end of the last), with no copy between.
    cellStart_.assign(size_t(cells) + 2, 0);
    order_.resize(n);
    uint32_t* start = cellStart_.data();
    const uint32_t* cellOf = cell_.data();
    uint32_t* order = order_.data();
    for (size_t i = 0; i < n; ++i)
        ++start[cellOf[i] + 2];
    for (uint32_t c = 2; c <= cells + 1; ++c)
        start[c] += start[c - 1];
    for (size_t i = 0; i < n; ++i)
        order[start[cellOf[i] + 1]++] = uint32_t(i);
    // Reorder every per-particle array the sub-step uses, so that neighbours sit near each other
    // in memory.
    for (auto* v : {&x_, &y_, &z_, &px_, &py_, &pz_, &vx_, &vy_, &vz_})
        Permute(*v, scratchFloat_, order_);
    Permute(cell_, scratchIndex_, order_);
    Permute(emitterSlot_, scratchSlot_, order_);
    // density_ is rewritten by the constraint pass before anything reads it again.
    float* pos4 = pos4_.data();
    ForEachParticle([&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i)
            StoreRecord(pos4, i, px_[i], py_[i], pz_[i]);
    });
}

void FluidSolver::BuildNeighbours() {
    const size_t n = x_.size();
    const size_t blocks = (n + BLOCK - 1) / BLOCK;
    if (blocks_.size() < blocks) blocks_.resize(blocks);
    const float invCell = 1.0f / gridCell_;
    const NeighbourGrid grid{px_.data(),
                             py_.data(),
                             pz_.data(),
                             cellStart_.data(),
                             cell_.data(),
                             gridOrigin_,
                             gridCell_,
                             invCell,
                             h2_,
                             simd::Splat(h2_),
                             gridDim_[0],
                             gridDim_[1],
                             gridDim_[2],
                             std::clamp(int(std::ceil(h_ * invCell - 1e-4f)), 1, MAX_REACH),
                             Divider{uint32_t(gridDim_[0])},
                             Divider{uint32_t(gridDim_[0]) * uint32_t(gridDim_[1])}};
    // Candidates are read four at a time straight from the position arrays, which needs four.
    const bool wide = n >= PAIR_LANES;
    std::atomic<bool> capped{false};
    ForEachBlock([&](size_t b, size_t begin, size_t end) {
        NeighbourBlock& nb = blocks_[b];
        if (FillNeighbourLists(grid, wide, begin, end, nb.begin, nb.index))
            capped.store(true, std::memory_order_relaxed);
        nb.grad.resize(nb.begin.back());
        nb.tensile.resize(nb.begin.back());
    });
    gridCurrent_ = true;
    if (capped.load() && !warnedNeighbours_) {
        warnedNeighbours_ = true;
        Log::Warn(Str("fluid solver: particles with more than ", MAX_NEIGHBOURS,
                      " neighbours (the fluid is collapsing); extra neighbours ignored (logged once)"));
    }
}

// ---------------------------------------------------------------------------------------------
// Density constraint.

void FluidSolver::SolveDensity(bool lastIteration) {
    const float h = h_, h2 = h2_;
    const float gradScale = gradScale_, selfWeight = selfWeight_, poly6 = poly6_;
    const float invRest = 1.0f / params_.restDensity;
    const float epsilon = epsilon_;
    const float tensileScale = tensileScale_, invTensileRef = 1.0f / tensileRef_;
    const float* px = px_.data();
    const float* py = py_.data();
    const float* pz = pz_.data();
    float* pos4 = pos4_.data();

    // Pass 1: density, constraint and multiplier of every particle; the kernel gradient factors of
    // each pair are kept for pass 2, which sees the same positions. Four pairs at a time: the
    // lists are padded to whole vectors (BuildNeighbours), and each lane sums its own share, the
    // lanes being added in a fixed order at the end.
    ForEachBlock([&](size_t b, size_t begin, size_t end) {
        using namespace simd;
        NeighbourBlock& nb = blocks_[b];
        const uint32_t* idx = nb.index.data();
        float* grad = nb.grad.data();
        float* tensile = nb.tensile.data();
        const F4 vh = Splat(h), vh2 = Splat(h2), vGradScale = Splat(gradScale);
        const F4 vInvTensileRef = Splat(invTensileRef), vTensile = Splat(-tensileScale);
        const F4 vTiny = Splat(1e-12f);
        for (size_t i = begin; i < end; ++i) {
            const F4 xi = Splat(px[i]), yi = Splat(py[i]), zi = Splat(pz[i]);
            F4 rho{}, gx{}, gy{}, gz{}, sum2{};
            const uint32_t kEnd = nb.begin[i - begin + 1];
            for (uint32_t k = nb.begin[i - begin]; k < kEnd; k += PAIR_LANES) {
                F4 xj, yj, zj, unused;
                GatherRecords(pos4, idx + k, xj, yj, zj, unused);
                const F4 dx = xi - xj, dy = yi - yj, dz = zi - zj;
                // A pair that has left the kernel (or sits on top of its partner, as the padding
                // does) is moved to r = h, where every term below is 0.
                const F4 r2raw = dx * dx + dy * dy + dz * dz;
                const F4 r2 = Select((r2raw < vh2) & (r2raw > vTiny), r2raw, vh2);
                const F4 w0 = vh2 - r2;
                const F4 w = w0 * w0 * w0;
                const F4 r = Sqrt(r2);
                const F4 hr = vh - r;
                const F4 f = vGradScale * hr * hr / r;
                rho += w;
                gx += f * dx;
                gy += f * dy;
                gz += f * dz;
                sum2 += f * f * r2;
                F4 t = w * vInvTensileRef;
                t *= t;
                StoreAligned(grad + k, f);
                StoreAligned(tensile + k, vTensile * t * t * f);
            }
            const float density = (selfWeight + Sum(rho)) * poly6;
            density_[i] = density;
            const float c = std::max(density * invRest - 1.0f, 0.0f);
            const float sx = Sum(gx), sy = Sum(gy), sz = Sum(gz);
            lambda_[i] = -c / (Sum(sum2) + sx * sx + sy * sy + sz * sz + epsilon);
        }
    });

    // The multipliers join the positions' records, for pass 2 to gather with them.
    ForEachParticle([&](size_t begin, size_t end) {
        const float* lambda = lambda_.data();
        for (size_t i = begin; i < end; ++i)
            pos4[4 * i + 3] = lambda[i];
    });

    // Pass 2: position corrections.
    ForEachBlock([&](size_t b, size_t begin, size_t end) {
        using namespace simd;
        const NeighbourBlock& nb = blocks_[b];
        const uint32_t* idx = nb.index.data();
        const float* grad = nb.grad.data();
        const float* tensile = nb.tensile.data();
        const float* lambda = lambda_.data();
        for (size_t i = begin; i < end; ++i) {
            const F4 xi = Splat(px[i]), yi = Splat(py[i]), zi = Splat(pz[i]), li = Splat(lambda[i]);
            F4 ddx{}, ddy{}, ddz{};
            const uint32_t kEnd = nb.begin[i - begin + 1];
            for (uint32_t k = nb.begin[i - begin]; k < kEnd; k += PAIR_LANES) {
                F4 xj, yj, zj, lj;
                GatherRecords(pos4, idx + k, xj, yj, zj, lj);
                const F4 s = (li + lj) * LoadAligned(grad + k) + LoadAligned(tensile + k);
                ddx += s * (xi - xj);
                ddy += s * (yi - yj);
                ddz += s * (zi - zj);
            }
            dx_[i] = Sum(ddx);
            dy_[i] = Sum(ddy);
            dz_[i] = Sum(ddz);
        }
    });

    // Pass 3: apply (bounded, against a violent correction) and collide.
    const float maxCorrection = params_.particleRadius;
    ForEachParticle([&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            float ddx = dx_[i], ddy = dy_[i], ddz = dz_[i];
            float m2 = ddx * ddx + ddy * ddy + ddz * ddz;
            if (m2 > maxCorrection * maxCorrection) {
                float s = maxCorrection / std::sqrt(m2);
                ddx *= s;
                ddy *= s;
                ddz *= s;
            }
            px_[i] += ddx;
            py_[i] += ddy;
            pz_[i] += ddz;
            if (frames_.empty()) {
                StoreRecord(pos4, i, px_[i], py_[i], pz_[i]);
                continue;
            }
            // Distances to the colliders change by at most the distance moved, so a particle
            // that was clear of every collider by more than it has moved since cannot touch one:
            // the tests below would all fail. Most of a body of fluid is in its interior; a
            // particle with no clearance left (one at a wall) goes to the tests without the root.
            const float room = clearance_[i];
            const float left = room > 0.0f ? room - std::sqrt(ddx * ddx + ddy * ddy + ddz * ddz) : 0.0f;
            if (left > 0.0f) {
                clearance_[i] = left;
                if (lastIteration) {
                    nx_[i] = ny_[i] = nz_[i] = 0.0f;
                    impactSpeed_[i] = 0.0f;
                }
                StoreRecord(pos4, i, px_[i], py_[i], pz_[i]);
                continue;
            }
            CollideParticle(i, lastIteration);
            StoreRecord(pos4, i, px_[i], py_[i], pz_[i]);
        }
    });
}

// ---------------------------------------------------------------------------------------------
// Velocities.

void FluidSolver::UpdateVelocities(float h) {
    const float inv = 1.0f / h;
    const float maxSpeed = params_.maxSpeed;
    const bool collided = !frames_.empty();  // otherwise the contact arrays were not written
    ForEachParticle([&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            Vector3 v{(px_[i] - x_[i]) * inv, (py_[i] - y_[i]) * inv, (pz_[i] - z_[i]) * inv};
            if (collided && impactSpeed_[i] < 0.0f) {
                // Restitution: leave the surface at least at the share of the impact speed.
                Vector3 n{nx_[i], ny_[i], nz_[i]};
                float vn = Vector3::Dot(v, n);
                float target = -impactSpeed_[i];
                if (vn < target) v += n * (target - vn);
            }
            float speed2 = v.SqrMagnitude();
            if (speed2 > maxSpeed * maxSpeed) v *= maxSpeed / std::sqrt(speed2);
            vx_[i] = v.x;
            vy_[i] = v.y;
            vz_[i] = v.z;
        }
    });
}

void FluidSolver::ApplyViscosity() {
    // XSPH: each particle takes on a share of its neighbours' velocity, weighted by the kernel
    // (normalised so that the weights of a particle at rest sum to one).
    const float c = params_.viscosity / restWeightSum_;
    const float h2 = h2_;
    // The velocities packed like the positions, for the neighbour loop to gather.
    ForEachParticle([&](size_t begin, size_t end) {
        float* vel4 = vel4_.data();
        for (size_t i = begin; i < end; ++i)
            StoreRecord(vel4, i, vx_[i], vy_[i], vz_[i]);
    });
    ForEachBlock([&](size_t b, size_t begin, size_t end) {
        using namespace simd;
        const NeighbourBlock& nb = blocks_[b];
        const uint32_t* idx = nb.index.data();
        const float *px = px_.data(), *py = py_.data(), *pz = pz_.data();
        const float *vx = vx_.data(), *vy = vy_.data(), *vz = vz_.data();
        const float *pos4 = pos4_.data(), *vel4 = vel4_.data();
        const F4 vh2 = Splat(h2), zero{};
        for (size_t i = begin; i < end; ++i) {
            const F4 xi = Splat(px[i]), yi = Splat(py[i]), zi = Splat(pz[i]);
            const F4 vxi = Splat(vx[i]), vyi = Splat(vy[i]), vzi = Splat(vz[i]);
            F4 ax{}, ay{}, az{};
            const uint32_t kEnd = nb.begin[i - begin + 1];
            for (uint32_t k = nb.begin[i - begin]; k < kEnd; k += PAIR_LANES) {
                F4 xj, yj, zj, vxj, vyj, vzj, unused;
                GatherRecords(pos4, idx + k, xj, yj, zj, unused);
                GatherRecords(vel4, idx + k, vxj, vyj, vzj, unused);
                const F4 dx = xi - xj, dy = yi - yj, dz = zi - zj;
                const F4 r2 = dx * dx + dy * dy + dz * dz;
                const F4 w0 = Max(vh2 - r2, zero);
                const F4 w = w0 * w0 * w0;
                // The padding pairs a particle with itself: zero relative velocity, no share.
                ax += (vxj - vxi) * w;
                ay += (vyj - vyi) * w;
                az += (vzj - vzi) * w;
            }
            dx_[i] = vx[i] + c * Sum(ax);
            dy_[i] = vy[i] + c * Sum(ay);
            dz_[i] = vz[i] + c * Sum(az);
        }
    });
    vx_.swap(dx_);
    vy_.swap(dy_);
    vz_.swap(dz_);
}

void FluidSolver::ApplyVorticity(float h) {
    const size_t n = x_.size();
    wx_.resize(n);
    wy_.resize(n);
    wz_.resize(n);
    const float hh = h_, h2 = h2_, gradScale = gradScale_;
    // Curl of the velocity field.
    ForEachBlock([&](size_t b, size_t begin, size_t end) {
        const NeighbourBlock& nb = blocks_[b];
        for (size_t i = begin; i < end; ++i) {
            Vector3 pi{px_[i], py_[i], pz_[i]}, vi{vx_[i], vy_[i], vz_[i]}, w{};
            for (uint32_t k = nb.begin[i - begin]; k < nb.begin[i - begin + 1]; ++k) {
                const uint32_t j = nb.index[k];
                Vector3 d = pi - Vector3{px_[j], py_[j], pz_[j]};
                float r2 = d.SqrMagnitude();
                if (r2 >= h2 || r2 <= 1e-12f) continue;
                float r = std::sqrt(r2);
                Vector3 grad = d * (gradScale * (hh - r) * (hh - r) / r);
                w += Vector3::Cross(Vector3{vx_[j], vy_[j], vz_[j]} - vi, grad);
            }
            wx_[i] = w.x;
            wy_[i] = w.y;
            wz_[i] = w.z;
        }
    });
    // Confinement force along the gradient of the curl's magnitude.
    const float strength = params_.vorticity;
    ForEachBlock([&](size_t b, size_t begin, size_t end) {
        const NeighbourBlock& nb = blocks_[b];
        for (size_t i = begin; i < end; ++i) {
            Vector3 pi{px_[i], py_[i], pz_[i]}, wi{wx_[i], wy_[i], wz_[i]}, eta{};
            const float wiMag = wi.Magnitude();
            for (uint32_t k = nb.begin[i - begin]; k < nb.begin[i - begin + 1]; ++k) {
                const uint32_t j = nb.index[k];
                Vector3 d = pi - Vector3{px_[j], py_[j], pz_[j]};
                float r2 = d.SqrMagnitude();
                if (r2 >= h2 || r2 <= 1e-12f) continue;
                float r = std::sqrt(r2);
                Vector3 grad = d * (gradScale * (hh - r) * (hh - r) / r);
                float wjMag = Vector3{wx_[j], wy_[j], wz_[j]}.Magnitude();
                eta += grad * (wjMag - wiMag);
            }
            float m = eta.Magnitude();
            if (m < 1e-9f) continue;
            Vector3 force = Vector3::Cross(eta / m, wi) * strength;
            vx_[i] += force.x * h;
            vy_[i] += force.y * h;
            vz_[i] += force.z * h;
        }
    });
}

// ---------------------------------------------------------------------------------------------
// Removal of lost particles.

void FluidSolver::DropLostParticles() {
    const size_t n = x_.size();
    keep_.resize(n);
    const Bounds box = params_.worldBox;
    std::atomic<bool> anyLost{false};
    ForEachParticle([&](size_t begin, size_t end) {
        bool lost = false;
        for (size_t i = begin; i < end; ++i) {
            const float x = x_[i], y = y_[i], z = z_[i];
            // Written so that NaN fails every comparison and is dropped too.
            bool inside = x >= box.min.x && x <= box.max.x && y >= box.min.y && y <= box.max.y &&
                          z >= box.min.z && z <= box.max.z && std::isfinite(vx_[i] + vy_[i] + vz_[i]);
            keep_[i] = inside ? 1 : 0;
            lost |= !inside;
        }
        if (lost) anyLost.store(true, std::memory_order_relaxed);
    });
    if (!anyLost.load()) return;
    size_t nonFinite = 0;
    for (size_t i = 0; i < n; ++i)
        if (!keep_[i] && !(std::isfinite(x_[i] + y_[i] + z_[i]) && std::isfinite(vx_[i] + vy_[i] + vz_[i])))
            ++nonFinite;
    if (nonFinite > 0 && !warnedNonFinite_) {
        warnedNonFinite_ = true;
        Log::Error(Str("fluid solver: dropped ", nonFinite,
                       " particle(s) with non-finite position or velocity; the step exploded (logged once)"));
    }
    CompactParticles(keep_);
}

void FluidSolver::CompactParticles(const std::vector<uint8_t>& keep) {
    for (size_t i = 0; i < keep.size(); ++i)
        if (!keep[i] && emitterSlot_[i] >= 0) --emitterCounts_[size_t(emitterSlot_[i])];
    for (auto* v : {&x_, &y_, &z_, &vx_, &vy_, &vz_, &density_})
        Compact(*v, keep);
    Compact(emitterSlot_, keep);
    gridCurrent_ = false;
}

// ---------------------------------------------------------------------------------------------
// Contacts.

void FluidSolver::CollectContacts() {
    const size_t n = x_.size();
    const size_t blocks = (n + BLOCK - 1) / BLOCK;
    if (blockContacts_.size() < blocks) blockContacts_.resize(blocks);
    const float r = params_.particleRadius, reach = params_.contactDistance;
    if (!frames_.empty()) {
        ForEachBlock([&](size_t b, size_t begin, size_t end) {
            auto& out = blockContacts_[b];
            out.clear();
            for (size_t i = begin; i < end; ++i) {
                const Vector3 p{x_[i], y_[i], z_[i]};
                for (const ColliderFrame& f : frames_) {
                    if (!f.Near(p, r + reach)) continue;
                    const Vector3 local = f.ToLocal(p);
                    if (f.FarBound(local) - r >= reach) continue;
                    Vector3 nrm;
                    float d = f.DistanceNormalBelow(local, r + reach, nrm) - r;
                    if (d < reach) out.push_back({int(i), f.id, d, nrm});
                }
            }
        });
    }
    contacts_.clear();
    if (frames_.empty()) return;
    for (size_t b = 0; b < blocks; ++b)
        contacts_.insert(contacts_.end(), blockContacts_[b].begin(), blockContacts_[b].end());
}

// ---------------------------------------------------------------------------------------------
// Rules.

std::string FluidSolver::Validate() const {
    const size_t n = x_.size();
    for (const auto* v : {&y_, &z_, &vx_, &vy_, &vz_, &density_})
        if (v->size() != n)
            return Str("a particle array holds ", v->size(), " entries for ", n, " particles");
    if (emitterSlot_.size() != n)
        return Str("the emitter slots hold ", emitterSlot_.size(), " entries for ", n, " particles");
    if (emitterCounts_.size() != emitters_.size())
        return Str(emitterCounts_.size(), " emitter counts for ", emitters_.size(), " emitter slots");
    std::vector<int> counted(emitters_.size(), 0);
    for (size_t i = 0; i < n; ++i) {
        if (!(std::isfinite(x_[i]) && std::isfinite(y_[i]) && std::isfinite(z_[i])))
            return Str("particle ", i, " has a non-finite position");
        if (!(std::isfinite(vx_[i]) && std::isfinite(vy_[i]) && std::isfinite(vz_[i])))
            return Str("particle ", i, " has a non-finite velocity");
        const int32_t slot = emitterSlot_[i];
        if (slot < 0) continue;
        if (size_t(slot) >= emitters_.size() || !emitters_[size_t(slot)])
            return Str("particle ", i, " names emitter slot ", slot, ", which holds no emitter");
        ++counted[size_t(slot)];
    }
    for (size_t e = 0; e < emitters_.size(); ++e) {
        if (counted[e] != emitterCounts_[e])
            return Str("emitter slot ", e, " counts ", emitterCounts_[e], " particles but has ", counted[e]);
        if (emitters_[e] && (emitters_[e]->solver_ != this || emitters_[e]->slot_ != int(e)))
            return Str("the emitter in slot ", e, " does not name this solver and that slot");
    }
    if (!gridCurrent_) return {};
    if (std::string problem = GridProblem(); !problem.empty()) return problem;
    return NeighbourListProblem();
}

// The grid: cellStart_[c] is where cell c's particles begin in the sorted order, and the last
// cell's end follows.
std::string FluidSolver::GridProblem() const {
    const size_t n = x_.size();
    for (const auto* v : {&px_, &py_, &pz_, &lambda_, &dx_, &dy_, &dz_})
        if (v->size() != n)
            return Str("a sub-step array holds ", v->size(), " entries for ", n, " particles");
    if (cell_.size() != n)
        return Str("the cell array holds ", cell_.size(), " entries for ", n, " particles");
    if (pos4_.size() != 4 * n)
        return Str("the packed positions hold ", pos4_.size(), " floats for ", n, " particles");
    if (gridDim_[0] < 1 || gridDim_[1] < 1 || gridDim_[2] < 1 || !(gridCell_ > 0.0f))
        return "the grid has no cells";
    const size_t cells = size_t(gridDim_[0]) * size_t(gridDim_[1]) * size_t(gridDim_[2]);
    if (cellStart_.size() != cells + 2)
        return Str("the cell table holds ", cellStart_.size(), " entries for ", cells, " cells");
    if (cellStart_[0] != 0 || cellStart_[cells] != n)
        return Str("the cells' ranges run from ", cellStart_[0], " to ", cellStart_[cells], ", not over all ",
                   n, " particles");
    for (size_t c = 0; c < cells; ++c) {
        if (cellStart_[c + 1] < cellStart_[c]) return Str("cell ", c, "'s range ends before it begins");
        for (uint32_t k = cellStart_[c]; k < cellStart_[c + 1]; ++k)
            if (cell_[k] != c)
                return Str("particle ", k, " lies in the range of cell ", c, " but is in cell ", cell_[k]);
    }
    return {};
}

std::string FluidSolver::NeighbourListProblem() const {
    const size_t n = x_.size();
    const size_t blocks = (n + BLOCK - 1) / BLOCK;
    if (blocks_.size() < blocks)
        return Str(blocks_.size(), " neighbour blocks for ", blocks, " blocks of particles");
    for (size_t b = 0; b < blocks; ++b) {
        const NeighbourBlock& nb = blocks_[b];
        const size_t begin = b * BLOCK, end = std::min(n, begin + BLOCK);
        if (nb.begin.size() != end - begin + 1 || nb.begin[0] != 0)
            return Str("neighbour block ", b, " has ", nb.begin.size(), " offsets for ", end - begin,
                       " particles");
        if (nb.index.size() < nb.begin.back() || nb.grad.size() != nb.begin.back() ||
            nb.tensile.size() != nb.begin.back())
            return Str("neighbour block ", b, "'s pair arrays do not hold its ", nb.begin.back(), " pairs");
        for (size_t i = begin; i < end; ++i) {
            const uint32_t first = nb.begin[i - begin], last = nb.begin[i - begin + 1];
            if (last < first || (last - first) % PAIR_LANES != 0 || last - first > MAX_NEIGHBOURS)
                return Str("the neighbour list of particle ", i, " holds ", int64_t(last) - int64_t(first),
                           " entries: not whole vectors within the cap");
            // Real neighbours first, then the padding: the particle itself, less than a vector of it.
            const uint32_t* list = nb.index.data() + first;
            const uint32_t count = last - first;
            uint32_t real = 0;
            while (real < count && list[real] != i)
                ++real;
            for (uint32_t k = real; k < count; ++k)
                if (list[k] != i) return Str("particle ", i, " lists itself among its neighbours");
            if (count - real >= PAIR_LANES)
                return Str("the neighbour list of particle ", i, " is padded past a vector");
            for (uint32_t k = 0; k < real; ++k) {
                if (list[k] >= n) return Str("particle ", i, " lists neighbour ", list[k], ", out of range");
                if (k > 0 && list[k] <= list[k - 1])
                    return Str("the neighbour list of particle ", i, " is not in ascending order");
            }
        }
    }
    return {};
}

// ---------------------------------------------------------------------------------------------
// Particles, emitters, colliders, subscribers.

const FluidEmitter* FluidSolver::ParticleEmitter(size_t i) const {
    int32_t slot = emitterSlot_[i];
    return slot >= 0 ? emitters_[size_t(slot)] : nullptr;
}

void FluidSolver::CopyPositions(std::vector<Vector3>& out) const {
    out.resize(x_.size());
    for (size_t i = 0; i < x_.size(); ++i)
        out[i] = {x_[i], y_[i], z_[i]};
}

void FluidSolver::GatherEmitterPositions(const FluidEmitter& emitter, std::vector<Vector3>& out) const {
    if (emitter.solver_ != this) return;
    const int32_t slot = emitter.slot_;
    for (size_t i = 0; i < x_.size(); ++i)
        if (emitterSlot_[i] == slot) out.push_back({x_[i], y_[i], z_[i]});
}

int FluidSolver::EmitterParticleCount(const FluidEmitter& emitter) const {
    if (emitter.solver_ != this || emitter.slot_ < 0) return 0;
    return emitterCounts_[size_t(emitter.slot_)];
}

bool FluidSolver::AddParticle(Vector3 position, Vector3 velocity) {
    if (!Finite(position) || !Finite(velocity)) {
        Log::Error("fluid solver: particle with a non-finite position or velocity refused");
        return false;
    }
    PushParticle(position, velocity, -1);
    return true;
}

void FluidSolver::ClearParticles() {
    for (auto* v : {&x_, &y_, &z_, &vx_, &vy_, &vz_, &density_})
        v->clear();
    emitterSlot_.clear();
    std::fill(emitterCounts_.begin(), emitterCounts_.end(), 0);
    gridCurrent_ = false;
}

void FluidSolver::AttachEmitter(FluidEmitter& emitter) {
    size_t slot = 0;
    while (slot < emitters_.size() && emitters_[slot])
        ++slot;
    if (slot == emitters_.size()) {
        emitters_.push_back(nullptr);
        emitterCounts_.push_back(0);
    }
    emitters_[slot] = &emitter;
    emitterCounts_[slot] = 0;
    emitter.solver_ = this;
    emitter.slot_ = int(slot);
}

void FluidSolver::DetachEmitter(FluidEmitter& emitter) {
    if (emitter.solver_ != this || emitter.slot_ < 0) return;
    const int32_t slot = emitter.slot_;
    if (emitterCounts_[size_t(slot)] > 0) {
        keep_.resize(x_.size());
        for (size_t i = 0; i < x_.size(); ++i)
            keep_[i] = emitterSlot_[i] == slot ? 0 : 1;
        CompactParticles(keep_);
    }
    emitters_[size_t(slot)] = nullptr;
    emitterCounts_[size_t(slot)] = 0;
    emitter.solver_ = nullptr;
    emitter.slot_ = -1;
}

int FluidSolver::AddCollider(const FluidColliderDesc& desc) {
    if (std::string bad = desc.shape.Validate(); !bad.empty()) {
        Log::Error("fluid solver: collider refused: " + bad);
        return 0;
    }
    if (!Finite(desc.pose.position) || !Finite(desc.pose.rotation) || !std::isfinite(desc.pose.scale) ||
        desc.pose.scale <= 0.0f) {
        Log::Error("fluid solver: collider refused: its pose is not finite or its scale is not above 0");
        return 0;
    }
    FluidCollider c;
    c.id_ = nextColliderId_++;
    c.desc_ = desc;
    c.desc_.pose.rotation = desc.pose.rotation.Normalized();
    if (!(c.desc_.friction >= 0.0f && c.desc_.friction <= 1.0f)) {
        Log::Warn(Str("fluid solver: collider ", c.id_, " friction ", desc.friction, " clamped to [0, 1]"));
        c.desc_.friction = std::isfinite(desc.friction) ? Mathf::Clamp01(desc.friction) : 0.0f;
    }
    if (!(c.desc_.restitution >= 0.0f && c.desc_.restitution <= 1.0f)) {
        Log::Warn(
            Str("fluid solver: collider ", c.id_, " restitution ", desc.restitution, " clamped to [0, 1]"));
        c.desc_.restitution = std::isfinite(desc.restitution) ? Mathf::Clamp01(desc.restitution) : 0.0f;
    }
    c.previousPose_ = c.desc_.pose;
    colliders_.push_back(std::move(c));
    return colliders_.back().id_;
}

int FluidSolver::AddMeshCollider(const Mesh& mesh, FluidColliderDesc desc, const MeshSdfOptions& options) {
    std::string error;
    auto grid = MeshSdfCache::Shared().Get(mesh, options, &error);
    if (!grid) {
        Log::Error("fluid solver: collider refused: " + error);
        return 0;
    }
    desc.shape = FluidColliderShape::Mesh(std::move(grid));
    return AddCollider(desc);
}

bool FluidSolver::RemoveCollider(int id) {
    auto it = std::find_if(colliders_.begin(), colliders_.end(),
                           [&](const FluidCollider& c) { return c.id_ == id; });
    if (it == colliders_.end()) return false;
    colliders_.erase(it);
    return true;
}

bool FluidSolver::SetColliderPose(int id, const FluidPose& pose) {
    auto it = std::find_if(colliders_.begin(), colliders_.end(),
                           [&](const FluidCollider& c) { return c.id_ == id; });
    if (it == colliders_.end()) return false;
    if (!Finite(pose.position) || !Finite(pose.rotation) || !std::isfinite(pose.scale) ||
        pose.scale <= 0.0f) {
        Log::Error(Str("fluid solver: pose of collider ", id, " refused (not finite, or scale not above 0)"));
        return false;
    }
    it->desc_.pose = pose;
    it->desc_.pose.rotation = pose.rotation.Normalized();
    return true;
}

const FluidCollider* FluidSolver::FindCollider(int id) const {
    auto it = std::find_if(colliders_.begin(), colliders_.end(),
                           [&](const FluidCollider& c) { return c.id_ == id; });
    return it == colliders_.end() ? nullptr : &*it;
}

int FluidSolver::SubscribeContacts(ContactHandler handler) {
    if (!handler) {
        Log::Error("fluid solver: empty contact handler refused");
        return 0;
    }
    int token = nextHandlerToken_++;
    handlers_.emplace_back(token, std::move(handler));
    return token;
}

void FluidSolver::UnsubscribeContacts(int token) {
    handlers_.erase(
        std::remove_if(handlers_.begin(), handlers_.end(), [&](const auto& e) { return e.first == token; }),
        handlers_.end());
}

}  // namespace engine
