// Whether the system's msimg32 offers GradientFill. The answer comes from one process-wide probe made on first use;
// the drawing itself calls AlphaBlend and GradientFill through the import table.
#pragma once

bool isGradientFillAvailable();
