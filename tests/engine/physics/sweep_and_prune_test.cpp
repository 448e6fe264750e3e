/*
 * Compares the pairs SweepAndPrune finds among axis-aligned boxes with those found by testing each
 * pair directly. BruteForce writes the expected list in ascending (i, j) order and Sort brings the
 * found list into that order without touching the pairs themselves. The comparison therefore fails
 * on a missing, extra or repeated pair, and on one whose larger index comes first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "engine/physics/shapes.hpp"
#include "engine/physics/sweep_and_prune.hpp"

using namespace engine;

namespace {
std::vector<IndexPair> BruteForce(const std::vector<Bounds>& boxes) {
    std::vector<IndexPair> out;
    for (uint32_t i = 0; i < boxes.size(); ++i)
        for (uint32_t j = i + 1; j < boxes.size(); ++j)
            if (BoundsOverlap(boxes[i], boxes[j])) out.push_back({i, j});
    return out;
}

void Sort(std::vector<IndexPair>& pairs) {
    std::sort(pairs.begin(), pairs.end(), [](IndexPair a, IndexPair b) {
        return a.first < b.first || (a.first == b.first && a.second < b.second);
    });
}
}  // namespace

TEST(PhysicsSweepAndPrune, FindsExactlyTheOverlappingPairs) {
    // Small pieces in a narrow, deep region plus a few large bodies, like toppings in a mould.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> x(-0.4f, 0.4f), y(0.0f, 3.0f), z(-0.2f, 0.2f), size(0.02f, 0.1f);
    // One generator with a fixed seed serves all the rounds, so each round gets new boxes and a
    // failing run can be repeated.
    for (int round = 0; round < 5; ++round) {
        std::vector<Bounds> boxes;
        for (int i = 0; i < 300; ++i) {
            Vector3 c{x(rng), y(rng), z(rng)};
            Vector3 h{size(rng), size(rng), size(rng)};
            boxes.push_back({c - h, c + h});
        }
        boxes.push_back({{-1, -0.1f, -1}, {1, 0.5f, 1}});       // the mould bottom
        boxes.push_back({{-0.2f, 0, -0.1f}, {0.2f, 3, 0.1f}});  // a tall body
        boxes.push_back({{5, 5, 5}, {6, 6, 6}});                // far away
        // It has no volume, but lies inside the mould bottom and on the lower face of the tall
        // body.
        boxes.push_back({{0, 0, 0}, {0, 0, 0}});                // a point
        SweepAndPrune sap;
        std::vector<IndexPair> found;
        sap.FindPairs(boxes, found);
        auto expected = BruteForce(boxes);
        Sort(found);
        ASSERT_EQ(found, expected) << "round " << round;
    }
}

TEST(PhysicsSweepAndPrune, TouchingBoxesPairAndFewBoxesGiveNothing) {
    SweepAndPrune sap;
    std::vector<IndexPair> found;
    // The boxes share only the face x = 1, which has to count as overlapping.
    std::vector<Bounds> touching = {{{0, 0, 0}, {1, 1, 1}}, {{1, 0, 0}, {2, 1, 1}}};
    sap.FindPairs(touching, found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], (IndexPair{0, 1}));
    std::vector<Bounds> one = {{{0, 0, 0}, {1, 1, 1}}};
    // found still holds the pair from the call before, so FindPairs must clear its output even
    // when there is nothing to compare.
    sap.FindPairs(one, found);
    EXPECT_TRUE(found.empty());
}
