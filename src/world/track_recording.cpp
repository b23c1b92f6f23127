#include "world/track_recording.h"

#include <cstring>

#include "platform/fs/byte_order.h"

namespace vexor {
namespace {

// Bytes of records in the buffer. Kept as a count from the buffer's start,
// so that a write end outside the buffer cannot be represented.
size_t g_written = 0;

}  // namespace

void track_recording_reset() { g_written = 0; }

bool track_recording_append(const int32_t (&pose)[kTrackRecordValues]) {
  // Room for the record and the absolute slot that follows it.
  if (g_written + 2 * kTrackRecordBytes > kTrackBufferBytes) return false;
  uint8_t* record = arena().track_buffer + g_written;
  uint8_t* base = record + kTrackRecordBytes;
  // An empty recording differences against zero, so record 0 is absolute.
  if (g_written == 0) std::memset(record, 0, kTrackRecordBytes);
  for (int i = 0; i < kTrackRecordValues; ++i) {
    const uint32_t previous = load_le32(record + 4 * i);
    const uint32_t now = static_cast<uint32_t>(pose[i]);
    store_le32(base + 4 * i, now);
    store_le32(record + 4 * i, now - previous);
  }
  g_written += kTrackRecordBytes;
  return true;
}

std::span<const uint8_t> track_recording() { return {arena().track_buffer, g_written}; }

}  // namespace vexor
