#pragma once
#include <string_view>

namespace eng {

// A warning a peer can make repeat as fast as it sends: written at most once a second of unscaled
// game time; the next one written counts the ones left out meanwhile. One per kind of warning.
class RepeatedWarning {
 public:
  void Write(std::string_view text);
  // Warnings left out since the last one written.
  int skipped() const { return skipped_; }

 private:
  double lastAt_ = 0;
  bool written_ = false;
  int skipped_ = 0;
};

}  // namespace eng
