#pragma once
#include <string>

#include "app/base_panel.h"
#include "engine/ui.h"

namespace game {

// The banner that scrolls the queued notices from right to left, one after the other, and hides
// itself once the queue is empty. It keeps running while hidden (hiding leaves it active).
class NoticePopup : public BasePanel {
 public:
  ENG_COMPONENT(NoticePopup)
  static constexpr float kStepPerFrame = 0.05f;  // world units, whatever the frame time

  void OnInit() override;
  void ShowPanel(const PanelParameterPtr& param) override;
  void Update() override;
  // An empty text is logged and leaves the shown text as it was.
  void SetData(const std::string& value);
  void MoveContent();
  // The world rectangle from the bottom-left to the top-right corner.
  static eng::Rect GetBounds(const eng::RectTransform* rt);

  eng::Image* background = nullptr;  // "Background"
  eng::Text* text = nullptr;         // "Background/Text"
  std::string content;               // the notice last set
};

}  // namespace game
