/*
 * Keeps nested transforms as a linked stack in which each node stores finished products, so
 * reading the current transform multiplies nothing. push computes the new node from the one below
 * it and from the base, and pop just uncovers the older node. A base therefore has to be set
 * before the pushes that should include it: nodes already on the stack are not recomputed.
 */
#include "renderer/device/KvTrVisXformStack.h"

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
  if (m_baseSet) {
    // An identity base adds nothing, so both products are the same and the classifier need not run
    // twice.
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
  // The old top must move into the new node before m_top is overwritten, or the assignment would
  // destroy the whole stack below.
  node->below = std::move(m_top);
  m_top = std::move(node);
  m_modified = true;
  return m_baseSet && !m_baseIsIdentity ? m_top->accumulatedIsIdentity : m_top->localIsIdentity;
}

void KvTrVisXformStack::pop() {
  if (m_top)
    m_top = std::move(m_top->below);
  // The flag is raised even when the stack was already empty.
  m_modified = true;
}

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
