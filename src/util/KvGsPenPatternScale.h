// The module-wide pen-pattern scale: one value for every surface of the module, written by the drawing surface
// when the host sets a scale above 0, and read by the GDI plot-style pens, which stretch their dash and gap lengths
// by it while it is positive. -1.0 (the lengths as they are) until the host sets it.
#pragma once

double kvgsPenPatternScale();
void kvgsSetPenPatternScale(double scale);
