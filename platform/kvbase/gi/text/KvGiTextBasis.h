// The basis a text is laid out in: along, one text unit down the baseline (the text size times the width factor),
// and up, one text unit up the glyphs (the text size, leaning forward by the obliquing angle in radians); backward
// text reverses along, upside-down text reverses up. The baseline follows direction projected into the plane of
// normal (a zero normal is the Z axis); both vectors are in the coordinates of normal and direction.
#pragma once

#include "kvbase/ge/KvGeVector3d.h"

void kvgiCalculateTextBasis(const KvGeVector3d& normal, const KvGeVector3d& direction, double textSize,
                            double widthFactor, double obliquingAngle, bool backward, bool upsideDown,
                            KvGeVector3d& along, KvGeVector3d& up);
