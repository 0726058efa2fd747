// Overrules attached to classes, found through a subject's class chain; and errors that carry a context.
#include <gtest/gtest.h>

#include "kvbase/rx/basics/KvError.h"
#include "kvbase/rx/basics/KvErrorContext.h"
#include "kvbase/rx/KvRxClass.h"
#include "kvbase/rx/KvRxOverrule.h"

namespace {

class Shape : public KvRxObject {
 public:
  static KvRxClass* desc() { return kvrxEnsureClass(L"OverruleTestShape", KvRxObject::desc()); }
  KvRxClass* isA() const override { return desc(); }
};

class Circle : public Shape {
 public:
  static KvRxClass* desc() { return kvrxEnsureClass(L"OverruleTestCircle", Shape::desc()); }
  KvRxClass* isA() const override { return desc(); }
  bool hidden = false;
};

class DrawOverrule : public KvRxOverrule {
 public:
  static KvRxClass* desc() { return kvrxEnsureClass(L"OverruleTestDraw", KvRxOverrule::desc()); }
  KvRxClass* isA() const override { return desc(); }
  // Applies to visible circles only.
  bool isApplicable(const KvRxObject* subject) const override {
    const Circle* circle = dynamic_cast<const Circle*>(subject);
    return !circle || !circle->hidden;
  }
};

class OtherOverrule : public KvRxOverrule {
 public:
  static KvRxClass* desc() { return kvrxEnsureClass(L"OverruleTestOther", KvRxOverrule::desc()); }
  KvRxClass* isA() const override { return desc(); }
};

TEST(Overrule, FoundThroughTheSubjectsClassChain) {
  Circle circle;
  Shape shape;
  DrawOverrule draw;
  EXPECT_FALSE(KvRxOverrule::isOverruling()) << "nothing attached";

  KvRxOverrule::addOverrule(Shape::desc(), &draw);
  KvRxOverrule::addOverrule(Shape::desc(), &draw);
  EXPECT_TRUE(KvRxOverrule::isOverruling());
  EXPECT_TRUE(KvRxOverrule::hasOverrule(&circle, DrawOverrule::desc())) << "attached to the parent class";
  EXPECT_TRUE(KvRxOverrule::hasOverrule(&shape, KvRxOverrule::desc())) << "asked for a base overrule class";
  EXPECT_FALSE(KvRxOverrule::hasOverrule(&circle, OtherOverrule::desc()));
  circle.hidden = true;
  EXPECT_FALSE(KvRxOverrule::hasOverrule(&circle, DrawOverrule::desc())) << "not applicable to this subject";
  circle.hidden = false;

  KvRxOverrule::setIsOverruling(false);
  EXPECT_FALSE(KvRxOverrule::isOverruling());
  EXPECT_FALSE(KvRxOverrule::hasOverrule(&circle, DrawOverrule::desc()));
  KvRxOverrule::setIsOverruling(true);

  EXPECT_FALSE(KvRxOverrule::removeOverrule(Circle::desc(), &draw)) << "attached to Shape, not Circle";
  EXPECT_TRUE(KvRxOverrule::removeOverrule(Shape::desc(), &draw));
  EXPECT_FALSE(KvRxOverrule::isOverruling()) << "attaching twice counted once";
  EXPECT_FALSE(KvRxOverrule::hasOverrule(&circle, DrawOverrule::desc()));
}

class TextContext : public KvErrorContext {
 public:
  explicit TextContext(KvAnsiString text) : m_text(std::move(text)) {}
  KvString description() const override { return KvString(m_text); }
  int code() const override { return 3041; }

 private:
  KvAnsiString m_text;
};

TEST(ErrorContext, ErrorsTakeCodeAndTextFromTheirContext) {
  KvSmartPtr<KvErrorContext> context = KvRxObjectImpl<TextContext>::createObject(KvAnsiString("Unknown pixel format"));
  try {
    throw KvError(context);
  } catch (const KvError& error) {
    EXPECT_EQ(error.code(), 3041);
    EXPECT_EQ(error.description(), "Unknown pixel format");
    EXPECT_EQ(error.context(), context.get());
    EXPECT_EQ(kvrxNumRefs(context.get()), 2u) << "the error keeps a reference";
  }
  EXPECT_EQ(kvrxNumRefs(context.get()), 1u);
  const KvSmartPtr<KvErrorContext> empty = KvRxObjectImpl<TextContext>::createObject(KvAnsiString());
  EXPECT_EQ(KvError(empty).description(), "") << "an empty message stays empty";
}

}  // namespace
