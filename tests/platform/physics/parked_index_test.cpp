// The parked index answers which resting bodies lie near a mover. Its order is part of what the game
// sees (bodies come back into Bullet's world in it), so it must be by min z and then by insertion,
// whatever slices the boxes fall into and whatever came and went before.
#include "platform/physics/parked_index.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace sinkhole::physics {
namespace {

BodyState* Tag(int i) {
    return reinterpret_cast<BodyState*>(static_cast<uintptr_t>(i) * 64);
}

Box BoxAt(float x, float z, float depth = 1) {
    return {btVector3(x - 0.5f, 0, z), btVector3(x + 0.5f, 1, z + depth)};
}

// What the index finds; whether it finds anything is asked too and must agree.
std::vector<BodyState*> Found(const ParkedIndex& index, const Box& query) {
    std::vector<BodyState*> out;
    index.Overlapping(query, out);
    EXPECT_EQ(index.AnyOverlapping(query), !out.empty());
    return out;
}

TEST(ParkedIndex, FindsByMinZThenInsertionAcrossSlices) {
    ParkedIndex index;
    // Inserted out of order, two with the same min z, one on either side of a slice border, one
    // below zero, one deep box that starts far before the query.
    index.Insert(BoxAt(0, 31.5f), Tag(1));
    index.Insert(BoxAt(0, 15.9f), Tag(2));
    index.Insert(BoxAt(0, 31.5f), Tag(3));
    index.Insert(BoxAt(0, -0.5f), Tag(4));
    index.Insert(BoxAt(0, -40, 60), Tag(5));
    index.Insert(BoxAt(5, 16.1f), Tag(6)); // beside the query in x: not found
    index.Insert(BoxAt(0, 80), Tag(7));    // beyond it in z
    EXPECT_EQ(Found(index, {btVector3(-1, 0, -1), btVector3(1, 1, 33)}),
              (std::vector<BodyState*>{Tag(5), Tag(4), Tag(2), Tag(1), Tag(3)}));
    EXPECT_EQ(index.size(), 7u);
}

TEST(ParkedIndex, ErasesTheOneOfEqualKeysItWasGiven) {
    ParkedIndex index;
    const ParkedIndex::Key first = index.Insert(BoxAt(0, 2), Tag(1));
    index.Insert(BoxAt(0, 2), Tag(2));
    const ParkedIndex::Key third = index.Insert(BoxAt(0, 2), Tag(3));
    index.Erase(first);
    index.Erase(third);
    index.Insert(BoxAt(0, 2), Tag(4)); // after the one left, as the newest
    EXPECT_EQ(Found(index, BoxAt(0, 2)), (std::vector<BodyState*>{Tag(2), Tag(4)}));
    EXPECT_EQ(index.size(), 2u);
}

TEST(ParkedIndex, QueriesLongerThanItsSlicesAndBodiesFlungFar) {
    ParkedIndex index;
    index.Insert(BoxAt(0, 1e7f), Tag(1));
    index.Insert(BoxAt(0, -3e9f), Tag(2)); // beyond the farthest slice: shares it
    index.Insert(BoxAt(0, 10), Tag(3));
    EXPECT_EQ(Found(index, {btVector3(-1, 0, -1e10f), btVector3(1, 1, 1e10f)}),
              (std::vector<BodyState*>{Tag(2), Tag(3), Tag(1)}));
    EXPECT_EQ(index.size(), 3u);
}

} // namespace
} // namespace sinkhole::physics
