// The conveyor node at the end of a view's conveyor while entities are recorded: every source connected to its
// input draws straight into its geometry processor. The deviation and draw-context setters reach the processor too.
// The node does not own the processor; the metafiler that derives from it does.
#pragma once

#include "kvbase/gi/vectorizer/KvGiConveyorNode.h"
#include "kvbase/rx/KvRxObject.h"
#include "registration/KvGsClassCache.h"
#include "util/KvVector.h"

class KvGiDeviation;
class KvMfGeometryProcessor;

class KvMfConveyorNode : public KvRxObject, public KvGiConveyorNode {
 public:
  KVGS_DECLARE_MEMBERS(KvMfConveyorNode);
  explicit KvMfConveyorNode(KvMfGeometryProcessor* processor);
  ~KvMfConveyorNode() override;

  KvGiConveyorInput& input() override { return m_input; }
  KvGiConveyorOutput& output() override { return m_output; }

  // The chord errors of the processor's simplifier (KvGiDeviationType order), or an object that answers them.
  virtual void setDeviation(const double deviations[5]);
  virtual void setDeviation(const KvGiDeviation* deviation);
  virtual void setDrawContext(KvGiConveyorContext* context);

  KvMfGeometryProcessor* processor() const { return m_processor; }
  int32_t numSourceNodes() const { return m_sources.size(); }

 protected:
  void setProcessor(KvMfGeometryProcessor* processor) { m_processor = processor; }

 private:
  class Input : public KvGiConveyorInput {
   public:
    explicit Input(KvMfConveyorNode& node) : m_node(node) {}
    // A source joins the list once and from then on draws into the processor.
    void addSourceNode(KvGiConveyorOutput& source) override;
    // A source leaves the list and draws into the empty geometry.
    void removeSourceNode(KvGiConveyorOutput& source) override;

   private:
    KvMfConveyorNode& m_node;
  };
  // The node's own output leads to the processor; setting another destination changes nothing.
  class Output : public KvGiConveyorOutput {
   public:
    explicit Output(KvMfConveyorNode& node) : m_node(node) {}
    void setDestinationGeometry(KvGiConveyorGeometry& geometry) override {}
    KvGiConveyorGeometry& destinationGeometry() const override;
    void setDrawContext(KvGiConveyorContext* context) override {}

   private:
    KvMfConveyorNode& m_node;
  };

  Input m_input{*this};
  Output m_output{*this};
  KvVector<KvGiConveyorOutput*> m_sources{8};
  KvMfGeometryProcessor* m_processor;
};
