// The stack of block transforms of a metafile front. The base holds the matrix that the view puts there (its
// world-to-eye matrix, or a matrix set for metafile geometry); pushed matrices compose: a push onto an empty stack or
// onto an identity top keeps the given matrix, any other push keeps top x given.
#pragma once

#include <cstddef>
#include <vector>

#include "kvbase/ge/KvGeMatrix3d.h"

class KvGiMetafileTransformStack {
 public:
  struct Node {
    KvGeMatrix3d matrix;
    bool identity = true;
  };

  // The base matrix; its identity flag is judged with the global tolerance.
  void setBase(const KvGeMatrix3d& matrix);
  const Node& base() const { return m_base; }

  // Pushes and answers the new top.
  const Node& push(const KvGeMatrix3d& matrix);
  // Drops the top; false when nothing was pushed.
  bool pop();
  // The top pushed matrix, or the identity when nothing is pushed.
  const KvGeMatrix3d& top() const;
  size_t depth() const { return m_pushed.size(); }

 private:
  Node m_base;
  std::vector<Node> m_pushed;
};
