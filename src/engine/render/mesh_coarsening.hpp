#pragma once
// A coarse copy of a detailed mesh, for drawing it where it is small on the screen: vertex
// clustering. The mesh's bounds are cut into cells (the same number along each axis); the
// vertices of a cell merge into one, at their mean position, and a triangle whose corners fall in
// fewer than three cells is dropped. Within a cell, vertices whose normals face different ways
// (the front of a slab and its rim) keep separate normals on the one position, so that hard edges
// stay hard and no crack opens between them.
//
// The copy's faults (a thin spike lost, a bevel flattened) are about a cell in size: drawn where a
// cell covers at most a pixel or so, it looks like the original at a fraction of the triangles.

#include "engine/core/mesh.hpp"

namespace engine {

/// The coarse copy of `mesh` with `cellsPerAxis` cells along each axis of its bounds (at least 1).
/// Sub-meshes stay in order, each with its own triangles; a sub-mesh may end up empty.
Mesh CoarsenByClustering(const Mesh& mesh, int cellsPerAxis);

}  // namespace engine
