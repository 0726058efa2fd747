// Extents with their empty markers, and the matrix holder's identity flag.
#include <gtest/gtest.h>

#include <cmath>

#include "util/KvExtents.h"
#include "util/KvMatrixHolder.h"

namespace {

// Grows extents from the empty state by points and by other extents, and checks which ones count
// as valid. Default extents have their minimum above their maximum on purpose, and the extend
// functions use that to replace an empty target and to ignore an empty argument. The holder test
// checks a flag that is set together with the matrix.
TEST(Extents, InvalidExtentsBecomeWhatIsAddedFirst) {
  KvGeExtents3d extents;
  EXPECT_EQ(extents.minPoint().x, 1e20);
  EXPECT_EQ(extents.maxPoint().z, -1e20);
  EXPECT_FALSE(isValidExtents(extents));

  extendExtentsByExtents(extents, KvGeExtents3d());
  EXPECT_FALSE(isValidExtents(extents)) << "adding invalid extents changes nothing";

  extendExtentsByPoint(extents, {1, 2, 3});
  ASSERT_TRUE(isValidExtents(extents));
  EXPECT_TRUE(extents.isEqualTo({{1, 2, 3}, {1, 2, 3}})) << "zero-size extents at the point";

  extendExtentsByPoint(extents, {-1, 5, 3});
  // The point gives (-1, 2, 3) to (1, 5, 3); these extents then lower y and z to 0 and raise z to
  // 10.
  extendExtentsByExtents(extents, KvGeExtents3d({0, 0, 0}, {0.5, 0.5, 10}));
  EXPECT_TRUE(extents.isEqualTo({{-1, 0, 0}, {1, 5, 10}}));
  const KvGeExtents3d before = extents;
  extendExtentsByExtents(extents, KvGeExtents3d({5, 5, 5}, {4, 6, 6}));
  EXPECT_TRUE(extents.isEqualTo(before)) << "extents inverted on one axis are invalid";

  const double nan = std::nan("");
  // Comparisons with NaN are false, so a check that only looked for a minimum above the maximum
  // would accept this one.
  EXPECT_FALSE(isValidExtents(KvGeExtents3d({0, 0, 0}, {1, nan, 1})));
  KvGeExtents3d inverted({1, 1, 1}, {0, 0, 0});
  extendExtentsByExtents(inverted, before);
  EXPECT_TRUE(inverted.isEqualTo(before)) << "invalid extents become the valid ones added";
}

TEST(MatrixHolder, RemembersWhetherTheMatrixIsTheIdentityWithinTheGlobalTolerance) {
  KvMatrixHolder holder;
  KvGeMatrix3d nearlyIdentity;
  nearlyIdentity(0, 3) = 1e-12;
  setMatrixWithIdentityFlag(holder, nearlyIdentity);
  EXPECT_TRUE(holder.isIdentity);
  EXPECT_EQ(holder.matrix(0, 3), 1e-12) << "the matrix is copied as given";

  KvGeMatrix3d moved;
  moved.setToTranslation({0, 0, 1e-6});
  setMatrixWithIdentityFlag(holder, moved);
  EXPECT_FALSE(holder.isIdentity);
}

}  // namespace
