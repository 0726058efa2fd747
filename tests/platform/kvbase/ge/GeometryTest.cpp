// Geometry values: tolerance compares, the matrix inverse against an independent cofactor inverse, the standard
// transforms, extents with their empty markers, and planes.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "kvbase/ge/KvGeExtents2d.h"
#include "kvbase/ge/KvGeExtents3d.h"
#include "kvbase/ge/KvGeLine3d.h"
#include "kvbase/ge/KvGeMatrix2d.h"
#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/ge/KvGePlane.h"
#include "kvbase/rx/basics/KvError.h"

namespace {

// Checks the geometry value types against small results that can be worked out by hand, with kPi
// feeding the rotations. Matrix inversion is tested differently: random matrices go through both
// the library and cofactorInverse, and the two answers must agree. Computed results are mostly
// compared within a tolerance, while exact comparison is kept for values that must be stored or
// left unchanged, such as empty markers. Each test builds its own values, so the tests do not
// depend on their order.
constexpr double kPi = std::numbers::pi;

TEST(Geometry, ToleranceCompares) {
  const KvGePoint3d p(1, 2, 3);
  EXPECT_TRUE(p.isEqualTo({1, 2, 3 + 5e-11})) << "within the global 1e-10";
  EXPECT_FALSE(p.isEqualTo({1, 2, 3 + 5e-10}));
  EXPECT_TRUE(p.isEqualTo({1, 2, 3.001}, KvGeTol(0.01)));
  // Parallel ignores both length and sign, while codirectional also needs the same sense.
  EXPECT_TRUE(KvGeVector3d(0, 0, 2).isParallelTo({0, 0, -5}));
  EXPECT_TRUE(KvGeVector3d(0, 0, 2).isCodirectionalTo({0, 0, 5}));
  EXPECT_FALSE(KvGeVector3d(0, 0, 2).isCodirectionalTo({0, 0, -5}));
  EXPECT_FALSE(KvGeVector3d(0, 0, 0).isParallelTo({0, 0, 1})) << "a zero vector has no direction";
  // The dot product is about 1e-10, or 5e-11 once divided by the product of the lengths, which is
  // about 2. With 1.001 the same ratio is 5e-4.
  EXPECT_TRUE(KvGeVector3d(1, 1, 0).isPerpendicularTo({-1, 1 + 1e-10, 0}));
  EXPECT_FALSE(KvGeVector3d(1, 1, 0).isPerpendicularTo({-1, 1.001, 0}));
  EXPECT_NEAR(KvGeVector3d(1, 0, 0).angleTo({0, 1, 0}), kPi / 2, 1e-15);
  // An arc cosine could not pass this: the cosine differs from -1 by only 5e-19, which a double
  // rounds away, so the angle would come out as pi.
  EXPECT_NEAR(KvGeVector2d(1, 0).angleTo({-1, 1e-9}), kPi - 1e-9, 1e-15) << "accurate near pi";
  EXPECT_EQ(KvGeVector3d(0, 0, 0).normal(), KvGeVector3d(0, 0, 0)) << "a zero vector stays as it is";
}

// The inverse by the adjugate: each entry a 3 x 3 cofactor over the determinant, independent of the elimination.
KvGeMatrix3d cofactorInverse(const KvGeMatrix3d& m) {
  // Determinant of the 3 x 3 block left after dropping one row and one column.
  auto minor = [&](int row, int col) {
    double s[3][3];
    for (int i = 0, si = 0; i < 4; ++i) {
      if (i == row)
        continue;
      for (int j = 0, sj = 0; j < 4; ++j)
        if (j != col)
          s[si][sj++] = m(i, j);
      // Advances for kept rows only, so si stays within 0 to 2 while i runs over four rows.
      ++si;
    }
    return s[0][0] * (s[1][1] * s[2][2] - s[1][2] * s[2][1]) - s[0][1] * (s[1][0] * s[2][2] - s[1][2] * s[2][0]) +
           s[0][2] * (s[1][0] * s[2][1] - s[1][1] * s[2][0]);
  };
  // Expansion along row 0 with signs + - + -. The division below needs a nonzero determinant,
  // which the caller ensures by skipping near-singular matrices.
  double det = 0;
  for (int j = 0; j < 4; ++j)
    det += ((j % 2) ? -1 : 1) * m(0, j) * minor(0, j);
  KvGeMatrix3d inv;
  // The indices of minor are swapped because the adjugate is the transposed cofactor matrix:
  // inv(0, 1) is -minor(1, 0) / det.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      inv(i, j) = (((i + j) % 2) ? -1 : 1) * minor(j, i) / det;
  return inv;
}

TEST(Geometry, MatrixInverseMatchesCofactorInverse) {
  // A fixed seed repeats the same matrices on each run with a given standard library; the
  // distribution's exact output may differ between libraries.
  const unsigned seed = 20261228;
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> value(-10.0, 10.0);
  for (int n = 0; n < 500; ++n) {
    KvGeMatrix3d m;
    // The bottom row is random too, so an inverse that assumed an affine matrix would fail.
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j)
        m(i, j) = value(random);
    // Near-singular matrices magnify rounding errors beyond the fixed tolerances below.
    if (std::fabs(m.det()) < 1e-3)
      continue;
    const KvGeMatrix3d expected = cofactorInverse(m);
    const KvGeMatrix3d actual = m.inverse();
    ASSERT_TRUE(actual.isEqualTo(expected, KvGeTol(1e-8, 1e-8))) << "seed " << seed << ", matrix " << n;
    // This second check does not depend on cofactorInverse being right.
    ASSERT_TRUE((m * actual).isIdentity(KvGeTol(1e-9, 1e-9))) << "seed " << seed << ", matrix " << n;
  }
}

