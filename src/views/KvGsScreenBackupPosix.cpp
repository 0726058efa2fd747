// Without Windows there is no window to copy: a backup holds no picture, and the real-time pan always draws.
#include "views/KvGsScreenBackup.h"

struct KvGsScreenBackup::Picture {};

KvGsScreenBackup::KvGsScreenBackup(intptr_t windowDC, int32_t, int32_t) : m_windowDC(windowDC) {}
KvGsScreenBackup::~KvGsScreenBackup() = default;
void KvGsScreenBackup::resize(int32_t, int32_t) {}
bool KvGsScreenBackup::holdsPicture() const { return false; }
void KvGsScreenBackup::capture(intptr_t, int32_t, int32_t) {}
void KvGsScreenBackup::present(intptr_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) const {}
