// What a spatial-index query calls for each entity it finds. completelyInside says that the entity's box lies wholly
// inside the query shape, so that the visitor may accept it without a finer test.
#pragma once

class KvSiEntity;

class KvSiVisitor {
 public:
  virtual ~KvSiVisitor() = default;
  virtual void visit(KvSiEntity* entity, bool completelyInside) = 0;
};

// A visitor that the index also asks before it descends: false from wantMore ends the query early.
class KvSiRecursiveVisitor : public KvSiVisitor {
 public:
  virtual bool wantMore() const { return true; }
};
