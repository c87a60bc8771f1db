/*
 * Packs a command id and a body into one binary message and unpacks it again. Both directions
 * share IntToBytes and BytesToInt, which put the most significant byte first whatever the host's
 * byte order. Decode checks sizes before it cuts out the body, which is a view into the caller's
 * bytes and must not outlive them.
 */
#include "net/frame_codec.h"

#include <algorithm>

namespace game {

std::array<uint8_t, 4> FrameCodec::IntToBytes(int32_t value) {
  auto u = static_cast<uint32_t>(value);
  return {static_cast<uint8_t>(u >> 24), static_cast<uint8_t>(u >> 16), static_cast<uint8_t>(u >> 8),
          static_cast<uint8_t>(u)};
}

int32_t FrameCodec::BytesToInt(std::span<const uint8_t, 4> b) {
  // The bytes are widened to unsigned first, because shifting 0x80 or more by 24 as an int would
  // run into the sign bit. Bytes 0, 0, 1, 2 give 258.
  uint32_t u = (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | uint32_t{b[3]};
  return static_cast<int32_t>(u);
}

std::vector<uint8_t> FrameCodec::Encode(int32_t cmd, std::span<const uint8_t> body) {
  std::vector<uint8_t> out(kHeaderSize + body.size());
  auto put = [&out](size_t at, std::array<uint8_t, 4> b) { std::copy(b.begin(), b.end(), out.begin() + at); };
  // A 5-byte body is announced as 23.
  put(0, IntToBytes(static_cast<int32_t>(body.size() + kHeaderSize)));
  put(4, IntToBytes(cmd));
  out[8] = 0;
  out[9] = 1;
  put(10, IntToBytes(12));
  put(14, IntToBytes(3));
  std::copy(body.begin(), body.end(), out.begin() + kHeaderSize);
  return out;
}

std::optional<FrameCodec::Frame> FrameCodec::Decode(std::span<const uint8_t> message, std::string& error) {
  if (message.size() < kHeaderSize) {
    error = "frame of " + std::to_string(message.size()) + " bytes is shorter than its 18-byte header";
    return std::nullopt;
  }
  int32_t length = BytesToInt(message.subspan<0, 4>());
  Frame f;
  f.cmd = BytesToInt(message.subspan<4, 4>());
  // The length field is signed; a negative one is never a size.
  if (length < 0) {
    error = "frame length field " + std::to_string(length) + " is negative (command " + std::to_string(f.cmd) + ")";
    return std::nullopt;
  }
  auto promised = static_cast<size_t>(length);
  if (promised > message.size()) {
    error = "frame length field " + std::to_string(length) + " promises more than the " +
            std::to_string(message.size()) + " bytes received (command " + std::to_string(f.cmd) + ")";
    return std::nullopt;
  }
  // This comes before the next check, so a bare header passes even with a length of 0.
  if (message.size() == kHeaderSize) return f;  // the header alone: no body
  // Guards the subtraction below: 10 - 18 would wrap to a huge size_t.
  if (promised < kHeaderSize) {
    error = "frame length field " + std::to_string(length) + " is below the header size on a message of " +
            std::to_string(message.size()) + " bytes (command " + std::to_string(f.cmd) + ")";
    return std::nullopt;
  }
  // Bytes behind the promised length are ignored.
  f.body = message.subspan(kHeaderSize, promised - kHeaderSize);
  return f;
}

}  // namespace game