TEST(Geometry, SingularMatricesHaveNoInverse) {
  KvGeMatrix3d flat;
  flat.setToScaling(KvGeScale3d(1, 1, 0));
  KvGeMatrix3d untouched;
  untouched(0, 3) = 42;
  // The two forms report failure differently: with an output argument the call returns false,
  // without one it throws.
  EXPECT_FALSE(flat.inverse(untouched));
  EXPECT_EQ(untouched(0, 3), 42) << "the result is left as it was";
  EXPECT_THROW(flat.inverse(), KvError);
  EXPECT_TRUE(flat.isSingular());
  KvGeMatrix2d flat2d;
  flat2d.setToScaling(0.0);
  EXPECT_THROW(flat2d.inverse(), KvError);
}

TEST(Geometry, StandardTransforms) {
  KvGeMatrix3d rotation;
  rotation.setToRotation(kPi / 2, KvGeVector3d::kZAxis, {1, 1, 0});
  EXPECT_TRUE((rotation * KvGePoint3d(2, 1, 5)).isEqualTo({1, 2, 5})) << "a quarter turn about (1, 1)";
  // Turning about (1, 1) puts a translation into the matrix, which must not count against it.
  EXPECT_TRUE(rotation.isUniScaledOrtho());

  KvGeMatrix3d move;
  move.setToTranslation({1, 2, 3});
  KvGeMatrix3d scale;
  scale.setToScaling(2.0);
  // Scaling first takes (1, 1, 1) to (2, 2, 2), then the move gives (3, 4, 5); the other order
  // would give (4, 6, 8).
  EXPECT_TRUE(((move * scale) * KvGePoint3d(1, 1, 1)).isEqualTo({3, 4, 5})) << "the right factor applies first";
  EXPECT_TRUE((move * KvGeVector3d(1, 0, 0)).isEqualTo({1, 0, 0})) << "vectors ignore the translation";
  EXPECT_TRUE(scale.isUniScaledOrtho());
  EXPECT_FALSE(KvGeScale3d(1, 2, 1).matrix().isUniScaledOrtho());
  EXPECT_TRUE(KvGeScale3d(1, 2, 1).matrix().isScaledOrtho());

  KvGeMatrix3d mirror;
  // The mirror is the plane z = 1, so a point 2 above it at z = 3 lands 2 below it at z = -1.
  mirror.setToMirroring(KvGePlane({0, 0, 1}, {0, 0, 1}));
  EXPECT_TRUE((mirror * KvGePoint3d(4, 5, 3)).isEqualTo({4, 5, -1}));

  KvGeMatrix3d align;
  // The point keeps its coordinates but is read in the target axes: (10, 0, 0) + 1 * (0, 1, 0) + 2
  // * (-1, 0, 0) + 3 * (0, 0, 1) = (8, 1, 3).
  align.setToAlignCoordSys(KvGePoint3d::kOrigin, KvGeVector3d::kXAxis, KvGeVector3d::kYAxis, KvGeVector3d::kZAxis,
                           {10, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1});
  EXPECT_TRUE((align * KvGePoint3d(1, 2, 3)).isEqualTo({8, 1, 3}));

  KvGeMatrix2d turn;
  turn.setToRotation(kPi, {1, 0});
  EXPECT_TRUE(KvGePoint2d(2, 0).transformBy(turn).isEqualTo({0, 0}));
  EXPECT_TRUE((turn * turn.inverse()).isEqualTo(KvGeMatrix2d::kIdentity));
}

