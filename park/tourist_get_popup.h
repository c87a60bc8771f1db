#pragma once
// The won-tourist popup: the new type's name and portrait; confirming glides the park camera to
// the park and sends three to five tourists of the type in, one a second.
#include <cstdint>
#include <memory>
#include <vector>

#include "app/base_panel.h"
#include "economy/map_records.h"
#include "engine/math.h"
#include "engine/task.h"
#include "engine/tween.h"
#include "engine/ui.h"
#include "park/touris_obj.h"

namespace game {

class TouristGetPanelParameter : public PanelParameter {
 public:
  std::shared_ptr<TourisData> data;
};

class TouristGetPopup : public BasePanel {
 public:
  ENG_COMPONENT(TouristGetPopup)
  static constexpr eng::Vec2 kCameraTarget{-7.5f, -2.5f};
  static constexpr float kCameraTime = 1;
  static constexpr float kSendInterval = 1;
  static constexpr float kLightTime = 15;
  static constexpr float kBubbleTime = 10;

  std::shared_ptr<TourisData> touristData;
  eng::Text* nameText = nullptr;     // "NameText"
  eng::Image* icon = nullptr;        // "Icon"
  eng::Button* confirmBtn = nullptr;  // "ConfirmBtn"
  int32_t allNum = 0;
  std::vector<TourisExpressionType> bubbleExpressionType;
  TourisExpressionType ebubbleType = TourisExpressionType::normal;

  void OnInit() override;
  void ShowPanel(const PanelParameterPtr& param) override;
  eng::Task<void> UpdateShow(std::string id);
  void OnConfirmBtnBeClick();
  void OnGuide16Complete();
  // Sends one tourist of the type into the map in front; nothing when no map is in front.
  void CreateTouris(std::shared_ptr<TourisData> data);
  // The map in front's second normal born point ("bornPointTwo").
  static eng::Vec3 GetBornPoint();
  void FirstGuideShow();

  // Tourists sent since the popup was created (for the console and tests).
  int sentCount() const { return sent_; }

 private:
  static eng::Task<void> ShowSequence(eng::Ref<TouristGetPopup> self, PanelParameterPtr param);
  // Every second, one tourist, allNum times; a tick without a map in front sends none.
  static eng::Task<void> ExecuteEveryFiveSeconds(eng::Ref<TouristGetPopup> self, std::shared_ptr<TourisData> data,
                                                 int32_t count);
  static eng::Task<void> SendOne(eng::Ref<TouristGetPopup> self, std::shared_ptr<TourisData> data);
  int sent_ = 0;
};

}  // namespace game
