// System variables by name: the table of every variable the database knows, with its type, range and default, and
// the reading and writing through typed values.
#include "kvdb/KvDbDatabaseSysVars.h"

#include <cmath>
#include <cwchar>
#include <cwctype>
#include <string_view>

#include "kvbase/rx/basics/KvError.h"
#include "kvdb/KvDbDatabase.h"
#include "kvdb/tables/KvDbLayerTableRecord.h"
#include "kvdb/layouts/KvDbLayout.h"
#include "kvdb/layouts/KvDbLayoutManager.h"
#include "kvdb/tables/KvDbLinetypeTableRecord.h"
#include "kvdb/tables/KvDbSymbolTable.h"
#include "kvdb/tables/KvDbTextStyleTableRecord.h"
#include "kvdb/layouts/KvDbViewport.h"
#include "kvdb/tables/KvDbViewportTableRecord.h"

namespace {

using Type = KvResBuf::Type;

// How a variable with a member of its own is read and written.
using Getter = KvResBufPtr (*)(const KvDbDatabase&);
using Setter = Kvix::ErrorStatus (*)(KvDbDatabase&, const KvResBuf&);

// A row whose get is set describes a variable held by a member of KvDbDatabase, and both accessors
// then bypass the store; a null set makes it read-only by name. With both null, the value lives in
// KvDbDatabaseSysVars, starts from defaultValue and passes through toResBuf and fromResBuf.
// checkValue runs before either kind of write, so setters can count on the type and range given
// here.
struct SysVarDesc {
  const wchar_t* name;
  Type type;
  // Inclusive range of a numeric variable; a double variable with a positive minimum must exceed it strictly when
  // its minimum is 0 and exclusiveMin is set.
  double minValue;
  double maxValue;
  bool exclusiveMin;
  // The alternative held here has to match type, because int16Value and realValue test the
  // alternative and answer 0 for another one; hence int16_t(5) and the like in the table.
  KvDbDatabaseSysVars::Value defaultValue;
  Getter get;
  Setter set;
};

// A finite bound for doubles without a practical limit. It still takes part in the comparison, so
// 1e301 is refused although it is finite.
constexpr double kNoLimit = 1e300;

KvResBufPtr boolOf(bool value) { return KvResBuf::newInt16(value ? 1 : 0); }

// The name of the record an id names, for the variables that hold a record by name.
KvResBufPtr nameOf(const KvDbObjectId& id) {
  const auto* record = kvdbPeekObject<KvDbSymbolTableRecord>(id);
  return KvResBuf::newString(record ? KvString(record->getName()) : KvString());
}

// Turns a name into a record id for the setters of CLAYER, CELTYPE and TEXTSTYLE. The id is null
// when the table cannot be read, and those setters test for null before they hand it to the
// database.
KvDbObjectId recordNamed(const KvDbObjectId& tableId, const KvString& name) {
  const auto* table = kvdbPeekObject<KvDbSymbolTable>(tableId);
  return table ? table->getAt(name.c_str()) : KvDbObjectId();
}

// CVPORT: the number of the current viewport (the current tiled viewport in model space, the active floating
// viewport or 1 for the sheet in paper space).
int16_t currentViewportNumber(const KvDbDatabase& db) {
  if (db.tilemode()) {
    const auto* table = kvdbPeekObject<KvDbViewportTable>(db.viewportTableId());
    const auto* record = table ? kvdbPeekObject<KvDbViewportTableRecord>(table->currentViewportId()) : nullptr;
    // Without a current record the answer is 2 in model space, while the paper space branch below
    // falls back to 1, the number of the sheet itself.
    return record ? record->number() : 2;
  }
  const auto* layout = kvdbPeekObject<KvDbLayout>(db.layoutManager()->activeLayoutId());
  const auto* viewport = layout ? kvdbPeekObject<KvDbViewport>(layout->activeViewportId()) : nullptr;
  return viewport ? viewport->number() : 1;
}

// Names are in upper-case ASCII, because findDesc compares them with an already upper-cased name.
// The first match wins, so a name must occur once. A row needs either a getter or, for the store,
// a default value of its type. The order of rows is also the order in which sysVarNames lists
// them.
const SysVarDesc kSysVars[] = {
    // Header variables with members of their own.
    {L"EXTMIN",
     Type::kPoint3d,
     0,
     0,
     false,
     {},
     [](const KvDbDatabase& db) { return KvResBuf::newPoint3d(db.extmin()); },
     [](KvDbDatabase& db, const KvResBuf& v) {
       db.setExtmin(v.getPoint3d());
       return Kvix::eOk;
     }},
    {L"EXTMAX",
     Type::kPoint3d,
     0,
     0,
     false,
     {},
     [](const KvDbDatabase& db) { return KvResBuf::newPoint3d(db.extmax()); },
     [](KvDbDatabase& db, const KvResBuf& v) {
       db.setExtmax(v.getPoint3d());
       return Kvix::eOk;
     }},
    {L"PEXTMIN",
     Type::kPoint3d,
     0,
     0,
     false,
     {},
     [](const KvDbDatabase& db) { return KvResBuf::newPoint3d(db.pextmin()); },
     [](KvDbDatabase& db, const KvResBuf& v) {
       db.setPextmin(v.getPoint3d());
       return Kvix::eOk;
     }},
    {L"PEXTMAX",
     Type::kPoint3d,
     0,
     0,
     false,
     {},
     [](const KvDbDatabase& db) { return KvResBuf::newPoint3d(db.pextmax()); },
     [](KvDbDatabase& db, const KvResBuf& v) {
       db.setPextmax(v.getPoint3d());
       return Kvix::eOk;
     }},
    {L"LIMMIN",
     Type::kPoint2d,
     0,
     0,
     false,
     {},
     [](const KvDbDatabase& db) { return KvResBuf::newPoint2d(db.limmin()); },
     [](KvDbDatabase& db, const KvResBuf& v) {
       db.setLimmin(v.getPoint2d());
       return Kvix::eOk;
     }},
    {L"LIMMAX",
     Type::kPoint2d,
     0,
     0,
     false,
     {},
     [](const KvDbDatabase& db) { return KvResBuf::newPoint2d(db.limmax()); },
     [](KvDbDatabase& db, const KvResBuf& v) {
       db.setLimmax(v.getPoint2d());
       return Kvix::eOk;
     }},
    {L"PLIMMIN",
     Type::kPoint2d,
     0,
     0,
     false,
     {},
     [](const KvDbDatabase& db) { return KvResBuf::newPoint2d(db.plimmin()); },
     [](KvDbDatabase& db, const KvResBuf& v) {
       db.setPlimmin(v.getPoint2d());
       return Kvix::eOk;
     }},
    {L"PLIMMAX",
     Type::kPoint2d,
     0,
     0,
     false,
     {},
     [](const KvDbDatabase& db) { return KvResBuf::newPoint2d(db.plimmax()); },
     [](KvDbDatabase& db, const KvResBuf& v) {
       db.setPlimmax(v.getPoint2d());
       return Kvix::eOk;
     }},
    {L"TILEMODE",
     Type::kInt16,
     0,
     1,
     false,
     {},
     [](const KvDbDatabase& db) { return boolOf(db.tilemode()); },
     [](KvDbDatabase& db, const KvResBuf& v) { return db.setTilemode(v.getInt32() != 0); }},
    {L"LWDISPLAY",
     Type::kInt16,
     0,
     1,
     false,
     {},
     [](const KvDbDatabase& db) { return boolOf(db.lineWeightDisplay()); },
     [](KvDbDatabase& db, const KvResBuf& v) {
       db.setLineWeightDisplay(v.getInt32() != 0);
       return Kvix::eOk;
     }},
    {L"PSLTSCALE",
     Type::kInt16,
     0,
     1,
     false,
     {},
     [](const KvDbDatabase& db) { return boolOf(db.psltscale()); },
     [](KvDbDatabase& db, const KvResBuf& v) {
       db.setPsltscale(v.getInt32() != 0);
       return Kvix::eOk;
     }},
    {L"MEASUREMENT",
     Type::kInt16,
     0,
     1,
     false,
     {},
     [](const KvDbDatabase& db) { return KvResBuf::newInt16(static_cast<int16_t>(db.measurement())); },
     [](KvDbDatabase& db, const KvResBuf& v) {
       // The cast relies on the row's range of 0 to 1, checked before the setter runs; a wider
       // range would let other numbers become a Measurement.
       db.setMeasurement(static_cast<KvDb::Measurement>(v.getInt32()));
       return Kvix::eOk;
     }},
    {L"PSTYLEMODE",
     Type::kInt16,
     0,
     1,
     false,
     {},
     [](const KvDbDatabase& db) { return boolOf(db.plotStyleMode()); },
     [](KvDbDatabase& db, const KvResBuf& v) {
       db.setPlotStyleMode(v.getInt32() != 0);
       return Kvix::eOk;
     }},
    {L"CLAYER",
     Type::kString,
     0,
     0,
     false,
     {},
     [](const KvDbDatabase& db) { return nameOf(db.clayer()); },
     [](KvDbDatabase& db, const KvResBuf& v) {
       // The name is looked up in the database's own layer table. An unknown layer answers
       // eInvalidInput, which keeps it apart from the eKeyNotFound that setSysVar gives for an
       // unknown variable.
       const KvDbObjectId id = recordNamed(db.layerTableId(), v.getString());
       return id.isNull() ? Kvix::eInvalidInput : db.setClayer(id);
     }},
    {L"CELTYPE",
     Type::kString,
     0,
     0,
     false,
     {},
     [](const KvDbDatabase& db) { return nameOf(db.celtype()); },
     [](KvDbDatabase& db, const KvResBuf& v) {
       const KvDbObjectId id = recordNamed(db.linetypeTableId(), v.getString());
       return id.isNull() ? Kvix::eInvalidInput : db.setCeltype(id);
     }},
    {L"TEXTSTYLE",
     Type::kString,
     0,
     0,
     false,
     {},
     [](const KvDbDatabase& db) { return nameOf(db.textstyle()); },
     [](KvDbDatabase& db, const KvResBuf& v) {
       const KvDbObjectId id = recordNamed(db.textStyleTableId(), v.getString());
       return id.isNull() ? Kvix::eInvalidInput : db.setTextstyle(id);
     }},
    {L"CVPORT",
     Type::kInt16,
     1,
     32767,
     false,
     {},
     [](const KvDbDatabase& db) { return KvResBuf::newInt16(currentViewportNumber(db)); },
     nullptr},

    // Variables kept in the store.
    {L"BLOCKEDITOR", Type::kInt16, 0, 1, false, int16_t(0), nullptr, nullptr},
    {L"FIELDEVAL", Type::kInt16, 0, 31, false, int16_t(31), nullptr, nullptr},
    {L"GRIDDISPLAY", Type::kInt16, 0, 15, false, int16_t(2), nullptr, nullptr},
    {L"GRIDMAJOR", Type::kInt16, 1, 100, false, int16_t(5), nullptr, nullptr},
    {L"GRIDMODE", Type::kInt16, 0, 1, false, int16_t(0), nullptr, nullptr},
    {L"GRIDSTYLE", Type::kInt16, 0, 7, false, int16_t(0), nullptr, nullptr},
    {L"GRIDUNIT", Type::kPoint2d, 0, 0, false, KvGePoint2d(10.0, 10.0), nullptr, nullptr},
    {L"LTSCALE", Type::kDouble, 0, kNoLimit, true, 1.0, nullptr, nullptr},
    {L"LWDEFAULT", Type::kInt16, 0, 211, false, int16_t(25), nullptr, nullptr},
    {L"NAVICUBEACTION", Type::kInt16, 0, 3, false, int16_t(1), nullptr, nullptr},
    {L"OLEFRAME", Type::kInt16, 0, 2, false, int16_t(2), nullptr, nullptr},
    {L"PDMODE", Type::kInt16, 0, 100, false, int16_t(0), nullptr, nullptr},
    {L"PDSIZE", Type::kDouble, -kNoLimit, kNoLimit, false, 0.0, nullptr, nullptr},
    {L"PICKBOX", Type::kInt16, 0, 50, false, int16_t(3), nullptr, nullptr},
    {L"PICKSTYLE", Type::kInt16, 0, 3, false, int16_t(1), nullptr, nullptr},
    {L"SNAPANG", Type::kDouble, -kNoLimit, kNoLimit, false, 0.0, nullptr, nullptr},
    {L"SNAPBASE", Type::kPoint2d, 0, 0, false, KvGePoint2d(0.0, 0.0), nullptr, nullptr},
    {L"SNAPMODE", Type::kInt16, 0, 1, false, int16_t(0), nullptr, nullptr},
    {L"SNAPSTYL", Type::kInt16, 0, 1, false, int16_t(0), nullptr, nullptr},
    {L"SNAPUNIT", Type::kPoint2d, 0, 0, false, KvGePoint2d(10.0, 10.0), nullptr, nullptr},
    {L"TEXTSIZE", Type::kDouble, 0, kNoLimit, true, 2.5, nullptr, nullptr},
    {L"UCSORG", Type::kPoint3d, 0, 0, false, KvGePoint3d(0.0, 0.0, 0.0), nullptr, nullptr},
    {L"UCSXDIR", Type::kPoint3d, 0, 0, false, KvGePoint3d(1.0, 0.0, 0.0), nullptr, nullptr},
    {L"UCSYDIR", Type::kPoint3d, 0, 0, false, KvGePoint3d(0.0, 1.0, 0.0), nullptr, nullptr},
    {L"WEBNOTESEL", Type::kInt16, 0, 1, false, int16_t(0), nullptr, nullptr},
};

// Every variable's name is ASCII: its letters are upper-cased here, and only other characters ask the C library.
wchar_t upperChar(wchar_t c) {
  // Plain arithmetic keeps ASCII letters independent of the C locale: L'g' is 103 and becomes 103
  // - 32 = 71, which is L'G'.
  if (c >= L'a' && c <= L'z')
    return static_cast<wchar_t>(c - (L'a' - L'A'));
  return c < 0x80 ? c : static_cast<wchar_t>(std::towupper(c));
}

std::wstring upper(const wchar_t* name) {
  std::wstring result(name);
  for (wchar_t& c : result)
    c = upperChar(c);
  return result;
}

// A name upper-cased into a buffer of its own when it fits (every variable's name does), else into a string: a
// redraw reads variables by name and allocates nothing for it.
class UpperName {
 public:
  // The name must not be null, since wcslen measures it; getSysVar tests that before it builds one
  // of these.
  explicit UpperName(const wchar_t* name) {
    const size_t length = std::wcslen(name);
    // With a capacity of 32, names of up to 31 characters use the buffer and longer ones the
    // string. The buffer gets no terminating zero, so the length has to travel in the view.
    if (length >= kCapacity) {
      m_spill = upper(name);
      m_view = m_spill;
      return;
    }
    for (size_t i = 0; i < length; ++i)
      m_buffer[i] = upperChar(name[i]);
    m_view = std::wstring_view(m_buffer, length);
  }
  std::wstring_view view() const { return m_view; }