TEST(Geometry, PlaneSystemFollowsTheArbitraryAxisRule) {
  // The list covers both branches of the rule, with {0.01, 0.01, 1} near the z axis without lying
  // on it, and {1, 2, 3} showing that normals need not have unit length.
  const KvGeVector3d normals[] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {0.01, 0.01, 1}, {1, 2, 3}, {0, -1, 0}};
  for (const KvGeVector3d& n : normals) {
    const KvGeMatrix3d toWorld = KvGeMatrix3d::planeToWorld(n);
    KvGePoint3d origin;
    KvGeVector3d x, y, z;
    toWorld.getCoordSystem(origin, x, y, z);
    EXPECT_TRUE(z.isEqualTo(n.normal())) << "the plane's z axis is its normal";
    EXPECT_TRUE(x.isPerpendicularTo(n) && y.isPerpendicularTo(n) && x.isPerpendicularTo(y));
    EXPECT_TRUE(x.crossProduct(y).isEqualTo(z)) << "right-handed";
    EXPECT_TRUE((KvGeMatrix3d::worldToPlane(n) * toWorld).isIdentity());
  }
  // Normals near the world z axis take their x axis from world y x N, the rest from world z x N.
  EXPECT_TRUE(KvGeContext::gOrthoVector({0, 0, 1}).isEqualTo({1, 0, 0}));
  EXPECT_TRUE(KvGeContext::gOrthoVector({0, 0, -1}).isEqualTo({-1, 0, 0}));
  EXPECT_TRUE(KvGeContext::gOrthoVector({1, 0, 0}).isEqualTo({0, 1, 0}));
}

