/*
 * Keeps the uniform and attribute filters in step with a flag bit each: a reset refills the mask
 * with ones, which lets every id through, and clears only that filter's bit.
 */
#include "renderer/gl/KvTrRndNoGLShadersRuntime.h"

void KvTrRndNoGLShadersRuntime::setUniformFilter(const uint64_t filter[2]) {
  m_uniformFilter[0] = filter[0];
  m_uniformFilter[1] = filter[1];
  m_flags |= kUniformFilterSet;
}

void KvTrRndNoGLShadersRuntime::resetUniformFilter() {
  m_uniformFilter[0] = ~uint64_t(0);
  m_uniformFilter[1] = ~uint64_t(0);
  m_flags &= uint16_t(~kUniformFilterSet);
}

void KvTrRndNoGLShadersRuntime::setAttributeFilter(uint64_t filter) {
  m_attributeFilter = filter;
  m_flags |= kAttributeFilterSet;
}

void KvTrRndNoGLShadersRuntime::resetAttributeFilter() {
  m_attributeFilter = ~uint64_t(0);
  m_flags &= uint16_t(~kAttributeFilterSet);
}
