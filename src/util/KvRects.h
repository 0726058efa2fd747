// Device rectangles in pixels (integer) and in fractional pixels (double): intersection and the overlap test with a
// margin. Rounding to pixels (roundDCRect) lives beside the type.
#pragma once

#include "kvbase/gs/KvGsDCRect.h"

// rect becomes the common part of both; when that is empty on either axis, the null rectangle. Rectangles that only
// touch (a minimum equal to the other's maximum) keep the shared edge.
void intersectDCRect(KvGsDCRect& rect, const KvGsDCRect& other);

// True when b lies more than `margin` away from a on some side. Every test is strict: a rectangle exactly `margin`
// away, or touching a, is not disjoint.
bool areRectsDisjoint(const KvGsDCRectDouble& a, const KvGsDCRectDouble& b, const double& margin);