TEST(Geometry, ExtentsWithEmptyMarkers) {
  KvGeExtents3d box;
  // Minimum above maximum marks the box as empty, and lets the first added point replace both
  // corners by plain minimum and maximum.
  EXPECT_EQ(box.minPoint(), KvGePoint3d(1e20, 1e20, 1e20));
  EXPECT_EQ(box.maxPoint(), KvGePoint3d(-1e20, -1e20, -1e20));
  EXPECT_FALSE(box.isValidExtents());

  box.addExt(KvGeExtents3d());
  EXPECT_FALSE(box.isValidExtents()) << "adding empty extents changes nothing";
  box.addPoint({1, 2, 3});
  EXPECT_TRUE(box.isValidExtents());
  EXPECT_EQ(box.minPoint(), box.maxPoint()) << "the first point gives a zero-size box at it";
  box.addPoint({-1, 5, 3});
  EXPECT_EQ(box.minPoint(), KvGePoint3d(-1, 2, 3));
  EXPECT_EQ(box.maxPoint(), KvGePoint3d(1, 5, 3));
  const KvGeExtents3d before = box;
  // Taken as plain points, these corners would have stretched the maximum to (4, 5, 4).
  box.addExt(KvGeExtents3d({5, 5, 5}, {4, 4, 4}));
  EXPECT_TRUE(box.isEqualTo(before)) << "inverted extents are invalid and add nothing";
  EXPECT_FALSE(KvGeExtents3d({0, 0, NAN}, {1, 1, 1}).isValidExtents());

  KvGeExtents3d common;
  EXPECT_TRUE(KvGeExtents3d({0, 0, 0}, {10, 10, 10}).intersectWith(KvGeExtents3d({10, 0, 0}, {20, 5, 5}), common));
  EXPECT_EQ(common.minPoint(), KvGePoint3d(10, 0, 0)) << "touching boxes meet";
  // Unlike a failed matrix inverse, a failed intersection does change its output: the earlier
  // valid result is replaced by empty extents.
  EXPECT_FALSE(KvGeExtents3d({0, 0, 0}, {10, 10, 10}).intersectWith(KvGeExtents3d({11, 0, 0}, {20, 5, 5}), common));
  EXPECT_FALSE(common.isValidExtents());

  KvGeMatrix3d turn;
  turn.setToRotation(kPi / 4, KvGeVector3d::kZAxis);
  KvGeExtents3d unit({0, 0, 0}, {1, 1, 1});
  // The box must enclose all turned corners: (0, 1) gives the smallest x, -sqrt(0.5), and (1, 1)
  // the largest y, sqrt(2). Turning just the minimum and maximum points would miss the first.
  unit.transformBy(turn);
  EXPECT_NEAR(unit.minPoint().x, -std::sqrt(0.5), 1e-12);
  EXPECT_NEAR(unit.maxPoint().y, std::sqrt(2.0), 1e-12);
  KvGeExtents3d empty;
  // Turning the 1e20 markers like real corners would produce a huge box that looks valid.
  EXPECT_FALSE(empty.transformBy(turn).isValidExtents());

  KvGeExtents2d rect;
  rect.addPoint({3, 4});
  EXPECT_EQ(rect.minPoint(), KvGePoint2d(3, 4));
  EXPECT_TRUE(rect.contains({3, 4}));
  EXPECT_TRUE(KvGeExtents2d().isDisjoint(rect));
}

TEST(Geometry, PlaneThroughPointsAndLineIntersection) {
  // The order of the points sets the normal's side: (1, 0, 0) x (0, 1, 0) is +z, and swapping the
  // last two points would flip it.
  const KvGePlane plane({0, 0, 2}, {1, 0, 2}, {0, 1, 2});
  ASSERT_TRUE(plane.isValid());
  EXPECT_TRUE(plane.normal().isEqualTo({0, 0, 1}));
  KvGePoint3d hit;
  // The line's second argument is a direction of any length; here z = 2 is reached at 0.4 of it.
  ASSERT_TRUE(plane.intersectWith(KvGeLine3d({3, 4, 0}, {0, 0, 5}), hit));
  EXPECT_TRUE(hit.isEqualTo({3, 4, 2}));
  EXPECT_FALSE(plane.intersectWith(KvGeLine3d({0, 0, 0}, {1, 1, 0}), hit)) << "a parallel line misses";
  // The sign tells the side: z = -1 lies 3 below the plane z = 2, against its normal.
  EXPECT_NEAR(plane.signedDistanceTo({9, 9, -1}), -3.0, 1e-15);

  // Points on one line span no plane, so there is no normal and intersection reports false.
  const KvGePlane degenerate({0, 0, 0}, {1, 1, 1}, {2, 2, 2});
  EXPECT_FALSE(degenerate.isValid());
  EXPECT_FALSE(degenerate.intersectWith(KvGeLine3d({0, 0, 0}, {0, 0, 1}), hit));

  const KvGeMatrix3d onPlane = KvGeMatrix3d::planeToWorld(plane);
  EXPECT_TRUE(plane.isOn(onPlane * KvGePoint3d(5, -3, 0))) << "elevation 0 lies in the plane";
}

}  // namespace
