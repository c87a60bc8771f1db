#pragma once
// The frame of every websocket message to and from the game server.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace game {

// One websocket message is one frame: big-endian length (header included), command id, then the
// constants 1 (16 bits), 12 and 3, then the protobuf body.
struct FrameCodec {
  static constexpr size_t kHeaderSize = 18;

  struct Frame {
    int32_t cmd = 0;
    std::span<const uint8_t> body;  // inside the decoded message; empty for no body
  };

  static std::vector<uint8_t> Encode(int32_t cmd, std::span<const uint8_t> body);
  // The frame inside `message`, or none with the reason in `error`. Never reads past the message.
  static std::optional<Frame> Decode(std::span<const uint8_t> message, std::string& error);

  static std::array<uint8_t, 4> IntToBytes(int32_t value);
  static int32_t BytesToInt(std::span<const uint8_t, 4> bytes);
};

}  // namespace game
