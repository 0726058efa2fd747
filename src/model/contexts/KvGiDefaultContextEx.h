// The plain graphics context of the module's kernels and the base of the layout context: text and shapes through
// the standard text engine, a word of host flags, the palette background the layout paper is drawn in, and an
// optional text-process notifier that sees every text before it is laid out.
#pragma once

#include <cstdint>

#include "kvbase/gi/KvGiDefaultContext.h"
#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/ge/KvGeVector3d.h"
#include "registration/KvGsClassCache.h"

class KvGiTextStyle;

// Installed by a vectorize view to follow the texts its context draws. A TrueType text is bracketed by textBegin
// and textEnd, which tell whoever keeps or draws it (the metafile that records it, or the output that draws it
// straight) that a text run opens and closes; onText sees each text before it is laid out.
class KvGiTextProcNotify {
 public:
  virtual ~KvGiTextProcNotify() = default;
  // The notifier's mode; 2 asks the context to raise KvGiDefaultContextEx::kNotifiedText.
  virtual int32_t mode() const = 0;
  // A text about to be laid out: its position, its scaled direction and up vectors, the characters.
  virtual void onText(const KvGePoint3d& position, const KvGeVector3d& direction, const KvGeVector3d& upVector,
                      const wchar_t* text, int32_t length) = 0;
  // A TrueType text opens (deviceText: it may be drawn as a device font) and closes. Both answer whether the text
  // is recorded into a metafile.
  virtual bool textBegin(const KvGiTextStyle& style, bool deviceText) { return false; }
  virtual bool textEnd() { return false; }
};

class KvGiDefaultContextEx : public KvGiContextForDbDatabase {
 public:
  KVGS_DECLARE_MEMBERS(KvGiDefaultContextEx);

  // The host's flag bits, in the word that the host reads back through the context. The context only keeps them;
  // the module sets or reads the ones named for what they do, the host's own ones only the host.
  enum HostFlag : uint32_t {
    kShareBlockReferences = 0x1,   // a two-dimensional view may draw block references from shared metafiles
    kSharePaperSpace = 0x2,        // a paper-space device of more than four views shares its views' metafiles
    kPickSelectionStyle = 0x4,     // a pick is drawing with the selection style
    kRealTimeDisplay = 0x10,       // the device draws for real-time display (set by the surface's setRtDisplay)
    kHostOwn20 = 0x20,             // the host's own, kept and answered, never read by the module
    kPickedSelectionStyle = 0x40,  // a pick has drawn with the selection style
    kDrawInfiniteLines = 0x80,     // the vectorizer draws infinite lines (xlines) itself
    kNotifiedText = 0x100,         // a notifier of mode 2 is installed
    kHostOwn200 = 0x200,           // the host's own, kept and answered; hasHostOwn200 tests it
    kHostOwn400 = 0x400,           // the host's own, kept and answered, never read by the module
  };
  static constexpr uint32_t kKnownHostFlags = 0x7F7;
  // The notifier mode that sets kNotifiedText on a layout context.
  static constexpr int32_t kNotifierTextMode = 2;

  KvGiDefaultContextEx();

  // Text and shapes go to the standard text engine, not to the database context's.
  void drawText(KvGiConveyorGeometry& geometry, const KvGePoint3d& position, const KvGeVector3d& direction,
                const KvGeVector3d& upVector, const wchar_t* message, int32_t length, bool raw,
                const KvGiTextStyle& style) const override;
  void drawShape(KvGiConveyorGeometry& geometry, const KvGePoint3d& position, const KvGeVector3d& direction,
                 const KvGeVector3d& upVector, int32_t shapeNumber, const KvGiTextStyle& style) const override;
  void textExtentsBox(const KvGiTextStyle& style, const wchar_t* message, int32_t length, bool raw, KvGePoint3d& min,
                      KvGePoint3d& max) const override;
  void shapeExtentsBox(const KvGiTextStyle& style, int32_t shapeNumber, KvGePoint3d& min,
                       KvGePoint3d& max) const override;
  // The drawing's linetype scale (LTSCALE); 1 without a database.
  double commonLinetypeScale() const override;
  // The circle zoom percentage of a tiled viewport or a paper-space viewport; the drawing default for an id that
  // opens neither.
  int32_t circleZoomPercent(KvGiObjectId viewportId) const override;
  // Before a text is laid out: tells the notifier, with both vectors multiplied by scale.
  void initTextProc(const KvGePoint3d& position, const KvGeVector3d& direction, const KvGeVector3d& upVector,
                    const wchar_t* text, int32_t length, double scale) const;

  uint32_t paletteBackground() const { return m_paletteBackground; }
  void setPaletteBackground(uint32_t color) { m_paletteBackground = color & 0x00FFFFFFu; }

  // Host flags: bits outside the known ones are ignored.
  void setHostFlag(HostFlag flag, bool on);
  void clearHostFlags() { m_hostFlags = 0; }
  uint32_t hostFlags() const { return m_hostFlags; }
  bool hasHostOwn200() const { return (m_hostFlags & kHostOwn200) != 0; }

  // The notifier is not owned. first is the installing view's own notifier argument (see the layout context).
  virtual void setTextProcNotify(KvGiTextProcNotify* first, KvGiTextProcNotify* notifier);
  virtual void clearTextProcNotify();
  KvGiTextProcNotify* textProcNotify() const { return m_notifier; }

  int16_t hostValue() const { return m_hostValue; }
  bool isConstructed() const { return m_constructed != 0; }
  uint8_t switchValue() const { return m_switch; }
  void setSwitchValue(uint8_t value) { m_switch = value; }

 private:
  uint32_t m_paletteBackground = 0;
  uint32_t m_hostFlags = 0;
  KvGiTextProcNotify* m_notifier = nullptr;
  int16_t m_hostValue = 0;
  int32_t m_constructed = 1;
  uint8_t m_switch = 0;
};

KvRxObject* createDefaultContextEx();
