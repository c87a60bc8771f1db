#pragma once
// What the player sees of the park incidents and waves: the world marker with its ring and tap
// area, the edge arrow towards a marker out of view, the huge-diamonds offer, the older screen
// marker, and the wave banner.
#include <functional>
#include <string>

#include "app/base_panel.h"
#include "engine/camera.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/skeleton.h"
#include "engine/sprite.h"
#include "engine/subscription.h"
#include "engine/ui.h"

namespace game {

// The marker above an incident's target (pooled template MapGameEvent.prefab).
class MapGameEvent final : public eng::Component {
 public:
  ENG_COMPONENT(MapGameEvent)
  bool isInited = false;
  eng::Camera* mainCamera = nullptr;
  eng::GameObject* GameEventButton = nullptr;  // "GameEventButton"
  eng::SpriteRenderer* bottom = nullptr;       // "GameEventButton/Bottom": the ring, material float "_Fill"
  bool haveTargetPosition = false;
  bool flag = false;  // the button was in view at the last frame

  // Finds its parts and listens to onLevelChange (once per instance).
  void Init();
  void SetTargetPosition(eng::Vec3 position);
  void SetProgress(float fraction);
  void UpdateTransparency();
  void SetTransparencyZero();
  void SetTransparencyOne();
  // In view: the viewport point inside [0, 1] on both axes and in front of the camera. Out of view,
  // the viewport point goes to GameEventSystem x and y.
  bool IsInView(eng::Camera* camera, eng::Vec3 worldPosition);

  void Awake() override { Init(); }
  void Update() override;
  void OnDestroy() override;

 private:
  eng::Subscription levelListener_;  // onLevelChange, till the object goes
};

// The marker's tap area: a tap while an incident runs and no screen element is under the pointer
// settles the incident.
class EventClick final : public eng::Component {
 public:
  ENG_COMPONENT(EventClick)
  bool WantsPointer() const override { return true; }
  void OnPointerDown(const eng::PointerEventData& data) override;
};

// The arrow at the screen's edge that points at a marker out of view (panel 50).
class GameEventTempPopup final : public BasePanel {
 public:
  ENG_COMPONENT(GameEventTempPopup)
  eng::GameObject* GameEventButton = nullptr;
  eng::Image* imageBottom = nullptr;
  eng::Transform* leftTopPos = nullptr;
  eng::Transform* topPos = nullptr;
  eng::Transform* rightTopPos = nullptr;
  eng::Transform* left = nullptr;
  eng::Transform* right = nullptr;
  eng::Transform* leftBottomPos = nullptr;
  eng::Transform* bottomPos = nullptr;
  eng::Transform* rightBottomPos = nullptr;
  eng::Transform* skeletonArrow = nullptr;  // "GameEventButton/SkeletonArrow"

  void OnInit() override;
  void ShowPanel(const PanelParameterPtr& param) override;
  void UpdateTransparency();
  // Puts the button at the edge anchor of the marker's last viewport point and turns the arrow.
  void SetTargetPosition();
  void SetTransparencyZero();
  void SetTransparencyOne();
  void SetAutoCount(float fraction);
  void Update() override;
  void OnDestroy() override;

 private:
  eng::Subscription levelListener_;  // onLevelChange, till the object goes
};

// The offer of 25 diamonds for a rewarded ad after every second settled incident (panel 47).
class HugeDiamondsPopup final : public BasePanel {
 public:
  ENG_COMPONENT(HugeDiamondsPopup)
  static constexpr const char* kWatchToTheEnd = "请看完广告领取奖励";

  eng::Text* getText = nullptr;      // "VerticalFrame/GetText"
  eng::Button* receiveBtn = nullptr;  // "ReceiveBtn"
  eng::Button* closeBtn = nullptr;    // "CloseBtn"
  int32_t getNum = 25;

  void OnInit() override;
  void ShowPanel(const PanelParameterPtr& param) override;
  void UpdateShow();
  void OnReceiveBtnBeClick();
  void Finish();
  void Failed();
  void OnCloseBtnBeClick();
};

// The older screen-space marker: registered, opened by nothing.
class GameEventPopup final : public BasePanel {
 public:
  ENG_COMPONENT(GameEventPopup)
  eng::Camera* mainCamera = nullptr;
  eng::GameObject* GameEventButton = nullptr;
  std::function<void()> onButtonPointDown;
  std::function<void()> onButtonPointUp;
  bool haveTargetPosition = false;
  eng::Vec3 targetPosition{};
  eng::Image* imageBottom = nullptr;
  eng::Image* imageTop = nullptr;
  eng::Transform* effectPosition = nullptr;
  eng::Ref<eng::GameObject> currentEffect;
  float num = 2;

  void OnInit() override;
  void ShowPanel(const PanelParameterPtr& param) override;
  void HidePanel() override;
  void SetTargetPosition(eng::Vec3 position);
  void SetAutoCount(float fraction);
  void SetInitiativeCount(float fraction);
  void UpdateTransparency();
  void SetTransparencyZero();
  void SetTransparencyOne();
  bool IsInView(eng::Camera* camera, eng::Vec3 worldPosition) const;
  void OnPointerDown(const eng::PointerEventData& data) override;
  void OnPointerUp(const eng::PointerEventData& data) override;
  void Update() override;
  void OnDestroy() override;

 private:
  eng::Subscription levelListener_;  // onLevelChange, till the object goes
};

// The wave banner (panel 48): the wave's name and description for 2.5 s.
class GameGainPopup final : public BasePanel {
 public:
  ENG_COMPONENT(GameGainPopup)
  eng::Text* nameText = nullptr;  // "NameText"
  eng::Text* desText = nullptr;   // "DesText"
  float time = 2.5f;
  float timeCounter = 2.5f;

  void OnInit() override;
  void ShowPanel(const PanelParameterPtr& param) override;
  void UpdateShow();
  void Update() override;
};

// The viewport test both markers share; writes nothing.
bool IsWorldPointInView(const eng::Camera* camera, eng::Vec3 worldPosition, eng::Vec3* viewport = nullptr);
// Registers the incident and wave components for the templates.
void RegisterGameEventComponents();

}  // namespace game