 private:
  static constexpr size_t kCapacity = 32;
  wchar_t m_buffer[kCapacity];
  std::wstring m_spill;
  std::wstring_view m_view;
};

const SysVarDesc* findDesc(std::wstring_view upperName) {
  // The first letters are compared first: a name is measured only for the few variables that share its first
  // letter (a pick reads "PICKBOX" each time).
  for (const SysVarDesc& desc : kSysVars) {
    // The empty test comes first because front() on an empty view is undefined. A search for
    // PICKBOX compares eight other rows that begin with P, from PEXTMIN to PDSIZE, before it
    // matches.
    if (!upperName.empty() && upperName.front() == desc.name[0] && upperName == desc.name)
      return &desc;
  }
  return nullptr;
}

bool finite(const KvGePoint2d& p) { return std::isfinite(p.x) && std::isfinite(p.y); }
bool finite(const KvGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// The value as the variable's type, or eNotThatKindOfClass / eInvalidInput. Integers are accepted for doubles and
// 32-bit integers for 16-bit variables when they fit.
Kvix::ErrorStatus checkValue(const SysVarDesc& desc, const KvResBuf& value) {
  // A wrong type answers eNotThatKindOfClass, and a right type with a bad number eInvalidInput.
  // For PICKBOX, a double 3.0 gives the first, 51 gives the second, and a 32-bit 50 is accepted.
  switch (desc.type) {
    case Type::kInt16: {
      if (value.type() != Type::kInt16 && value.type() != Type::kInt32)
        return Kvix::eNotThatKindOfClass;
      const int32_t v = value.getInt32();
      return v < desc.minValue || v > desc.maxValue ? Kvix::eInvalidInput : Kvix::eOk;
    }
    case Type::kDouble: {
      if (value.type() != Type::kDouble && value.type() != Type::kInt16 && value.type() != Type::kInt32)
        return Kvix::eNotThatKindOfClass;
      const double v = value.getDouble();
      // isfinite has to be asked because NaN makes the comparisons after it false and would pass.
      // For LTSCALE, with minimum 0 and exclusiveMin, 0.0 is refused and 0.001 accepted; PDSIZE
      // has a negative minimum and accepts -5.
      if (!std::isfinite(v) || v < desc.minValue || v > desc.maxValue || (desc.exclusiveMin && v <= desc.minValue))
        return Kvix::eInvalidInput;
      return Kvix::eOk;
    }
    case Type::kPoint2d:
      if (value.type() != Type::kPoint2d)
        return Kvix::eNotThatKindOfClass;
      return finite(value.getPoint2d()) ? Kvix::eOk : Kvix::eInvalidInput;
    case Type::kPoint3d:
      if (value.type() != Type::kPoint3d)
        return Kvix::eNotThatKindOfClass;
      return finite(value.getPoint3d()) ? Kvix::eOk : Kvix::eInvalidInput;
    case Type::kString:
      return value.type() == Type::kString ? Kvix::eOk : Kvix::eNotThatKindOfClass;
    default:
      return Kvix::eNotThatKindOfClass;
  }
}

KvResBufPtr toResBuf(const KvDbDatabaseSysVars::Value& value) {
  struct Visitor {
    KvResBufPtr operator()(int16_t v) const { return KvResBuf::newInt16(v); }
    KvResBufPtr operator()(int32_t v) const { return KvResBuf::newInt32(v); }
    KvResBufPtr operator()(double v) const { return KvResBuf::newDouble(v); }
    KvResBufPtr operator()(const std::wstring& v) const { return KvResBuf::newString(KvString(v)); }
    KvResBufPtr operator()(const KvGePoint2d& v) const { return KvResBuf::newPoint2d(v); }
    KvResBufPtr operator()(const KvGePoint3d& v) const { return KvResBuf::newPoint3d(v); }
  };
  return std::visit(Visitor{}, value);
}

KvDbDatabaseSysVars::Value fromResBuf(Type type, const KvResBuf& value) {
  switch (type) {
    case Type::kInt16:
      // Narrowing keeps the number because checkValue has held it to the row's range; the largest
      // maximum among the stored 16-bit variables is 211.
      return static_cast<int16_t>(value.getInt32());
    case Type::kInt32:
      return value.getInt32();
    case Type::kDouble:
      // An integer given for a double variable becomes a double here: LTSCALE set to the integer 2
      // is stored as 2.0, and realValue still finds it.
      return value.getDouble();
    case Type::kPoint2d:
      return value.getPoint2d();
    case Type::kPoint3d:
      return value.getPoint3d();
    default:
      return value.getString().str();
  }
}

}  // namespace

KvDbDatabaseSysVars::KvDbDatabaseSysVars() {
  for (const SysVarDesc& desc : kSysVars) {
    // Variables with a getter get no entry, so find, int16Value and realValue do not know them:
    // int16Value(L"TILEMODE") is 0 whatever the mode is.
    if (!desc.get)
      m_values[desc.name] = desc.defaultValue;
  }
}

const KvDbDatabaseSysVars::Value* KvDbDatabaseSysVars::find(std::wstring_view upperName) const {
  // std::less<> in the map lets the view be compared with the string keys directly. The returned
  // pointer refers to the map's own value, so a later set of that name changes what it shows.
  const auto found = m_values.find(upperName);
  return found == m_values.end() ? nullptr : &found->second;
}

// The name is not upper-cased, so the caller has to pass it in capitals. A missing name and a
// value of another type both answer 0, just as a stored 0 does.
int16_t KvDbDatabaseSysVars::int16Value(const wchar_t* upperName) const {
  const Value* value = find(upperName);
  return value && std::holds_alternative<int16_t>(*value) ? std::get<int16_t>(*value) : 0;
}

double KvDbDatabaseSysVars::realValue(const wchar_t* upperName) const {
  const Value* value = find(upperName);
  // The alternative is tested before std::get, which throws on a mismatch; PICKBOX holds an
  // int16_t and therefore answers 0.0 here, not 3.0.
  return value && std::holds_alternative<double>(*value) ? std::get<double>(*value) : 0.0;
}

KvResBufPtr KvDbDatabase::getSysVar(const wchar_t* name) const {
  if (!name)
    return nullptr;
  // This object has to stay alive until the last use of key, which only points into it.
  const UpperName upperName(name);
  const std::wstring_view key = upperName.view();
  const SysVarDesc* desc = findDesc(key);
  if (!desc)
    return nullptr;
  if (desc->get)
    return desc->get(*this);
  const KvDbDatabaseSysVars::Value* value = m_sysVars->find(key);
  return value ? toResBuf(*value) : nullptr;
}

Kvix::ErrorStatus KvDbDatabase::setSysVar(const wchar_t* name, const KvResBuf* value) {
  if (!name)
    return Kvix::eKeyNotFound;
  // The name is resolved before the value is looked at, so an unknown name answers eKeyNotFound
  // even with a null value. A std::wstring is built here, unlike in getSysVar, because the store's
  // set takes one.
  const std::wstring key = upper(name);
  const SysVarDesc* desc = findDesc(key);
  if (!desc)
    return Kvix::eKeyNotFound;
  if (!value)
    return Kvix::eInvalidInput;
  // Variables read from the drawing's state (CVPORT) are not set by name.
  if (desc->get && !desc->set)
    return Kvix::eNotApplicable;
  const Kvix::ErrorStatus status = checkValue(*desc, *value);
  if (status != Kvix::eOk)
    return status;
  // The setter's own status is returned, and the store and the notification below are left out for
  // these variables.
  if (desc->set)
    return desc->set(*this, *value);
  // findDesc matched key with the row, so this overwrites the entry the constructor made and adds
  // none.
  m_sysVars->set(key, fromResBuf(desc->type, *value));
  // Sent after the store is updated, so that a reader told of the change gets the new value. It is
  // sent even when the new value equals the old one.
  notifyHeaderChange(desc->name);
  return Kvix::eOk;
}

// Names come in table order, read-only ones such as CVPORT included, so a name from this list is
// not necessarily accepted by setSysVar.
std::vector<std::wstring> KvDbDatabase::sysVarNames() const {
  std::vector<std::wstring> names;
  for (const SysVarDesc& desc : kSysVars)
    names.emplace_back(desc.name);
  return names;
}
