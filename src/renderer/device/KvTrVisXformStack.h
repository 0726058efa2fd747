// The stack of nested transforms of metafile geometry. Each node keeps the product of the transforms pushed so
// far (its local matrix) and, when a base matrix is set, the product without the base (its accumulated matrix),
// with a classifier result for each: a matrix that the classifier calls identity is never multiplied in. The
// precision fix of the renderer vectorizer and the renderer core's own transforms use it.
#pragma once

#include <cstdint>
#include <memory>

#include "kvbase/ge/KvGeMatrix3d.h"

class KvTrVisXformStack {
 public:
  // Answers true for a matrix that needs no multiplication (an identity).
  using Classifier = bool (*)(const KvGeMatrix3d& matrix);
  static bool isIdentity(const KvGeMatrix3d& matrix);

  struct Node {
    KvGeMatrix3d local;        // product of everything pushed, base included
    KvGeMatrix3d accumulated;  // product without the base (when a base is set and is not identity)
    bool localIsIdentity = true;
    bool accumulatedIsIdentity = true;
    std::unique_ptr<Node> below;
  };

  explicit KvTrVisXformStack(Classifier classifier = &isIdentity) : m_classifier(classifier) {}

  // Pushes m; answers the accumulated classifier result when a non-identity base is set, else the local one.
  bool push(const KvGeMatrix3d& m);
  void pop();
  bool empty() const { return !m_top; }
  const Node* top() const { return m_top.get(); }

  void setBase(const KvGeMatrix3d& base);
  void clearBase();
  bool hasBase() const { return m_baseSet; }
  const KvGeMatrix3d& base() const { return m_base; }
  bool baseIsIdentity() const { return m_baseIsIdentity; }

  // The top node's local matrix, else the base when one is set, else identity.
  KvGeMatrix3d current() const;

  bool modified() const { return m_modified; }
  void setModified(bool modified) { m_modified = modified; }

 private:
  Classifier m_classifier;
  bool m_baseSet = false;
  KvGeMatrix3d m_base;
  bool m_baseIsIdentity = true;
  bool m_modified = false;
  std::unique_ptr<Node> m_top;
};
