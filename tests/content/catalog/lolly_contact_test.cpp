// The volume a topping piece must touch to count as lying on the lolly follows the lolly's shape:
// it stays within the outline (a piece beside the tip or in the notch between two lobes is off
// the lolly) and covers nearly all of it (a piece on the lolly near its edge still counts).

#include <gtest/gtest.h>

#include <cmath>

#include "content/lolly_prefabs.hpp"
#include "content/meshes/lolly_shapes.hpp"
#include "engine/procedural/polygon2d.hpp"

namespace {

using content::ContactBox;
using content::LollyShapeId;

TEST(LollyContactVolume, StaysWithinTheOutlineAndCoversNearlyAllOfIt) {
    for (LollyShapeId shape : content::AllLollyShapes()) {
        const std::string name = content::LollyShapeName(shape);
        const content::Outline& outline = content::LollyOutline(shape);
        const std::vector<ContactBox> boxes = content::LollyContactBoxes(shape);
        ASSERT_FALSE(boxes.empty()) << name;
        float covered = 0;
        for (const ContactBox& box : boxes) {
            covered += box.size.x * box.size.y;
            // A grid of points a hair inside the box's face.
            const float hair = 1e-3f;
            for (int i = 0; i <= 6; ++i)
                for (int j = 0; j <= 6; ++j) {
                    engine::Vector2 p{box.center.x + (float(i) / 6 - 0.5f) * (box.size.x - 2 * hair),
                                      box.center.y + (float(j) / 6 - 0.5f) * (box.size.y - 2 * hair)};
                    ASSERT_TRUE(engine::Contains(outline, p))
                        << name << ": (" << p.x << ", " << p.y << ") is off the lolly";
                }
        }
        EXPECT_GT(covered, 0.92f * std::fabs(engine::SignedArea(outline))) << name;
        EXPECT_LE(covered, std::fabs(engine::SignedArea(outline))) << name;
    }
}

}  // namespace
