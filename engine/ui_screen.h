#pragma once
// The simulated screen. Canvas units are pixels of this reference resolution, and an overlay
// canvas spans it exactly, so a UI element's world position is its screen pixel position.
// One size for the whole engine: this reads and writes the camera module's ScreenSize.

namespace eng {

class Screen {
 public:
  static constexpr int kDefaultWidth = 1080;
  static constexpr int kDefaultHeight = 1920;

  static int width();
  static int height();
  // Also re-places the root canvases on the new screen centre.
  static void SetSize(int width, int height);
};

}  // namespace eng
