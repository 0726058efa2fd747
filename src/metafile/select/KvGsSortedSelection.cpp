#include "metafile/select/KvGsSortedSelection.h"

#include <algorithm>
#include <cmath>

#include "kvbase/gi/KvGiDrawable.h"
#include "kvbase/gi/vectorizer/KvGiBaseVectorizer.h"
#include "kvbase/gi/vectorizer/KvGiConveyorNode.h"
#include "kvbase/rx/basics/KvError.h"

namespace {

constexpr double kDepthTolerance = 1e-10;
// Saved elements keep no transform.
constexpr int kNotSupportedStatus = 2;

bool sameNode(const KvGiDrawableDesc& a, const KvGiDrawableDesc& b) {
  return a.persistId == b.persistId && a.transientDrawable == b.transientDrawable;
}

}  // namespace

KvGsSortedSelection::TransientDrawableLocker::TransientDrawableLocker(const KvGiDrawableDesc& desc) {
  persistId = desc.persistId;
  transientDrawable = desc.transientDrawable;
  drawableFlags = desc.drawableFlags;
  descFlags = desc.descFlags;
  selectionState = desc.selectionState;
  m_lock = const_cast<KvGiDrawable*>(desc.transientDrawable);
}

KvGsSortedSelection::PathSaverElement::PathSaverElement(PathSaverElement* parentElement, const KvGiDrawableDesc& desc)
    : TransientDrawableLocker(desc), m_parentElement(parentElement) {
  KvGiDrawableDesc::parent = parentElement && parentElement->m_parentElement ? parentElement : nullptr;
}

KvGsSortedSelection::PathSaverElement::~PathSaverElement() = default;

const KvGiPathNode* KvGsSortedSelection::PathSaverElement::parent() const {
  return m_parentElement && m_parentElement->m_parentElement ? m_parentElement : nullptr;
}

const KvGeMatrix3d* KvGsSortedSelection::PathSaverElement::modelToWorldTransform() const {
  throw KvError(kNotSupportedStatus, "saved path elements keep no transform");
}

KvGsSortedSelection::PathSaverElement& KvGsSortedSelection::PathSaverElement::child(const KvGiDrawableDesc& desc) {
  for (const auto& element : m_children) {
    if (sameNode(*element, desc))
      return *element;
  }
  m_children.push_back(std::make_unique<PathSaverElement>(this, desc));
  return *m_children.back();
}

KvGsSortedSelection::KvGsSortedSelection() = default;
KvGsSortedSelection::~KvGsSortedSelection() = default;

bool KvGsSortedSelection::sameDepth(double a, double b) {
  const double d = a - b;
  if (std::fabs(d) <= kDepthTolerance)
    return true;
  const double scale = std::max(std::fabs(a), std::fabs(b));
  return std::fabs(d / scale) <= kDepthTolerance;
}

// Equal depths are decided by the sequence alone, so the order is total; but "equal within a tolerance" is not
// transitive, so sorting by it directly would not be a strict weak order. The entries are therefore sorted by exact
// depth first, and runs of tolerably equal neighbours are then put back into sequence order (see sort()).
bool KvGsSortedSelection::comesBefore(const Entry& a, const Entry& b) {
  if (a.depth != b.depth)
    return a.depth > b.depth;
  return a.sequence < b.sequence;
}

bool KvGsSortedSelection::samePath(const PathSaverElement* a, const PathSaverElement* b) {
  while (a && b) {
    if (a == b)
      return true;
    if (!sameNode(*a, *b))
      return false;
    a = a->parentElement();
    b = b->parentElement();
  }
  return a == b;
}

bool KvGsSortedSelection::pendingMatches(const KvGiDrawableDesc& leaf, KvGsMarker marker) const {
  if (m_pending.marker != marker)
    return false;
  const PathSaverElement* saved = m_pending.path;
  const KvGiDrawableDesc* desc = &leaf;
  // Descriptors without an id or drawable (the view's own) are not saved; they are skipped on both sides.
  while (desc && saved) {
    if (!desc->persistId && !desc->transientDrawable) {
      desc = desc->parent;
      continue;
    }
    if (!sameNode(*desc, *saved))
      return false;
    desc = desc->parent;
    saved = saved->parentElement();
  }
  while (desc && !desc->persistId && !desc->transientDrawable)
    desc = desc->parent;
  return !desc && (!saved || saved == &m_root);
}

void KvGsSortedSelection::addHit(const KvGiConveyorContext& context, double depth, uint32_t flags) {
  const KvGiDrawableDesc* leaf = context.currentDrawableDesc();
  const auto* vectorizer = dynamic_cast<const KvGiBaseVectorizer*>(&context);
  const KvGiPathNode* path = vectorizer ? vectorizer->currentGiPath() : nullptr;
  const KvGsMarker marker = path ? path->selectionMarker() : context.subEntityTraits().selectionMarker();
  if (m_pending.path) {
    if (flags == kRecordHit && leaf && pendingMatches(*leaf, marker)) {
      if (!(m_pending.flags & kDepthSet) || depth > m_pending.depth)
        m_pending.depth = depth;
      m_pending.flags |= kDepthSet;
      return;
    }
    m_entries.push_back(m_pending);
    m_pending = Entry();
  }
  if (flags == kClosePending || !leaf)
    return;
  std::vector<const KvGiDrawableDesc*> chain;
  for (const KvGiDrawableDesc* desc = leaf; desc; desc = desc->parent) {
    if (desc->persistId || desc->transientDrawable)
      chain.push_back(desc);
  }
  PathSaverElement* element = &m_root;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    element = &element->child(**it);
  m_pending.path = element;
  m_pending.marker = marker;
  m_pending.depth = depth;
  m_pending.flags = kDepthSet;
}

void KvGsSortedSelection::sort() {
  if (m_pending.path) {
    m_entries.push_back(m_pending);
    m_pending = Entry();
  }
  for (size_t i = 0; i < m_entries.size(); ++i)
    m_entries[i].sequence = int32_t(i);
  std::sort(m_entries.begin(), m_entries.end(), comesBefore);
  // Hits whose depths differ by no more than the tolerance from their neighbour count as equally near and keep the
  // order in which they were found.
  size_t runStart = 0;
  for (size_t i = 1; i <= m_entries.size(); ++i) {
    if (i == m_entries.size() || !sameDepth(m_entries[i - 1].depth, m_entries[i].depth)) {
      std::sort(m_entries.begin() + runStart, m_entries.begin() + i,
                [](const Entry& a, const Entry& b) { return a.sequence < b.sequence; });
      runStart = i;
    }
  }
}

void KvGsSortedSelection::clear() {
  m_root.clearChildren();
  m_entries.clear();
  m_pending = Entry();
}
