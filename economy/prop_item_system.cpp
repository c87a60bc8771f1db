/*
 * Flies pooled icons from a world point to a counter on the main panel. Each launch is a detached
 * coroutine that awaits the prefab, spawns under the panel, starts the sprite load, then moves the
 * icon under its counter and starts a tween; the tween's completion plays the sound and returns
 * the icon to the pool. Other things can change during each await, so the panel and counter are
 * looked up afterwards and a burst tests its references before using them. A launch that finds no
 * counter returns its icons itself, because no tween will.
 */
#include "economy/prop_item_system.h"

#include <vector>

#include "app/asset_service.h"
#include "app/audio_service.h"
#include "app/pool_service.h"
#include "app/ui_system.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/tween.h"

namespace game {

namespace {
eng::Transform* MainPanelRoot() {
  BasePanel* main = UISystem::Panel(PanelType::MainPanel);
  return main ? main->transform() : nullptr;
}

eng::Task<PropFlyItem*> Create(const char* prefabPath, eng::Vec3 position) {
  auto prefab = co_await AssetService::Instance().GetAsset<eng::Template>(prefabPath);
  // Looked up after the await, because the panel may have appeared or gone while the template was
  // loading.
  eng::Transform* root = MainPanelRoot();
  // A template that failed was reported once by the asset store; each later icon does without.
  if (!prefab) co_return nullptr;
  if (!root) {
    eng::Log::Warning("reward icon not created: no main screen");
    co_return nullptr;
  }
  eng::GameObject* go = PoolService::Instance().Spawn(prefab, {0, 0, 0}, 0, root);
  // An instance without the component could never fly or return itself, so it goes back to the
  // pool here.
  PropFlyItem* item = go ? go->GetComponent<PropFlyItem>() : nullptr;
  if (!item) {
    PoolService::Instance().Despawn(go);
    co_return nullptr;
  }
  go->transform()->SetPosition(position);
  co_return item;
}

void ReturnAll(std::vector<eng::Ref<PropFlyItem>>& items) {
  // An icon destroyed during a wait leaves an empty reference, which is passed over.
  for (auto& r : items)
    if (r) PoolService::Instance().Despawn(r->gameObject());
}

eng::Task<void> Burst(eng::Vec3 start, PropItemType type, int count) {
  std::vector<eng::Ref<PropFlyItem>> items;
  // The cast needs a count that is not negative; PlayFlyAnimation has already turned away zero and
  // below.
  items.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    // Icons are made one after another, and none moves until the whole burst exists. One failure
    // ends the burst and returns those already made.
    PropFlyItem* item = co_await PropItemSystem::CreatePropFlyItem(start);
    if (!item) {
      ReturnAll(items);
      co_return;
    }
    // Only the first icon carries the sound, so a burst is heard once, when its earliest icon
    // lands.
    item->SetData(type, i == 0);
    items.emplace_back(item);
  }
  eng::Transform* target = PropItemSystem::GetTargetPropItemParent(type);
  if (!target) {
    // Flying to nowhere would leave the icons hanging on the screen.
    eng::Log::Warning("reward icons have no counter icon to fly to");
    ReturnAll(items);
    co_return;
  }
  // Landings are staggered: six icons take 1.0, 1.2, 1.4, 1.6, 1.8 and 2.0 s. The step is added
  // for a vanished icon too, so the others keep their times.
  float duration = 1.0f;
  for (auto& r : items) {
    if (r) {
      // With the counter as parent, local zero is the counter's own origin, so the flight ends
      // there even if the panel moves.
      r->transform()->SetParent(target, true);
      r->FlyT2({0, 0, 0}, duration);
    }
    duration += 0.2f;
  }
}

eng::Task<void> Single(eng::Vec3 start, PropItemType type) {
  PropFlyItem* item = co_await PropItemSystem::CreatePropFlyObject(start);
  if (!item) co_return;
  item->SetData(type, true);
  eng::Transform* target = PropItemSystem::GetTargetPropItemParent(type);
  if (!target) {
    eng::Log::Warning("reward icon has no counter icon to fly to");
    PoolService::Instance().Despawn(item->gameObject());
    co_return;
  }
  item->transform()->SetParent(target, true);
  item->FlyT2({0, 0, 0}, 1.0f);
}
}  // namespace

