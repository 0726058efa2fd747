// Documents, their views, frames and window objects.
#include "kvcore/CJnDocumentManager.h"

#include <algorithm>

#include "kvcore/CJnApplication.h"
#include "kvcore/CJnSystem.h"

// Only counts the notices; the code is ignored here.
void CJnWindow::onRegenerated(int32_t code) { ++m_regenNotices; }

CJnWindow* CJnFrame::addWindow(void* windowHandle, uint32_t messageId) {
  return addWindow(std::make_unique<CJnWindow>(windowHandle, messageId));
}

CJnWindow* CJnFrame::addWindow(std::unique_ptr<CJnWindow> window) {
  if (!window)
    return nullptr;
  m_windows.push_back(std::move(window));
  // The frame owns the window, and the returned pointer stays valid while others are added, since
  // growth moves the owning pointers and not the windows.
  return m_windows.back().get();
}

bool CJnFrame::removeWindow(const CJnWindow* window) {
  // Erasing the owning pointer destroys the window, so the caller's pointer dangles after a true
  // answer. An unknown or null window removes nothing and gives false.
  return std::erase_if(m_windows, [window](const auto& held) { return held.get() == window; }) != 0;
}

KvDbDatabase* CJnView::database() const { return m_document ? m_document->database() : nullptr; }

CJnView* CJnViewHolder::addView(CJnWindow* window) {
  // The new view takes over the holder's document, through which CJnView::database() later finds
  // its drawing; a holder without one yields views whose database is null.
  m_views.push_back(std::make_unique<CJnView>(m_document, window));
  return m_views.back().get();
}

bool CJnViewHolder::removeView(const CJnView* view) {
  return std::erase_if(m_views, [view](const auto& held) { return held.get() == view; }) != 0;
}

CJnDocument::CJnDocument() : m_database(KvRxObjectImpl<KvDbDatabase>::createObject()) {}

CJnDocument::CJnDocument(KvDbDatabase* database) : m_database(database) {}

CJnDocumentManager::CJnDocumentManager() = default;

CJnDocumentManager::~CJnDocumentManager() { closeAll(); }

CJnDocument* CJnDocumentManager::openDocument(KvDbDatabase* database) {
  // A null database makes the document create a fresh one of its own.
  m_documents.push_back(database ? std::make_unique<CJnDocument>(database) : std::make_unique<CJnDocument>());
  m_current = m_documents.back().get();
  return m_current;
}

bool CJnDocumentManager::closeDocument(CJnDocument* document) {
  const auto found = std::find_if(m_documents.begin(), m_documents.end(),
                                  [document](const auto& held) { return held.get() == document; });
  if (found == m_documents.end())
    return false;
  // The successor is chosen before the erase, while the neighbours can still be reached from the
  // iterator. The document opened just before takes over, or the next one if the first is closed:
  // with A, B, C open, closing C or A makes B current, and closing a sole document leaves none.
  if (m_current == document) {
    if (found != m_documents.begin())
      m_current = std::prev(found)->get();
    else
      m_current = std::next(found) != m_documents.end() ? std::next(found)->get() : nullptr;
  }
  m_documents.erase(found);
  return true;
}

void CJnDocumentManager::closeAll() {
  // Cleared first, so that m_current does not point at a destroyed document while the list is
  // emptied.
  m_current = nullptr;
  // Newest first, so that a database shared by two documents outlives the document that opened it later.
  while (!m_documents.empty())
    m_documents.pop_back();
}

bool CJnDocumentManager::setCurDocument(CJnDocument* document) {
  if (!document) {
    m_current = nullptr;
    return true;
  }
  // The pointer is only compared with the held documents and not followed, so one already closed
  // is refused and the current document stays as it was.
  for (const auto& held : m_documents) {
    if (held.get() == document) {
      m_current = document;
      return true;
    }
  }
  return false;
}

CJnDocument* CJnDocumentManager::documentAt(size_t index) const {
  return index < m_documents.size() ? m_documents[index].get() : nullptr;
}

CJnDocument* CJnDocumentManager::documentOf(const KvDbDatabase* database) const {
  for (const auto& held : m_documents) {
    // When two documents share a database, the one opened first is found.
    if (held->database() == database)
      return held.get();
  }
  return nullptr;
}

CJnFrame* currentHostFrame() {
  CJnSystem* system = CJnSystem::instance();
  // The current document's frame takes precedence; the application's own frame serves when no
  // document is current, and null is returned only when there is no application either.
  if (CJnDocument* current = system->documentManager()->curDocument())
    return &current->frame();
  CJnApplication* application = system->application();
  return application ? &application->frame() : nullptr;
}
