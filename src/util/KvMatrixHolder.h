// A transform with a remembered answer to "is it the identity?", so that hot paths can skip transforming.
#pragma once

#include "kvbase/ge/KvGeMatrix3d.h"

struct KvMatrixHolder {
  KvGeMatrix3d matrix;
  bool isIdentity = true;
};

// Copies the matrix and whether it equals the identity within the global tolerance (KvGeContext::gTol).
inline void setMatrixWithIdentityFlag(KvMatrixHolder& holder, const KvGeMatrix3d& matrix) {
  holder.matrix = matrix;
  holder.isIdentity = matrix.isEqualTo(KvGeMatrix3d::kIdentity, KvGeContext::gTol);
}