// ------------------------------------------------------------------ PropFlyItem

void PropFlyItem::SetData(PropItemType type, bool audio) {
  // The object may come from an earlier flight, so its type, image and sound flag are all set
  // again here.
  propItemType = type;
  image = gameObject()->GetComponent<eng::Image>();
  // Set only once the sprite has arrived: a flight that ends before its picture is silent.
  audioFlag = false;
  eng::FireAndForget(ApplySprite(redraws_.Renew(this), type, audio), "PropFlyItem.SetData");
}

eng::Task<void> PropFlyItem::ApplySprite(eng::Fresh<PropFlyItem> self, PropItemType type, bool audio) {
  auto sprite = co_await PropItemSystem::GetPropItemImage(type);
  // Tested before any member is touched: this coroutine is static and reaches the item only
  // through the token.
  if (!self) co_return;
  if (self->image) self->image->SetSprite(sprite);
  self->audioFlag = audio;
}

void PropFlyItem::FlyT2(eng::Vec3 localTarget, float duration) {
  // The tween's callback holds a reference it can test instead of a bare this, since the item may
  // be gone by the time the tween completes.
  eng::Ref<PropFlyItem> self(this);
  eng::Tweens::LocalMove(transform(), localTarget, duration).SetEase(eng::Ease::InBack).OnComplete([self] {
    if (!self) return;
    if (self->audioFlag) {
      if (self->propItemType == PropItemType::Diamond)
        AudioService::Instance().PlayDetached("FlyDiamond");
      else if (self->propItemType == PropItemType::Paper)
        AudioService::Instance().PlayDetached("FlyMoney");
    }
    // Last step, since the pool may hand the object to another flight from here on.
    PoolService::Instance().Despawn(self->gameObject());
  });
}

// ------------------------------------------------------------------ PropItemSystem

void PropItemSystem::PlayFlyAnimation(eng::Vec3 startPosition, PropItemType type, int count) {
  if (count <= 0) return;
  eng::FireAndForget(Burst(startPosition, type, count), "PropItemSystem.PlayFlyAnimation");
}

void PropItemSystem::PlayFlyAnimation(eng::Transform* from, PropItemType type, int count) {
  if (!from) return;
  // The position is read now, so the source may move or disappear while the icons load.
  PlayFlyAnimation(from->position(), type, count);
}

void PropItemSystem::PlayFlyAnimation(eng::Vec3 startPosition, PropItemType type) {
  eng::FireAndForget(Single(startPosition, type), "PropItemSystem.PlayFlyAnimation");
}

eng::Task<PropFlyItem*> PropItemSystem::CreatePropFlyItem(eng::Vec3 startPosition) {
  // One engine for every icon, so the icons of a burst do not share one offset.
  const float x = static_cast<float>(eng::Random::Visual().Range(-1, 1));
  const float y = static_cast<float>(eng::Random::Visual().Range(3, 5));
  // A start at (2, 5, 0) puts the icon at x 1 or 2 and y 8 or 9.
  co_return co_await Create(kBurstPrefab, startPosition + eng::Vec3{x, y, 0});
}

eng::Task<PropFlyItem*> PropItemSystem::CreatePropFlyObject(eng::Vec3 startPosition) {
  co_return co_await Create(kSinglePrefab, startPosition);
}

eng::Task<std::shared_ptr<eng::Sprite>> PropItemSystem::GetPropItemImage(PropItemType type) {
  switch (type) {
    case PropItemType::Paper:
      co_return co_await AssetService::Instance().GetAsset<eng::Sprite>(kBankNoteSprite);
    case PropItemType::Diamond:
      co_return co_await AssetService::Instance().GetAsset<eng::Sprite>(kDiamondSprite);
  }
  // Reached only by a value outside the enum; the icon then gets no sprite.
  co_return nullptr;
}

eng::Transform* PropItemSystem::GetTargetPropItemParent(PropItemType type) {
  eng::Transform* root = MainPanelRoot();
  if (!root) return nullptr;
  eng::Transform* icon = root->Find(type == PropItemType::Diamond ? kDiamondIcon : kBankNoteIcon);
  // An icon under an inactive parent counts as missing too, so nothing flies to a hidden counter.
  return icon && icon->gameObject()->activeInHierarchy() ? icon : nullptr;
}

}  // namespace game
