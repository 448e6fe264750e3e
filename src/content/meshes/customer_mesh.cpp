/*
 * Builds a customer's body and arm meshes and the points where other objects attach. One builder
 * gathers the body and head in sub-mesh 0, then the face patch in sub-mesh 1. The arm stays a
 * separate mesh, modelled about its shoulder.
 */
#include "content/meshes/customer_mesh.hpp"

#include <cmath>

#include "engine/procedural/lathe.hpp"
#include "engine/procedural/mesh_builder.hpp"

namespace content {

using engine::Capsule;
using engine::MeshBuilder;
using engine::Sphere;
using engine::Vector2;
using engine::Vector3;

namespace {

constexpr float BODY_RADIUS = 0.09f;
constexpr float BODY_TOP = 0.21f;
constexpr float HEAD_RADIUS = 0.085f;
constexpr float HEAD_Y = 0.27f;
constexpr float ARM_RADIUS = 0.022f;
constexpr float ARM_LENGTH = 0.14f;

// The face: a grid on a sphere just outside the head, across the front (-z).
void AddFace(MeshBuilder& builder, Vector3 centre, float radius) {
    const float deg = engine::Mathf::Deg2Rad;
    const float yawFrom = -50 * deg, yawTo = 50 * deg, pitchFrom = -45 * deg, pitchTo = 35 * deg;
    const int columns = 10, rows = 8;
    // The builder already holds the body and head, so the patch's indices must start from its
    // current count.
    uint32_t first = builder.VertexCount();
    for (int j = 0; j <= rows; ++j)
        for (int i = 0; i <= columns; ++i) {
            float u = float(i) / float(columns), v = float(j) / float(rows);
            float yaw = yawFrom + (yawTo - yawFrom) * u, pitch = pitchFrom + (pitchTo - pitchFrom) * v;
            Vector3 d(std::sin(yaw) * std::cos(pitch), std::sin(pitch), -std::cos(yaw) * std::cos(pitch));
            // d has length 1, so it is both the offset direction and the outward normal; yaw 0 and
            // pitch 0 give (0, 0, -1).
            builder.AddVertex(centre + d * radius, d, {0.5f * u, 0.5f * v});
        }
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i) {
            uint32_t a = first + uint32_t(j * (columns + 1) + i), b = a + 1, c = a + uint32_t(columns + 1),
                     d = c + 1;
            // Along the yaw is +x and along the pitch +y at the front, whose outside is -z:
            // Cross(up, right) faces -z.
            builder.AddTriangle(a, c, b, 1);
            builder.AddTriangle(b, c, d, 1);
        }
}

}  // namespace

CustomerMeshes MakeCustomer() {
    CustomerMeshes out;
    out.headCentre = {0, HEAD_Y, 0};
    out.headRadius = HEAD_RADIUS;
    out.shoulderNegX = {-(BODY_RADIUS + 0.01f), 0.165f, 0};
    out.shoulderPosX = {BODY_RADIUS + 0.01f, 0.165f, 0};
    out.wishPoint = {0, HEAD_Y + HEAD_RADIUS + 0.07f, 0};

    MeshBuilder builder("GuestBody", 2);
    builder.Append(Capsule(BODY_RADIUS, 0, BODY_TOP, 28, 6, "body"), 0);
    engine::Mesh head = Sphere(HEAD_RADIUS, 28, 14, "head");
    // Only moves the head; its lowest point, 0.27 - 0.085 = 0.185, lies below BODY_TOP, so no gap
    // shows.
    TransformMesh(head, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, out.headCentre);
    builder.Append(head, 0);
    AddFace(builder, out.headCentre, HEAD_RADIUS * 1.004f);
    out.body = builder.Build();

    // The ends are -0.118 and 0.022, which puts the origin at the centre of the upper round end.
    out.arm = Capsule(ARM_RADIUS, -ARM_LENGTH + ARM_RADIUS, ARM_RADIUS, 12, 4, "GuestArm");
    return out;
}

}  // namespace content
