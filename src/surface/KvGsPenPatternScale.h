// The scale that the GDI output applies to custom line patterns, shared by
// every window of the module. Not positive: patterns keep their own lengths.
#pragma once

double kvgsPenPatternScale();
void kvgsSetPenPatternScale(double scale);
