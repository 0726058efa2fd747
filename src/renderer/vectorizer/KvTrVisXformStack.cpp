/*
 * Keeps transforms as a linked stack whose nodes hold finished products, so reading the current
 * one multiplies nothing and a pop just uncovers the node below. A base matrix, when set, enters
 * one product and stays out of a second. A free function rates translations by how badly they suit
 * floats.
 */
#include "renderer/vectorizer/KvTrVisXformStack.h"

#include <algorithm>
#include <cmath>

namespace {

// Translations beyond these lose the precision of floats on the GPU.
constexpr double kHugeTranslation = 2e17;
constexpr double kTinyTranslation = 5e-18;
constexpr double kDegenerateAxis = 1e-100;

double axisLength(const KvGeMatrix3d& m, int column) {
  return std::sqrt(m(0, column) * m(0, column) + m(1, column) * m(1, column) + m(2, column) * m(2, column));
}

}  // namespace

// Compares exactly, without tolerance: an off-diagonal entry of 1e-16 already gives false.
bool KvTrVisXformStack::isIdentity(const KvGeMatrix3d& matrix) {
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column)
      if (matrix(row, column) != (row == column ? 1.0 : 0.0))
        return false;
  return true;
}

bool KvTrVisXformStack::push(const KvGeMatrix3d& m) {
  auto node = std::make_unique<Node>();
  const Node* previous = m_top.get();
  if (previous && !previous->localIsIdentity)
    node->local = previous->local * m;
  else if (!m_baseSet || m_baseIsIdentity)
    node->local = m;
  else
    node->local = m_base * m;
  node->localIsIdentity = m_classifier(node->local);
  // With a non-identity base, accumulated multiplies the pushed matrices without it; with an
  // identity base it simply copies local.
  if (m_baseSet) {
    if (m_baseIsIdentity) {
      node->accumulated = node->local;
      node->accumulatedIsIdentity = node->localIsIdentity;
    } else if (previous && !previous->accumulatedIsIdentity) {
      node->accumulated = previous->accumulated * m;
      node->accumulatedIsIdentity = m_classifier(node->accumulated);
    } else {
      node->accumulated = m;
      node->accumulatedIsIdentity = m_classifier(m);
    }
  }
  // The old top must move into below first; overwriting m_top before that would destroy the chain.
  node->below = std::move(m_top);
  m_top = std::move(node);
  m_modified = true;
  return m_baseSet && !m_baseIsIdentity ? m_top->accumulatedIsIdentity : m_top->localIsIdentity;
}

void KvTrVisXformStack::pop() {
  if (m_top)
    m_top = std::move(m_top->below);
  m_modified = true;
}

// Nodes already pushed keep their stored products.
void KvTrVisXformStack::setBase(const KvGeMatrix3d& base) {
  m_base = base;
  m_baseSet = true;
  m_baseIsIdentity = m_classifier(base);
}

void KvTrVisXformStack::clearBase() {
  m_base = KvGeMatrix3d();
  m_baseSet = false;
  m_baseIsIdentity = true;
}

KvGeMatrix3d KvTrVisXformStack::current() const {
  if (m_top)
    return m_top->local;
  if (m_baseSet)
    return m_base;
  return KvGeMatrix3d();
}

double xformPrecisionMeasure(const KvGeMatrix3d& m) {
  if (axisLength(m, 0) < kDegenerateAxis || axisLength(m, 1) < kDegenerateAxis)
    return 0.0;
  const double t = std::max({std::fabs(m(0, 3)), std::fabs(m(1, 3)), std::fabs(m(2, 3))});
  if (t > kHugeTranslation)
    return t;
  // The reciprocal puts tiny translations on the scale of huge ones: 4e-18 gives 2.5e17. Exact
  // zero is excluded and rates 0.
  if (t > 0.0 && t < kTinyTranslation)
    return 1.0 / t;
  return 0.0;
}
