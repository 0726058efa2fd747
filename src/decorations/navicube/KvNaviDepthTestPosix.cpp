#include "decorations/navicube/KvNaviDepthTest.h"

// The native build draws through no OpenGL context.
KvNaviDepthTestOff::KvNaviDepthTestOff(bool) {}
KvNaviDepthTestOff::~KvNaviDepthTestOff() = default;
