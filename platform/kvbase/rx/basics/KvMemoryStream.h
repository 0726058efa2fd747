// A stream of bytes in memory: writes append or overwrite at the position, reads take bytes from it, and the
// position moves past what was read or written. Reading past the end throws KvError eInvalidInput and moves
// nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class KvMemoryStream {
 public:
  // The stream starts empty with room for initialSize bytes.
  explicit KvMemoryStream(size_t initialSize = 0);

  void putByte(uint8_t value);
  void putBytes(std::span<const uint8_t> bytes);
  // Little-endian words.
  void putUInt16(uint16_t value);
  void putUInt32(uint32_t value);
  void getBytes(std::span<uint8_t> out);

  uint64_t tell() const { return m_position; }
  uint64_t length() const { return m_bytes.size(); }
  bool isEof() const { return m_position >= m_bytes.size(); }
  // Moves the position to an offset from the start, at most the length.
  void seek(uint64_t offset);
  void rewind() { m_position = 0; }
  const uint8_t* data() const { return m_bytes.data(); }

 private:
  std::vector<uint8_t> m_bytes;
  size_t m_position = 0;
};
