/*
 * Fills the panel before it appears, and once the player confirms, hands over to work that
 * outlives the visible panel. The shown record is kept in touristData; confirming hides the panel,
 * tweens the camera rig, and the tween's end starts a timed loop that spawns pooled tourists from
 * that record. Because loads, the tween and the delays all span frames, the coroutines hold Refs
 * and test them after a wait, and the spawning also checks that the map it began with is still in
 * front.
 */
#include "park/tourist_get_popup.h"

#include "app/asset_service.h"
#include "app/audio_service.h"
#include "app/guide_hooks.h"
#include "app/pool_service.h"
#include "config/config_service.h"
#include "economy/data_manager.h"
#include "engine/alive.h"
#include "engine/log.h"
#include "engine/random.h"
#include "park/camera_control.h"
#include "park/device_popup.h"
#include "park/map_controller.h"
#include "park/map_obj.h"
#include "park/touris_system.h"

namespace game {

namespace {
AMapObj* MapInFront() { return MapController::Exists() ? MapController::Instance().currentMapObj.get() : nullptr; }
}  // namespace

void TouristGetPopup::OnInit() {
  BasePanel::OnInit();
  nameText = Lookup<eng::Text>("NameText");
  icon = Lookup<eng::Image>("Icon");
  confirmBtn = Lookup<eng::Button>("ConfirmBtn");
  if (confirmBtn) confirmBtn->onClick.AddListener([this] { OnConfirmBtnBeClick(); });
  bubbleExpressionType.clear();
  bubbleExpressionType = {TourisExpressionType::cry, TourisExpressionType::angry, TourisExpressionType::amazed};
}

void TouristGetPopup::ShowPanel(const PanelParameterPtr& param) {
  eng::FireAndForget(ShowSequence(eng::Ref<TouristGetPopup>(this), param), "TouristGetPopup.ShowPanel");
}

eng::Task<void> TouristGetPopup::ShowSequence(eng::Ref<TouristGetPopup> self, PanelParameterPtr param) {
  if (auto* p = dynamic_cast<const TouristGetPanelParameter*>(param.get()); p && p->data) {
    self->touristData = p->data;
    // Waiting here keeps the panel hidden until name and portrait are in place. Without a usable
    // record the panel is shown as it stands and touristData keeps its earlier value.
    co_await self->UpdateShow(p->data->id);
    if (!self) co_return;
    AudioService::Instance().PlayDetached("GetItemPopup");
  }
  // The qualified call reaches the base version; a virtual call would land in this class's
  // ShowPanel and start the sequence again.
  self->BasePanel::ShowPanel(param);
  self->FirstGuideShow();
}

eng::Task<void> TouristGetPopup::UpdateShow(std::string id) {
  // A member coroutine does not keep its object alive, so the Ref is taken before the first wait
  // and tested before icon is touched.
  eng::Ref<TouristGetPopup> self(this);
  const auto& table = ConfigService::Instance().touristConfig;
  const config::TouristConfigData* row = table ? table->GetDataByID(id) : nullptr;
  if (!row) {
    eng::Log::Warning("won tourist without a table row: " + id);
    co_return;
  }
  if (nameText) nameText->text = row->name;
  auto sprite = co_await AssetService::Instance().GetAsset<eng::Sprite>(row->sprite);
  if (self && sprite && self->icon) self->icon->SetSprite(sprite);
}

void TouristGetPopup::FirstGuideShow() { GuideHooks::Tell(GuideCue::TouristGetShown); }

void TouristGetPopup::OnConfirmBtnBeClick() {
  AudioService::Instance().PlayDetached("UIButtonClick");
  HidePanel();
  eng::GameObject* rig = eng::GameObject::Find("VirtualCamera");
  // Only x and y glide to the target; z stays at the camera's current target depth.
  const float z = CameraControl::Exists() ? CameraControl::Instance().targetPostion.z : CameraControl::kStartPosition.z;
  if (!rig) {
    // Without the camera rig the tourists still come.
    OnGuide16Complete();
    return;
  }
  // WhileAlive ties the callback to this popup, which may be destroyed during the one-second move.
  eng::Tweens::Move(rig->transform(), {kCameraTarget.x, kCameraTarget.y, z}, kCameraTime).OnComplete(
      eng::WhileAlive(this, &TouristGetPopup::OnGuide16Complete));
}

void TouristGetPopup::OnGuide16Complete() {
  allNum = eng::Random::RangeInclusive(3, 5);
  if (touristData)
    eng::StartSequence(this, ExecuteEveryFiveSeconds(eng::Ref<TouristGetPopup>(this), touristData, allNum),
                       "TouristGetPopup.ExecuteEveryFiveSeconds");
  // Told as soon as the sending has been started, not when the last tourist is out, and also when
  // there is no record to send.
  GuideHooks::Tell(GuideCue::TouristsCalled);
}

eng::Task<void> TouristGetPopup::ExecuteEveryFiveSeconds(eng::Ref<TouristGetPopup> self,
                                                         std::shared_ptr<TourisData> data, int32_t count) {
  // With a count of 4, tourists are requested at about 0, 1, 2 and 3 seconds. A skipped tick still
  // uses up its turn, so fewer may arrive.
  for (int32_t i = 0; i < count; ++i) {
    if (!self) co_return;
    self->CreateTouris(data);
    co_await eng::Delay(kSendInterval);
  }
}

eng::Vec3 TouristGetPopup::GetBornPoint() {
  AMapObj* map = MapInFront();
  if (!map || map->normalBornPoints.size() < 2 || !map->normalBornPoints[1]) return {};
  return map->normalBornPoints[1]->position();
}

void TouristGetPopup::CreateTouris(std::shared_ptr<TourisData> data) {
  // Mid-switch there is no map in front: this tick sends nobody.
  if (!data || !MapInFront()) return;
  // Detached, so a slow prefab load does not hold back the next tick.
  eng::FireAndForget(SendOne(eng::Ref<TouristGetPopup>(this), std::move(data)), "TouristGetPopup.CreateTouris");
}

eng::Task<void> TouristGetPopup::SendOne(eng::Ref<TouristGetPopup> self, std::shared_ptr<TourisData> data) {
  eng::Ref<AMapObj> map(MapInFront());
  if (!map || map->normalEnters.empty() || !map->touristArea) co_return;
  // The index stays in range because the list was found non-empty above and Range leaves out its
  // upper bound.
  eng::Transform* enter = map->normalEnters[static_cast<size_t>(
      eng::Random::Range(0, static_cast<int>(map->normalEnters.size())))];
  const bool special = data->typeIndex != 1;
  auto prefab = co_await TourisSystem::GetTouristGoByType(special ? 1 : 0);
  // The map may have been left while the template loaded.
  if (!self || !map || map.get() != MapInFront() || !prefab) co_return;
  eng::GameObject* go = PoolService::Instance().Spawn(prefab, {0, 0, 0}, 0, map->touristArea);
  auto* tourist = go ? go->GetComponent<TourisObjBase>() : nullptr;
  if (!tourist) co_return;
  // The tourist can be destroyed or returned to the pool while the light loads, hence the Ref and
  // the inPool test after the wait.
  eng::Ref<TourisObjBase> touris(tourist);
  tourist->OnInit();
  tourist->SetData(data, map.get());
  tourist->SetExpression(TourisExpressionType::normal);
  auto light = co_await AssetService::Instance().GetAsset<eng::Template>(TouristLight::kPath);
  if (!self || !touris || !map || touris->inPool()) co_return;
  if (light) {
    eng::Transform* showArea = touris->showArea ? touris->showArea : touris->Lookup<eng::Transform>("ShowArea");
    if (eng::GameObject* glow = PoolService::Instance().Spawn(light, {0, 0, 0}, 0, showArea)) {
      glow->transform()->SetParent(showArea, false);
      glow->transform()->SetLocalPosition({0, 0, 0});
      if (auto* l = glow->GetComponent<TouristLight>()) l->lightDestroyTime = kLightTime;
    }
  }
  if (!special) {
    touris->SetChangeTime();
    // The draw has 101 equally likely values, so a crowdBubbleChangeNum of 30 gives a bubble in 31
    // cases of 101.
    const int draw = eng::Random::RangeInclusive(0, 100);
    if (draw <= touris->crowdBubbleChangeNum && !self->bubbleExpressionType.empty()) {
      self->ebubbleType = self->bubbleExpressionType[static_cast<size_t>(
          eng::Random::Range(0, static_cast<int>(self->bubbleExpressionType.size())))];
      touris->SetExpressionBubble(self->ebubbleType);
      touris->SetChangeBubbleTime(kBubbleTime);
    }
  }
  touris->transform()->SetParent(enter, false);
  // Placed after the change of parent, so that the born point is the position that remains.
  touris->transform()->SetPosition(GetBornPoint());
  const eng::Vec3 target = enter->position();
  touris->SetMoveTarget(target.x, target.y);
  map->tourisObjs.push_back(touris);
  // Counted last, so attempts dropped by an earlier return do not show in sentCount.
  ++self->sent_;
}

}  // namespace game
