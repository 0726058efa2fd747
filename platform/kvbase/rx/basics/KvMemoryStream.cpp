/*
 * Keeps bytes in a vector with one position that reads and writes share, so reading back what was
 * written needs a rewind or seek first. The word writers all go through putBytes, which alone
 * grows the vector. No method moves the position past the length.
 */
#include "kvbase/rx/basics/KvMemoryStream.h"

#include <algorithm>
#include <cstring>

#include "kvbase/rx/basics/KvError.h"

KvMemoryStream::KvMemoryStream(size_t initialSize) { m_bytes.reserve(initialSize); }

void KvMemoryStream::putBytes(std::span<const uint8_t> bytes) {
  const size_t end = m_position + bytes.size();
  if (end > m_bytes.size())
    m_bytes.resize(end);
  std::copy(bytes.begin(), bytes.end(), m_bytes.begin() + static_cast<ptrdiff_t>(m_position));
  m_position = end;
}

void KvMemoryStream::putByte(uint8_t value) { putBytes(std::span<const uint8_t>(&value, 1)); }

void KvMemoryStream::putUInt16(uint16_t value) {
  const uint8_t bytes[2] = {uint8_t(value), uint8_t(value >> 8)};
  putBytes(bytes);
}

void KvMemoryStream::putUInt32(uint32_t value) {
  const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
  putBytes(bytes);
}

void KvMemoryStream::getBytes(std::span<uint8_t> out) {
  // The subtraction cannot wrap, as the position is at most the length; at 8 of 10 bytes, a read
  // of 3 throws.
  if (out.size() > m_bytes.size() - m_position)
    throw KvError(Kvix::eInvalidInput, "read past the end of a memory stream");
  std::memcpy(out.data(), m_bytes.data() + m_position, out.size());
  m_position += out.size();
}

void KvMemoryStream::seek(uint64_t offset) {
  m_position = static_cast<size_t>(std::min<uint64_t>(offset, m_bytes.size()));
}
