/*
 * Ends a conveyor by pointing every source added to the input at the geometry processor, which the
 * output reports as its destination. Without a processor that destination is the empty geometry,
 * and the setters do nothing.
 */
#include "metafile/base/KvMfConveyorNode.h"

#include <algorithm>

#include "metafile/base/KvMfGeometryProcessor.h"

KVGS_DEFINE_MEMBERS(KvMfConveyorNode)

KvMfConveyorNode::KvMfConveyorNode(KvMfGeometryProcessor* processor) : m_processor(processor) {}

KvMfConveyorNode::~KvMfConveyorNode() = default;

void KvMfConveyorNode::setDeviation(const double deviations[5]) {
  if (m_processor)
    m_processor->setDeviation(deviations);
}

void KvMfConveyorNode::setDeviation(const KvGiDeviation* deviation) {
  if (m_processor)
    m_processor->setDeviation(deviation);
}

void KvMfConveyorNode::setDrawContext(KvGiConveyorContext* context) {
  if (m_processor)
    m_processor->setDrawContext(context);
}

void KvMfConveyorNode::Input::addSourceNode(KvGiConveyorOutput& source) {
  KvVector<KvGiConveyorOutput*>& sources = m_node.m_sources;
  if (std::find(sources.begin(), sources.end(), &source) == sources.end())
    sources.append(&source);
  // Runs for a source already listed too, so adding it again points it at the present processor;
  // setProcessor alone does not redirect connected sources.
  source.setDestinationGeometry(m_node.m_output.destinationGeometry());
}

void KvMfConveyorNode::Input::removeSourceNode(KvGiConveyorOutput& source) {
  m_node.m_sources.remove(&source);
  source.setDestinationGeometry(KvGiEmptyGeometry::kVoid);
}

KvGiConveyorGeometry& KvMfConveyorNode::Output::destinationGeometry() const {
  if (m_node.m_processor)
    return *m_node.m_processor;
  return KvGiEmptyGeometry::kVoid;
}
