/*
 * Drives one board spot of a map scene from the record it is bound to. SetData binds the record
 * and listens to two of its events: a data change reveals the board and reloads its picture, and a
 * bubble change restarts the bubble. A bubble runs through a timed wait, a pulse and then the
 * collection, and StopBubble can cut it during the wait or the pulse. The camera flight hangs on a
 * flag in AdvertisingSystem that the boards share.
 */
#include "facilities/advertising_object.h"

#include "app/asset_service.h"
#include "app/event_service.h"
#include "app/guide_hooks.h"
#include "app/pool_service.h"
#include "app/ui_system.h"
#include "economy/data_manager.h"
#include "economy/main_manager.h"
#include "economy/prop_item_system.h"
#include "engine/alive.h"
#include "engine/invoke.h"
#include "engine/listeners.h"
#include "engine/log.h"
#include "engine/template.h"
#include "engine/tween.h"
#include "facilities/advertising_system.h"
#include "facilities/facility_common.h"

namespace game {

void AdvertisingObject::Awake() {
  virtualCamera = eng::GameObject::Find("VirtualCamera");
  advertisingBoard = Lookup<eng::GameObject>("AdvertisingBoard");
  spriteRenderer = Lookup<eng::SpriteRenderer>("AdvertisingBoard");
  leftAnimation = Lookup<eng::SkeletonAnimation>("AdvertisingBoard/LeftStarAnim");
  rightAnimation = Lookup<eng::SkeletonAnimation>("AdvertisingBoard/RightStarAnim");
  bubbleAnimation = Lookup<eng::SkeletonAnimation>("AdvertisingBoard/BubbleAnimation");
  eng::Activate(bubbleAnimation, false);
  eng::Activate(leftAnimation, false);
  eng::Activate(rightAnimation, false);
}

void AdvertisingObject::Unsubscribe() {
  dataListener_.Reset();
  bubbleListener_.Reset();
}

// The old listeners go before the record is replaced, so a rebound board no longer reacts to its
// former record. A null record leaves the board unbound and its picture as it was.
void AdvertisingObject::SetData(std::shared_ptr<AdvertisingData> data) {
  Unsubscribe();
  advertisingData = std::move(data);
  if (!advertisingData) return;
  // Sets the visibility without flight or stars. OnDataChanged plays those only when it finds the
  // board still inactive at status 2, so a board unlocked before the binding appears quietly.
  if (advertisingBoard) advertisingBoard->SetActive(advertisingData->status == 2);
  CheckAndSetBordImage();
  dataListener_ = eng::Subscribe(advertisingData, &AdvertisingData::onAdvertisingDataChange,
                                 eng::WhileAlive(this, &AdvertisingObject::OnDataChanged));
  bubbleListener_ = eng::Subscribe(advertisingData, &AdvertisingData::onBubbleChanged,
                                   eng::WhileAlive(this, &AdvertisingObject::UpdateBubble));
  // A bubble that came due while the map was not shown (its counting held since) is shown now.
  UpdateBubble();
}

void AdvertisingObject::OnExitMap() {
  Unsubscribe();
  StopBubble();
  eng::Activate(bubbleAnimation, false);
}

void AdvertisingObject::CheckAndSetBordImage() {
  if (!advertisingData || !AssetService::Instance().loader()) return;
  // Renew makes a load still under way stale, so after two quick picture changes only the later
  // picture is set.
  eng::FireAndForget(LoadPicture(pictureLoads_.Renew(this), advertisingData->contractImage),
                     "AdvertisingObject picture");
}

// The path is taken by value because the record's string may change while the load waits.
eng::Task<void> AdvertisingObject::LoadPicture(eng::Fresh<AdvertisingObject> self, std::string path) {
  auto sprite = co_await AssetService::Instance().GetAsset<eng::Sprite>(path);
  // A picture that fails to load leaves the one shown.
  if (!self || !sprite || !self->spriteRenderer) co_return;
  self->spriteRenderer->SetSprite(sprite);
}

void AdvertisingObject::OnDataChanged() {
  if (!advertisingData) return;
  // The inactive check makes the reveal happen once: the change that brings status 2 switches the
  // board on, and later changes, such as a new contract, only reload the picture.
  if (advertisingData->status == 2 && advertisingBoard && !advertisingBoard->activeSelf()) {
    advertisingBoard->SetActive(true);
    PlayAnimation();
    EventService::Instance().CallEvent(Events::CallAdvertisingRedDotUpdate);
    // A contracted board counts while still locked: a bubble that came due then shows now.
    UpdateBubble();
  }
  CheckAndSetBordImage();
}

void AdvertisingObject::PlayStar(eng::SkeletonAnimation* star) {
  if (!star) return;
  star->gameObject()->SetActive(true);
  // Twice in all: the second run is queued behind the first and hides the star when it ends.
  star->animationState().SetAnimation(0, "animation", false);
  if (auto again = star->animationState().AddAnimation(0, "animation", false, 0))
    again->Complete.Add([go = eng::Ref<eng::GameObject>(star->gameObject())](eng::TrackEntry&) {
      if (go) go->SetActive(false);
    });
}

void AdvertisingObject::PlayAnimation() {
  auto& system = AdvertisingSystem::Instance();
  // The first board revealed while the flag is set takes the flight and clears it below, so
  // several boards revealed together move the camera once. Without the flag the stars stay off
  // too.
  if (!system.virtualCameraMove) return;
  if (virtualCamera && advertisingBoard) {
    eng::Transform* cam = virtualCamera->transform();
    const eng::Vec3 board = advertisingBoard->transform()->position();
    // The camera keeps its own z and only slides over the board. The guide is told on arrival,
    // while the stars start at once.
    eng::Tweens::Move(cam, {board.x, board.y, cam->position().z}, kCameraFlight).OnComplete([] { GuideHooks::Tell(GuideCue::AdvertisingBoardReached); });
  }
  PlayStar(leftAnimation);
  PlayStar(rightAnimation);
  system.virtualCameraMove = false;
}

void AdvertisingObject::UpdateBubble() {
  if (!advertisingData || !bubbleAnimation) return;
  // This return comes before StopBubble, so a call for another map or a locked board leaves the
  // bubble as it stands.
  if (MainManager::Instance().currentMapIndex != advertisingData->mapIndex || advertisingData->status != 2) return;
  // SetData, OnDataChanged and the bubble event can all lead here. Clearing the earlier wait and
  // pulse first keeps two collections from running side by side.
  StopBubble();
  bubbleAnimation->gameObject()->SetActive(advertisingData->bubbleStatus != 0);
  // Any status but 0 shows the bubble, but only 1 starts the collection.
  if (advertisingData->bubbleStatus != 1) return;
  // A timed wait on the scaled clock, then the same pulse as a stall bubble's.
  eng::Invoke(this, "AutoHideBubble", kBubbleWait, eng::WhileAlive(this, &AdvertisingObject::AutoHideBubble));
}

void AdvertisingObject::AutoHideBubble() {
  if (!bubbleAnimation) return;
  facility::PulseBubble(bubbleAnimation->gameObject(), eng::WhileAlive(this, &AdvertisingObject::CollectBubble));
}

void AdvertisingObject::StopBubble() {
  eng::CancelInvoke(this, "AutoHideBubble");
  if (!bubbleAnimation) return;
  // A pulse cut short leaves no collection behind and the bubble at its size.
  eng::Tweens::KillAll(bubbleAnimation->gameObject());
  bubbleAnimation->transform()->SetLocalScale({1, 1, 1});
}

void AdvertisingObject::CollectBubble() {
  // The status is tested again because time has passed since the wait began. Once it is 0, a
  // further call sends no icons.
  if (!bubbleAnimation || !advertisingData || advertisingData->bubbleStatus != 1) return;
  advertisingData->SetBubbleStatus(0);
  bubbleAnimation->gameObject()->SetActive(false);
  eng::Vec3 from = bubbleAnimation->transform()->position();
  from.y -= 3;
  PropItemSystem::Instance().PlayFlyAnimation(from, PropItemType::Paper, 3);
}

}  // namespace game
