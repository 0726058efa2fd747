/*
 * Keeps each pushed node as the full product of the pushes below it, so a pop just drops a node
 * and recomputes nothing. The base stays apart and enters no product.
 */
#include "metafile/front/KvGiMetafileTransformStack.h"

void KvGiMetafileTransformStack::setBase(const KvGeMatrix3d& matrix) {
  m_base.matrix = matrix;
  m_base.identity = matrix.isIdentity();
}

// The answered reference points into the vector and is good only until the next push or pop.
const KvGiMetafileTransformStack::Node& KvGiMetafileTransformStack::push(const KvGeMatrix3d& matrix) {
  Node node;
  // With A on top, pushing B stores A * B, so B acts on a point first.
  node.matrix = m_pushed.empty() || m_pushed.back().identity ? matrix : m_pushed.back().matrix * matrix;
  node.identity = node.matrix.isIdentity();
  m_pushed.push_back(node);
  return m_pushed.back();
}

bool KvGiMetafileTransformStack::pop() {
  if (m_pushed.empty())
    return false;
  m_pushed.pop_back();
  return true;
}

const KvGeMatrix3d& KvGiMetafileTransformStack::top() const {
  return m_pushed.empty() ? KvGeMatrix3d::kIdentity : m_pushed.back().matrix;
}
