// Overrules: objects that the host attaches to a runtime class to take over some of its objects' behaviour (for
// instance how drawables draw). Code that cannot honour an overrule everywhere (multithreaded regeneration) asks
// whether one applies and takes the plain path when it does.
#pragma once

#include "kvbase/rx/KvRxObject.h"

class KvRxOverrule : public KvRxObject {
 public:
  static KvRxClass* desc();
  KvRxClass* isA() const override;

  // Whether this overrule takes part for the subject; by default it always does.
  virtual bool isApplicable(const KvRxObject* subject) const;

  // Attaches an overrule to the objects of subjectClass and of the classes derived from it. The caller keeps
  // ownership and removes the overrule before destroying it. Attaching one twice to a class changes nothing.
  static void addOverrule(const KvRxClass* subjectClass, KvRxOverrule* overrule);
  // False when the overrule was not attached to that class.
  static bool removeOverrule(const KvRxClass* subjectClass, KvRxOverrule* overrule);
  // The host's global switch, on until the host turns it off.
  static void setIsOverruling(bool on);
  // True when the switch is on and at least one overrule is attached.
  static bool isOverruling();
  // True when overruling is on and an overrule of overruleClass (or derived from it) is attached to the subject's
  // class or one of its parents and applicable to the subject.
  static bool hasOverrule(const KvRxObject* subject, const KvRxClass* overruleClass);
};
