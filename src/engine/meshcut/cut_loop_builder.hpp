#pragma once
// Joins the cut edges that lie in the cutting plane into closed loops.
//
// Points closer than a tolerance are welded first, so that seams of the mesh (vertices doubled for
// their texture coordinates) and small modelling gaps still chain into one loop. Each edge is
// directed as the piece's triangles run; an edge and its reverse cancel (they sit between two
// triangles of the same piece, inside its surface), and what is left is the open border of the
// piece in the plane, which walks into loops.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/meshcut/flat_index_map.hpp"
#include "engine/procedural/polygon_triangulator.hpp"

namespace engine {

struct PlaneEdge {
    uint32_t from, to;  // ids of points in the plane
};

class CutLoopBuilder {
  public:
    struct Loops {
        std::vector<uint32_t> ids;     // welded point ids, loop after loop
        std::vector<uint32_t> starts;  // loop k is ids[starts[k] .. starts[k + 1])
        uint32_t openChains = 0;       // chains that ended without closing (the mesh has holes)
        size_t Count() const { return starts.empty() ? 0 : starts.size() - 1; }
    };

    /// Welds `points` that lie within `tolerance` of each other; returns the number of welded
    /// points. Must run before Build.
    uint32_t Weld(const std::vector<Point2>& points, double tolerance);
    /// The welded id of point i.
    uint32_t WeldedId(uint32_t i) const { return weldOf_[i]; }
    /// The first point that went into welded id w.
    uint32_t Representative(uint32_t w) const { return representative_[w]; }

    /// Chains the directed edges (point ids as given to Weld) into loops of welded ids.
    void Build(const std::vector<PlaneEdge>& edges, Loops& out);

  private:
    struct KeyedEdge {
        uint32_t low, high;
        int direction;  // +1 for low -> high
    };

    const std::vector<Point2>* points_ = nullptr;
    double tolerance_ = 0;
    std::vector<uint32_t> weldOf_, representative_, cellNext_;
    FlatIndexMap cells_;
    std::vector<KeyedEdge> keyed_;
    std::vector<PlaneEdge> border_;
    std::vector<uint32_t> firstOut_, inCount_, walkOrder_;
    std::vector<uint8_t> used_;
};

}  // namespace engine
