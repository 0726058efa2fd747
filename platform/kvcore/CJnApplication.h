// The application object: the user-interface language, the edition, whether the navigation cube may be shown at
// all, and the application's own frame (the window objects of views that belong to no document).
#pragma once

#include <string>

#include "kvcore/CJnDocumentManager.h"

class CJnApplication {
 public:
  // The language of the user interface as a tag ("en-US").
  const std::wstring& languageTag() const { return m_languageTag; }
  void setLanguageTag(std::wstring tag) { m_languageTag = std::move(tag); }
  // True when the host forbids the navigation cube in every view.
  bool isNaviCubeForbidden() const { return m_naviCubeForbidden; }
  void setNaviCubeForbidden(bool forbidden) { m_naviCubeForbidden = forbidden; }
  CJnFrame& frame() { return m_frame; }
  // The product's edition, as its product information names it.
  const std::wstring& editionName() const { return m_editionName; }
  void setEditionName(std::wstring name) { m_editionName = std::move(name); }

 private:
  std::wstring m_languageTag = L"en-US";
  bool m_naviCubeForbidden = false;
  std::wstring m_editionName = L"Standard";
  CJnFrame m_frame;
};
