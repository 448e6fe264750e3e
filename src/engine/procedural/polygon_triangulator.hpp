#pragma once
// Triangulates plane polygons with holes by ear clipping.
//
// Input is a set of closed loops over shared 2D points, in any orientation and any order. Which
// loop is an outline and which a hole follows from nesting alone (a loop inside an odd number of
// others is a hole), so loops that arrive wound the wrong way still fill correctly. Each hole is
// joined to its outline by a bridge to a visible vertex, then the outline is clipped ear by ear.
// Output triangles are counter-clockwise (positive area in x, y) and use the input point ids, so
// a vertex that lies on an edge between two corners is kept and the fill meets its neighbours
// without T-junctions. Work is in double precision.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace engine {

struct Point2 {
    double x = 0, y = 0;
};

class PolygonTriangulator {
  public:
    struct Report {
        uint32_t outlines = 0;         // loops filled
        uint32_t holes = 0;            // loops cut out of an outline
        uint32_t skippedLoops = 0;     // fewer than 3 points or no area
        uint32_t unbridgedHoles = 0;   // holes no outline vertex could reach (left filled)
        uint32_t unclippedPoints = 0;  // corners of degenerate remainders left without triangles
    };

    /// Loop k is loopIds[loopStarts[k] .. loopStarts[k + 1]); each id indexes `points`. Appends
    /// triangles (id triples) to `triangles`.
    Report Triangulate(const std::vector<Point2>& points, const std::vector<uint32_t>& loopIds,
                       const std::vector<uint32_t>& loopStarts, std::vector<uint32_t>& triangles);

  private:
    struct Loop {
        uint32_t begin = 0, end = 0;
        double area = 0;
        int depth = 0;
        int parent = -1;
        bool usable = false;
    };

    void MeasureLoops(const std::vector<uint32_t>& loopIds, const std::vector<uint32_t>& loopStarts,
                      Report& report);
    void NestLoops(const std::vector<uint32_t>& loopIds);
    bool LoopInsideLoop(const std::vector<uint32_t>& loopIds, const Loop& inner, const Loop& outer) const;
    int PointInLoop(const Point2& p, const std::vector<uint32_t>& loopIds, const Loop& loop) const;
    void CopyLoop(const std::vector<uint32_t>& loopIds, const Loop& loop, bool counterClockwise,
                  std::vector<uint32_t>& out) const;
    bool BridgeHole(std::vector<uint32_t>& outline, const std::vector<uint32_t>& hole);
    bool LocallyInside(const std::vector<uint32_t>& polygon, size_t k, const Point2& m) const;
    void ClipEars(const std::vector<uint32_t>& polygon, std::vector<uint32_t>& triangles, Report& report);
    bool IsEar(uint32_t k);
    bool Convex(uint32_t k) const;

    const std::vector<Point2>* points_ = nullptr;
    double areaEpsilon_ = 0;
    double distanceEpsilon_ = 0;
    std::vector<Loop> loops_;
    std::vector<uint32_t> outline_, hole_;
    std::vector<std::pair<double, uint32_t>> holeOrder_;
    // Ear clipping state over the merged polygon: a ring of positions with convexity flags, and a
    // list of the non-convex ones, the only corners that can lie inside a candidate ear.
    const std::vector<uint32_t>* ring_ = nullptr;
    std::vector<uint32_t> prev_, next_, nonConvex_;
    std::vector<uint8_t> convex_, listed_;
};

}  // namespace engine
