// The plumbing of a vectorization conveyor. A node has an input (fed by the outputs of the nodes before it, which
// draw into the node's geometry) and an output (which draws into one destination geometry). The conveyor context
// tells every node about the drawable being drawn: its traits, the viewport and whether to stop.
#pragma once

#include <cstdint>
#include <vector>

#include "kvbase/gi/vectorizer/KvGiConveyorGeometry.h"

class KvGiContext;
class KvGiSubEntityTraitsData;
class KvGiSubEntityTraits;
class KvGiViewport;
struct KvGiDrawableDesc;
class KvGePoint3d;

// The chord error allowed for breaking curves, per kind of geometry at a point.
class KvGiDeviation {
 public:
  virtual ~KvGiDeviation();
  virtual double deviation(KvGiDeviationType type, const KvGePoint3d& point) const = 0;
};

// How many deviations were answered on this thread so far. Whatever breaks geometry at a deviation asks for one, so
// that graphics recorded while the count stood still do not depend on the deviation and stay right at any zoom.
uint64_t kvgiDeviationsAsked();
// Counts one deviation answered on this thread.
void kvgiNoteDeviationAsked();

class KvGiConveyorContext {
 public:
  virtual ~KvGiConveyorContext();

  virtual KvGiContext* giContext() const = 0;
  // The traits as the drawable set them, and as they resolve (ByLayer and ByBlock replaced).
  virtual KvGiSubEntityTraits& subEntityTraits() const = 0;
  virtual const KvGiSubEntityTraitsData& effectiveTraits() const = 0;
  virtual const KvGiDrawableDesc* currentDrawableDesc() const = 0;
  // The viewport being drawn in, or null outside a viewport draw.
  virtual const KvGiViewport* giViewport() const { return nullptr; }
  virtual bool regenAbort() const = 0;
  // Called by nodes that changed the traits (face and edge data) so that the output sees them.
  virtual void onTraitsModified() {}
  // The word of draw-context flags (highlighting, direct output and the like).
  virtual uint32_t drawContextFlags() const { return 0; }
  // Whether what is drawn with the current traits shows (false on a layer that is off or frozen).
  virtual bool effectivelyVisible() const { return true; }
};

class KvGiConveyorOutput {
 public:
  virtual ~KvGiConveyorOutput();
  virtual void setDestinationGeometry(KvGiConveyorGeometry& geometry) = 0;
  virtual KvGiConveyorGeometry& destinationGeometry() const = 0;
  virtual void setDrawContext(KvGiConveyorContext* context) = 0;
};

class KvGiConveyorInput {
 public:
  virtual ~KvGiConveyorInput();
  virtual void addSourceNode(KvGiConveyorOutput& source) = 0;
  virtual void removeSourceNode(KvGiConveyorOutput& source) = 0;
};

class KvGiConveyorNode {
 public:
  virtual ~KvGiConveyorNode();
  virtual KvGiConveyorInput& input() = 0;
  virtual KvGiConveyorOutput& output() = 0;
};

// The input half most nodes share: a list of sources, each of which is pointed at the node's geometry.
class KvGiConveyorInputImpl : public KvGiConveyorInput {
 public:
  explicit KvGiConveyorInputImpl(KvGiConveyorGeometry& geometry) : m_geometry(&geometry) {}
  void addSourceNode(KvGiConveyorOutput& source) override;
  void removeSourceNode(KvGiConveyorOutput& source) override;
  // Re-points every source at another geometry (when a node bypasses itself).
  void setGeometry(KvGiConveyorGeometry& geometry);

 private:
  KvGiConveyorGeometry* m_geometry;
  std::vector<KvGiConveyorOutput*> m_sources;
};

class KvGiConveyorOutputImpl : public KvGiConveyorOutput {
 public:
  void setDestinationGeometry(KvGiConveyorGeometry& geometry) override { m_destination = &geometry; }
  KvGiConveyorGeometry& destinationGeometry() const override { return *m_destination; }
  void setDrawContext(KvGiConveyorContext* context) override { m_context = context; }
  KvGiConveyorContext* drawContext() const { return m_context; }

 private:
  KvGiConveyorGeometry* m_destination = &KvGiEmptyGeometry::kVoid;
  KvGiConveyorContext* m_context = nullptr;
};

// A node that passes geometry through unchanged: its input's sources draw straight into its destination. Used to
// join conveyors (a vectorizer's output to whichever chain is current).
class KvGiConveyorConnector : public KvGiConveyorNode, private KvGiConveyorOutput {
 public:
  KvGiConveyorConnector();
  KvGiConveyorInput& input() override { return m_input; }
  KvGiConveyorOutput& output() override { return *this; }

 private:
  void setDestinationGeometry(KvGiConveyorGeometry& geometry) override;
  KvGiConveyorGeometry& destinationGeometry() const override { return *m_destination; }
  void setDrawContext(KvGiConveyorContext* context) override {}

  KvGiConveyorGeometry* m_destination = &KvGiEmptyGeometry::kVoid;
  KvGiConveyorInputImpl m_input;
};
