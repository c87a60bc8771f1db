/*
 * Sets up a level picture and turns presses on it into finds. Set-up fills the prop objects and
 * prop records held by QuickSpotSystem, paired by position, restores earlier finds and then spawns
 * a hook under each prop once the template has loaded. A tap or a short magnifier press looks up
 * that hook, which marks its record collected and passes it to the level screen. Scrolling shares
 * the tap cooldown with the finders through LevelController. Pictures and hooks are pooled, so
 * set-up has to reset what an earlier visit left behind.
 */
#include "minigame/level_objs.h"

#include <algorithm>

#include "app/asset_service.h"
#include "app/audio_service.h"
#include "app/pool_service.h"
#include "app/ui_system.h"
#include "economy/data_manager.h"
#include "engine/alive.h"
#include "engine/log.h"
#include "engine/physics2d.h"
#include "engine/time.h"
#include "engine/tween.h"
#include "minigame/level_controller.h"
#include "minigame/level_popup.h"
#include "minigame/quick_spot_system.h"

namespace game {

namespace {

constexpr const char* kPropTag = "LevelProp";
constexpr const char* kMagnifierTag = "LevelMagnifier";
constexpr const char* kFindSound = "FindFaultSound";

QuickSpotSystem& QS() { return QuickSpotSystem::Instance(); }

// The hint list or the reward screen is in front: the picture takes no finds.
bool PopupInFront() {
  auto& ui = UISystem::Instance();
  return ui.CachedShown(PanelType::LevelTipPopup) || ui.CachedShown(PanelType::LevelGetItemPopup);
}

// Each press on a prop or the magnifier takes up the level screen's strip scroller.
void TakeScrollRect() {
  // The scroller is kept in QuickSpotSystem so that the release, which does not look it up again,
  // can switch it back on.
  if (LevelPopup* popup = LevelPopup::Cached()) QS().scrollRect = popup->scrollRect;
}
void EnableScroll(bool on) {
  if (eng::ScrollRect* s = QS().scrollRect.get()) s->SetEnabled(on);
}

void EnableCollider(eng::GameObject* go, bool on) {
  if (!go) return;
  if (auto* c = go->GetComponent<eng::Collider2D>()) c->SetEnabled(on);
}

// The hook under a prop (its first child), when its prop is still to be found.
Hook* UnfoundHook(eng::GameObject* prop) {
  if (!prop || prop->transform()->childCount() == 0) return nullptr;
  // Relies on set-up emptying the prop and SpawnHooks putting the hook at sibling index 0. Until
  // the hook template has loaded there is no child, and the prop cannot be found yet.
  auto* hook = prop->transform()->GetChild(0)->gameObject()->GetComponent<Hook>();
  return hook && hook->hookData && !hook->hookData->isCollected ? hook : nullptr;
}

eng::Vec3 PointerWorld(const eng::PointerEventData& e) { return e.worldPosition; }

// Falls back to the engine's main camera when no object has that name or it carries no camera.
eng::Camera* MainCamera() {
  eng::GameObject* go = eng::GameObject::Find("Main Camera");
  eng::Camera* cam = go ? go->GetComponent<eng::Camera>() : nullptr;
  return cam ? cam : eng::Camera::main();
}

const LevelLayout kOne{"1001", {0, 1, -2}, 4.6f, true, ALevelObj::kHookPath, -1, false};
const LevelLayout kTwo{"1002", {0, 0.5f, -2}, 4.6f, true, ALevelObj::kHookPath, -1, false};
// A cooldown of 2 lets both a prop press and a press on the picture pass at once. The 1 of the
// next layout passes the prop check (below 1 is refused) but not the picture's check, which needs
// more than 1.
const LevelLayout kThree{"1003", {0, 1.3f, -2}, 6.45f, false, ALevelObj::kClickHookPath, 2, true};
const LevelLayout kFour{"1004", {0, 1.2f, -2}, 6.45f, false, ALevelObj::kClickHookPath, 1, false};

}  // namespace

const LevelLayout& LevelOneObj::Layout() const { return kOne; }
const LevelLayout& LevelTwoObj::Layout() const { return kTwo; }
const LevelLayout& LevelThreeObj::Layout() const { return kThree; }
const LevelLayout& LevelFourObj::Layout() const { return kFour; }

// ------------------------------------------------------------------ pictures

void ALevelObj::Awake() { FindParts(); }

void ALevelObj::FindParts() { bg = transform()->Find("Bg"); }

void AMagnifierLevelObj::FindParts() {
  ALevelObj::FindParts();
  hideImage = transform()->Find("Bg/DisplayImage/HideImage");
  displayImage = transform()->Find("Bg/DisplayImage");
  magnifierAll = transform()->Find("Magnifier");
}

void LevelThreeObj::FindParts() {
  ALevelObj::FindParts();
  // Looked up through bg, so the base lookup has to run first.
  balloon = bg ? bg->Find("Balloon") : nullptr;
}

void ALevelObj::CleanItems(eng::Transform* content) {
  if (!content) return;
  // Runs from the end so that the indexes still to visit stay valid if despawning takes a child
  // out of content.
  for (int i = content->childCount() - 1; i >= 0; --i) PoolService::Instance().Despawn(content->GetChild(i)->gameObject());
}

void AMagnifierLevelObj::OnInitAsync() {
  if (eng::Transform* m = transform()->Find("Magnifier/Magnifier")) QS().magnifier = m->gameObject();
  // A picture from the pool may still have the magnifier where it was last dragged, so each set-up
  // puts it back.
  if (magnifierAll) magnifierAll->SetPosition({0, 1, 0});
  ALevelObj::OnInitAsync();
}

// The order matters: the lists are filled first, then earlier finds replace records in them, then
// old children are cleared, and last the hooks are spawned from the finished lists.
void ALevelObj::OnInitAsync() {
  const LevelLayout& layout = Layout();
  auto& qs = QS();
  auto& controller = LevelController::Instance();
  if (bg) {
    bg->SetLocalPosition(layout.bgLocal);
    if (auto* follow = bg->gameObject()->GetComponent<QuickSpotFollow>()) {
      follow->minPosX = -layout.halfWidth;
      follow->maxPosX = layout.halfWidth;
      // Read after bg has been placed: scrolling writes lastY back as the height on every move, so
      // a value from before would make the picture jump at the first drag.
      follow->lastY = bg->position().y;
    }
  }
  // Replaces the cooldown EnterLevel has just set; a negative value keeps that one.
  if (layout.countTimeAtSetUp >= 0) {
    controller.intervalTime = 1;
    controller.countTime = layout.countTimeAtSetUp;
  }
  qs.levelProps = qs.GetSigleLevelData(layout.levelId);
  qs.objects.clear();
  if (layout.magnifier) {
    if (eng::Transform* hide = transform()->Find("Bg/DisplayImage/HideImage"))
      for (int i = 0; i < hide->childCount(); ++i) qs.objects.emplace_back(hide->GetChild(i)->gameObject());
  } else if (bg) {
    // In the tap levels props sit beside other children of bg, so the tag picks them out; the
    // magnifier levels take every child of HideImage.
    for (int i = 0; i < bg->childCount(); ++i)
      if (eng::GameObject* c = bg->GetChild(i)->gameObject(); c->CompareTag(kPropTag)) qs.objects.emplace_back(c);
  }
  // A mismatch is logged and set-up goes on. The loops stop at the shorter list: with 10 objects
  // and 8 records, the last 2 objects get no hook.
  if (qs.objects.size() != qs.levelProps.size())
    eng::Log::Warning(std::string("level ") + layout.levelId + ": " + std::to_string(qs.objects.size()) +
                      " prop objects for " + std::to_string(qs.levelProps.size()) + " props");
  const auto& pd = DataManager::Instance().playerData;
  std::shared_ptr<QuickSpotLevelData> record;
  if (pd) {
    for (size_t i = 0; i < pd->quickSpotLevelDatas.size(); ++i) {
      if (pd->quickSpotLevelDatas[i] && pd->quickSpotLevelDatas[i]->id == layout.levelId) {
        index = static_cast<int32_t>(i);
        record = pd->quickSpotLevelDatas[i];
        break;
      }
    }
  }
  // Earlier finds: the player's own found records stand in for the fresh ones. Every other prop
  // takes presses again: a picture from the pool keeps the colliders of its last visit, and a
  // record emptied since then must not leave props that can never be found.
  const size_t n = std::min(qs.objects.size(), qs.levelProps.size());
  for (size_t i = 0; i < n; ++i) {
    eng::GameObject* prop = qs.objects[i].get();
    EnableCollider(prop, true);
    if (!record) continue;
    for (const auto& found : record->quickSpotPropDatas) {
      if (!found || found->id != qs.levelProps[i]->id) continue;
      // The player's record takes over the slot, so the hook later given this slot reads its
      // collected state from there and shows green if it is set.
      qs.levelProps[i] = found;
      EnableCollider(prop, false);
      if (layout.balloon && found->id == kBalloonProp)
        if (eng::Transform* b = bg ? bg->Find("Balloon") : nullptr) b->gameObject()->SetActive(false);
      break;
    }
  }
  // Hooks of the last visit must go before new ones arrive, or UnfoundHook could meet an old one
  // holding another record.
  for (auto& prop : qs.objects)
    if (prop) CleanItems(prop->transform());
  // Renewing makes the token of an earlier set-up stale, so a template load still under way from
  // then adds no second set of hooks.
  eng::FireAndForget(SpawnHooks(setups_.Renew(this)), "ALevelObj.OnInitAsync");
}

// Static, with the picture passed as a token: after the wait the picture may be gone, so the token
// is tested before anything is placed. The path is copied beforehand for the same reason.
eng::Task<void> ALevelObj::SpawnHooks(eng::Fresh<ALevelObj> self) {
  const std::string path = self->Layout().hookPath;
  auto prefab = co_await AssetService::Instance().GetAsset<eng::Template>(path);
  // Left, or set up again, while the template loaded.
  if (!self || !prefab) co_return;
  auto& qs = QS();
  const size_t n = std::min(qs.objects.size(), qs.levelProps.size());
  for (size_t i = 0; i < n; ++i) {
    eng::GameObject* prop = qs.objects[i].get();
    if (!prop) continue;
    eng::GameObject* go = PoolService::Instance().Spawn(prefab, {0, 0, 0}, 0, prop->transform());
    if (!go) continue;
    go->transform()->SetParent(prop->transform(), false);
    // First child is the place UnfoundHook looks in.
    go->transform()->SetSiblingIndex(0);
    go->transform()->SetLocalPosition({0, 0, 0});
    if (auto* hook = go->GetComponent<Hook>()) hook->SetData(qs.levelProps[i]);
  }
}

void ALevelObj::ExitLevel() {
  // Bumped before the picture returns to the pool, so a pending hook load cannot fill a pooled
  // picture.
  setups_.Bump();
  PoolService::Instance().Despawn(gameObject());
}

void ALevelObj::Update() {
  // The open picture alone drives the controller, so the cooldown advances once a frame even if
  // another picture is still updating.
  if (LevelController::Instance().currentLevelObj.get() == this)
    LevelController::Instance().OnLevelUpdate(eng::Time::deltaTime());
}

// ------------------------------------------------------------------ hooks

void Hook::Awake() {
  if (eng::Transform* t = transform()->Find("GreenHook")) greenHook = t->gameObject();
  if (eng::Transform* t = transform()->Find("RedHook")) redHook = t->gameObject();
}

void Hook::SetData(std::shared_ptr<QuickSpotPropData> prop) {
  hookData = std::move(prop);
  if (greenHook) greenHook->SetActive(hookData && hookData->isCollected);
  // A pooled hook may still show the hint of its last use.
  if (redHook) redHook->SetActive(false);
}

void Hook::OnClick() {
  if (greenHook) greenHook->SetActive(true);
  if (redHook) redHook->SetActive(false);
  if (!hookData) return;
  // Set before the level screen is told, so that it sees the prop as collected; from here on
  // UnfoundHook also refuses this hook.
  hookData->isCollected = true;
  const eng::Vec3 at = greenHook ? greenHook->transform()->position() : transform()->position();
  if (LevelPopup* popup = LevelPopup::Cached()) popup->UpdateOnClick(hookData, at);
}

// Shows the hint without touching isCollected, so a hinted prop can still be found.
void Hook::AdsClick() {
  if (redHook) redHook->SetActive(true);
  if (greenHook) greenHook->SetActive(false);
}

// ------------------------------------------------------------------ finding by tap

void ClickLevelOnClick::OnPointerDown(const eng::PointerEventData&) {
  TakeScrollRect();
  if (PopupInFront()) return;
  EnableScroll(false);
  auto& controller = LevelController::Instance();
  // Checked after the strip was switched off, so a refused press holds the strip as well, until
  // the release. After an accepted press at 0, a press 0.4 seconds later is refused.
  if (controller.countTime < 1) return;
  AudioService::Instance().PlayDetached(kFindSound);
  // Spent before the hook is looked at: a press on a prop whose hook is not there yet costs the
  // cooldown too.
  controller.countTime = 0;
  if (Hook* hook = UnfoundHook(gameObject())) {
    // The click reaches the level screen, which may remove the prop, so it is held by a reference
    // and tested again before its collider is touched.
    eng::Ref<eng::GameObject> self(gameObject());
    hook->OnClick();
    if (self) EnableCollider(self.get(), false);
  }
}

void ClickLevelOnClick::OnPointerUp(const eng::PointerEventData&) { EnableScroll(true); }

// ------------------------------------------------------------------ finding with the magnifier

void DragMagnifyingGlass::OnPointerDown(const eng::PointerEventData& e) {
  TakeScrollRect();
  if (PopupInFront()) return;
  EnableScroll(false);
  eng::Transform* parent = transform()->parent();
  // The gap between finger and parent is kept so the magnifier does not jump under the finger.
  // With the parent at x 1 and the press at 1.5 the gap is 0.5; dragging to 3 puts the parent at
  // 2.5.
  dragOffset = PointerWorld(e) - (parent ? parent->position() : transform()->position());
  countTime = 0;
  pressed_ = true;
  pressFrame_ = eng::Time::frameCount();
}

void DragMagnifyingGlass::Update() {
  if (!pressed_ || PopupInFront()) return;
  // The frame of the press is left out, because its delta covers time from before the press. Time
  // also stands still while a popup is in front.
  if (eng::Time::frameCount() > pressFrame_) countTime += eng::Time::deltaTime();
}

void DragMagnifyingGlass::OnDrag(const eng::PointerEventData& e) {
  if (!pressed_ || PopupInFront()) return;
  EnableScroll(false);
  mousePosition = PointerWorld(e);
  if (eng::Transform* parent = transform()->parent()) parent->SetPosition(mousePosition - dragOffset);
}

void DragMagnifyingGlass::OnPointerUp(const eng::PointerEventData&) {
  const bool wasPressed = pressed_;
  pressed_ = false;
  EnableScroll(true);
  // The length of the press decides, not how far the finger moved: 0.15 seconds is a tap, 0.25 is
  // a drag. The strip is switched back on before this, so no early return leaves it off.
  if (!wasPressed || countTime > maxTime) return;
  Hook* hook = UnfoundHook(collisionGameObject.get());
  if (!hook) return;
  AudioService::Instance().PlayDetached(kFindSound);
  eng::Ref<eng::GameObject> prop = collisionGameObject;
  hook->OnClick();
  if (prop) EnableCollider(prop.get(), false);
}

void DragMagnifyingGlass::OnTriggerEnter2D(eng::Collider2D* other) {
  // With overlapping props the last one to report wins, since the stay callback comes here too.
  if (other && other->gameObject()->CompareTag(kPropTag)) collisionGameObject = other->gameObject();
}
void DragMagnifyingGlass::OnTriggerStay2D(eng::Collider2D* other) { OnTriggerEnter2D(other); }
void DragMagnifyingGlass::OnTriggerExit2D(eng::Collider2D* other) {
  // Leaving a prop that is not the remembered one changes nothing. If the remembered one is left
  // while another still touches, that one's next stay callback puts it in place.
  if (other && other->gameObject()->CompareTag(kPropTag) && collisionGameObject.get() == other->gameObject())
    collisionGameObject = nullptr;
}

void Drag::OnPointerDown(const eng::PointerEventData& e) {
  TakeScrollRect();
  if (PopupInFront()) return;
  EnableScroll(false);
  eng::Transform* parent = transform()->parent();
  dragOffset = e.worldPosition - (parent ? parent->position() : transform()->position());
}

void Drag::OnDrag(const eng::PointerEventData& e) {
  if (PopupInFront()) return;
  EnableScroll(false);
  mousePosition = e.worldPosition;
  if (eng::Transform* parent = transform()->parent()) parent->SetPosition(mousePosition - dragOffset);
}

void Drag::OnPointerUp(const eng::PointerEventData&) { EnableScroll(true); }

// ------------------------------------------------------------------ covers

void LevelGate::Awake() {
  spriteRenderer = gameObject()->GetComponent<eng::SpriteRenderer>();
  // The colour at start is kept as the base, so repeated fades change alpha and never drift in
  // tint.
  if (spriteRenderer) currentColor = spriteRenderer->color;
}

void LevelGate::SetAlpha(float a) {
  if (!spriteRenderer) return;
  eng::Color c = currentColor;
  c.a = a;
  spriteRenderer->color = c;
}

void LevelGate::OnTriggerEnter2D(eng::Collider2D* other) {
  if (other && other->gameObject()->CompareTag(kMagnifierTag)) SetAlpha(kSeeThrough);
}
void LevelGate::OnTriggerStay2D(eng::Collider2D* other) { OnTriggerEnter2D(other); }
void LevelGate::OnTriggerExit2D(eng::Collider2D* other) {
  if (other && other->gameObject()->CompareTag(kMagnifierTag)) SetAlpha(1);
}

// ------------------------------------------------------------------ scrolling

void QuickSpotFollow::Awake() {
  lastY = transform()->position().y;
  m_camera = MainCamera();
}

eng::Camera* QuickSpotFollow::Cam() {
  // Looked up again whenever the reference has gone empty, since the camera may be replaced while
  // the picture lives on.
  if (!m_camera) m_camera = MainCamera();
  return m_camera.get();
}

eng::Vec3 QuickSpotFollow::ScreenToWorld(eng::Vec2 screen) {
  eng::Camera* cam = Cam();
  return cam ? cam->ScreenToWorldPoint({screen.x, screen.y, 0}) : eng::Vec3{screen.x, screen.y, 0};
}

float QuickSpotFollow::ClampX(float value) const {
  // The view's edges, not its centre, must stay inside the bounds. With bounds of -4.6 to 4.6 and
  // a half view of 3.5, x runs from -1.1 to 1.1, so 2 becomes 1.1. A half view of 5 gives 0.4 and
  // -0.4, crossed limits, and the result is 0.
  const float lo = minPosX + cameraHalfWidth, hi = maxPosX - cameraHalfWidth;
  // A view wider than the picture: the picture stays centred rather than jumping between bounds.
  if (lo > hi) return (minPosX + maxPosX) / 2;
  if (value < lo) return lo;
  if (value > hi) return hi;
  return value;
}

void QuickSpotFollow::OnPointerDown(const eng::PointerEventData& e) {
  if (QuickSpotSystem::IsPointerOverGameObject()) return;
  // Measured at every press, because the camera's size and aspect may have changed since the last
  // one.
  if (eng::Camera* cam = Cam()) cameraHalfWidth = cam->orthographicSize * cam->aspect();
  OnPressTaken();
  if (mouseIsDrag) return;
  prevMousePos = e.position;
  mouseIsDrag = true;
  flagMoveSpeed = true;
}

void QuickSpotFollow2::OnPressTaken() {
  auto& controller = LevelController::Instance();
  // The sound plays here although nothing is found: a press beside the props costs the same wait
  // as a press on one.
  if (controller.countTime > 1) {
    AudioService::Instance().PlayDetached(kFindSound);
    controller.countTime = 0;
  }
}

void QuickSpotFollow::OnDrag(const eng::PointerEventData& e) {
  if (!mouseIsDrag || QuickSpotSystem::IsPointerOverGameObject()) return;
  curMousePosition = {e.position.x, e.position.y, 0};
  offset = ScreenToWorld(e.position) - ScreenToWorld(prevMousePos);
  offset.z = 0;
  const float dt = eng::Time::deltaTime();
  if (dt > 0) {
    // Move multiplies by the frame time again, so the picture travels exactly the finger's
    // distance: an offset of 0.2 in 0.02 seconds gives a speed of 10, and 10 times 0.02 is 0.2.
    // The speed itself is kept for the glide.
    Speed = offset * (1 / dt);
    // Zero speeds are skipped, so a finger that rests just before the release does not cancel the
    // glide.
    if (Speed.x != 0 || Speed.y != 0) flag = Speed;
    Move(Speed);
  } else {
    // No frame time, no velocity: the picture still follows the finger.
    MoveBy(offset);
  }
  prevMousePos = {curMousePosition.x, curMousePosition.y};
}

void QuickSpotFollow::OnPointerUp(const eng::PointerEventData&) {
  if (QuickSpotSystem::IsPointerOverGameObject() || !mouseIsDrag) return;
  mouseIsDrag = false;
  isTag = true;
}

void QuickSpotFollow::Update() {
  if (!isTag) return;
  // The first glide frame after a press starts from the last real drag velocity, once; later
  // frames slow down what is left.
  if (flagMoveSpeed) {
    flagMoveSpeed = false;
    Speed = flag;
  }
  // The rate is the share of speed left after one second, whatever the frame rate: 0.05 leaves 5
  // percent after a second and about 22 percent after half. A glide starting at 10 drops below the
  // stop speed after about 0.77 seconds.
  Speed = Speed * std::pow(decelerationRate, eng::Time::deltaTime());
  if (Speed.Length() < kStopSpeed) {
    Speed = {};
    // Cleared too, so a later press without any drag has no old velocity to glide on.
    flag = {};
  }
  Move(Speed);
}

void QuickSpotFollow::Move(eng::Vec3 velocity) {
  // A speed of exactly zero ends the glide, which is why Update sets it to zero below the stop
  // speed instead of letting it shrink on.
  if (Speed.Length() != 0)
    cc(velocity);
  else
    isTag = false;
}

void QuickSpotFollow::cc(eng::Vec3 velocity) { MoveBy(velocity * eng::Time::deltaTime()); }

void QuickSpotFollow::MoveBy(eng::Vec3 delta) {
  const eng::Vec3 p = transform()->position() + delta;
  x = ClampX(p.x);
  // Height is pinned to lastY, so the vertical part of a drag has no effect.
  transform()->SetPosition({x, lastY, p.z});
}

// ------------------------------------------------------------------ balloon

void Balloon::OnPointerDown(const eng::PointerEventData&) {
  eng::Transform* parent = transform()->parent();
  if (!parent || parent->childCount() == 0) return;
  // The target is read once, at the press; the flight does not follow that child if it moves
  // later.
  FlyTo(parent->GetChild(parent->childCount() - 1)->position(), kFlyTime);
}

void Balloon::FlyTo(eng::Vec3 target, float seconds) {
  // The picture can be left during the flight, so the callback is tied to this component's life.
  eng::Tweens::Move(transform(), target, seconds).OnComplete(eng::WhileAlive(this, &Balloon::MoveFinish));
}

void Balloon::MoveFinish() { gameObject()->SetActive(false); }

}  // namespace game
