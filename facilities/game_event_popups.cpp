// The incident marker and tap, the edge arrow, the huge-diamonds offer, the older screen marker
// and the wave banner.
#include "facilities/game_event_popups.h"

#include <cmath>

#include "app/audio_service.h"
#include "app/common_manager.h"
#include "app/event_service.h"
#include "app/ui_system.h"
#include "economy/ad_system.h"
#include "economy/main_manager.h"
#include "economy/prop_item_system.h"
#include "engine/alive.h"
#include "engine/countdown.h"
#include "engine/input.h"
#include "engine/time.h"
#include "engine/ui_events.h"
#include "facilities/game_event_system.h"
#include "facilities/game_event_three.h"
#include "park/level_mode.h"

namespace game {

namespace {

constexpr const char* kTransparencyOp = "UpdateTransparency";

// The pointer lies over an element of the screen canvas (the test the level pictures make too).
bool PointerOverScreen() { return eng::EventSystem::IsPointerOverUI(eng::Input::pointerPosition()); }

// Alpha and raycasts change together: a group at alpha 0 that still blocked raycasts would swallow
// taps unseen. The panel itself stays open, so its Update goes on running.
void SetGroup(BasePanel& panel, float alpha, bool blocks) {
  if (!panel.canvasGroup) return;
  panel.canvasGroup->alpha = alpha;
  panel.canvasGroup->blocksRaycasts = blocks;
}

}  // namespace

bool IsWorldPointInView(const eng::Camera* camera, eng::Vec3 p, eng::Vec3* viewport) {
  // The viewport output is not written in this case, so a caller must have given it a value
  // beforehand.
  if (!camera) return true;  // nothing to be out of view of
  const eng::Vec3 vp = camera->WorldToViewportPoint(p);
  if (viewport) *viewport = vp;
  const eng::Vec3 delta = p - camera->transform()->position();
  const float length = delta.Length();
  // A point less than 0.00001 from the camera gets a zero direction instead of a division by
  // almost nothing; facing is then 0 and the point counts as out of view.
  const eng::Vec3 dir = length > 0.00001f ? delta / length : eng::Vec3{};
  const eng::Vec3 f = camera->forward();
  // The dot product is positive for a point ahead of the camera and negative for one behind. The
  // viewport x and y alone do not tell the two apart.
  const float facing = dir.x * f.x + dir.y * f.y + dir.z * f.z;
  return vp.x >= 0 && vp.x <= 1 && vp.y >= 0 && vp.y <= 1 && facing > 0;
}

// ------------------------------------------------------------------ MapGameEvent

void MapGameEvent::Init() {
  // Awake and GameEventBase::StageMarker both call Init on a marker. The flag is not cleared on
  // return to the pool, so a reused marker keeps its parts and its one listener.
  if (isInited) return;
  isInited = true;
  mainCamera = eng::Camera::main();
  GameEventButton = Lookup<eng::GameObject>("GameEventButton");
  bottom = Lookup<eng::SpriteRenderer>("GameEventButton/Bottom");
  levelListener_ = EventService::Instance().Subscribe(Events::onLevelChange, this, kTransparencyOp,
                                                      eng::WhileAlive(this, &MapGameEvent::UpdateTransparency));
}

void MapGameEvent::OnDestroy() {
  levelListener_.Reset();
}

void MapGameEvent::SetTargetPosition(eng::Vec3 position) {
  transform()->SetPosition(position);
  haveTargetPosition = true;
  // The arrow panel has no link to the marker: it reads the target point from GameEventSystem when
  // it slides along a screen edge.
  GameEventSystem::Instance().targetPosition = position;
  // A marker from the pool may still have its button switched off by SetTransparencyZero.
  if (GameEventButton) GameEventButton->SetActive(true);
}

void MapGameEvent::SetProgress(float fraction) {
  // The fraction is the share of the countdown already used: 0 when the marker is staged, 1 when
  // the incident times out.
  if (bottom) bottom->SetMaterialFloat("_Fill", fraction);
  GameEventSystem::Instance().progress = fraction;
}

void MapGameEvent::UpdateTransparency() {
  if (LevelMode::Open())
    SetTransparencyZero();
  else
    SetTransparencyOne();
}

void MapGameEvent::SetTransparencyZero() {
  if (GameEventButton) GameEventButton->SetActive(false);
}

void MapGameEvent::SetTransparencyOne() {
  if (GameEventButton) GameEventButton->SetActive(true);
}

bool MapGameEvent::IsInView(eng::Camera* camera, eng::Vec3 worldPosition) {
  eng::Vec3 vp;
  const bool in = IsWorldPointInView(camera, worldPosition, &vp);
  // The stored point changes just while the marker is out of view, since that is when the arrow
  // needs it. Without a camera the result is true, so the unset vp is never published.
  if (!in) {
    GameEventSystem& ges = GameEventSystem::Instance();
    ges.x = vp.x;
    ges.y = vp.y;
  }
  return in;
}

void MapGameEvent::Update() {
  // ExitGameEvent clears haveTargetPosition before the marker goes to the pool, so a marker that
  // waits for reuse neither moves the shared values nor opens the arrow.
  if (!haveTargetPosition || !MainManager::Instance().currentGameEvent || LevelMode::Open()) return;
  mainCamera = eng::Camera::main();
  if (!GameEventButton) return;
  flag = IsInView(mainCamera, GameEventButton->transform()->position());
  // The flag must be stored before the arrow panel is opened below: the panel's ShowPanel makes it
  // visible on condition that this flag is false.
  GameEventSystem::Instance().flag = flag;
  UISystem& ui = UISystem::Instance();
  if (flag) {
    // This runs every frame, so the arrow is hidden or opened just when its present state differs
    // from the one needed.
    if (BasePanel* arrow = ui.CachedShown(PanelType::GameEventTempPopup)) arrow->HidePanel();
  } else if (!ui.CachedShown(PanelType::GameEventTempPopup)) {
    ui.OpenPanelDetached(PanelType::GameEventTempPopup, nullptr);
  }
}

// ------------------------------------------------------------------ EventClick

void EventClick::OnPointerDown(const eng::PointerEventData&) {
  MainManager& mm = MainManager::Instance();
  if (!mm.currentGameEvent || PointerOverScreen()) return;
  // Settling the incident reports to MainManager, which may drop currentGameEvent during the call;
  // this copy keeps the object alive until the call returns.
  std::shared_ptr<GameEventBase> running = mm.currentGameEvent;
  running->OnGameEventFinish();
}

// ------------------------------------------------------------------ GameEventTempPopup

void GameEventTempPopup::OnInit() {
  BasePanel::OnInit();
  GameEventButton = Lookup<eng::GameObject>("GameEventButton");
  imageBottom = Lookup<eng::Image>("GameEventButton/ImageBottom");
  // A missing anchor becomes null here, and SetTargetPosition then leaves the button where it was.
  auto anchor = [this](const char* name) {
    eng::GameObject* go = Lookup<eng::GameObject>(name);
    return go ? go->transform() : nullptr;
  };
  leftTopPos = anchor("LeftTopPos");
  topPos = anchor("TopPos");
  rightTopPos = anchor("RightTopPos");
  left = anchor("Left");
  right = anchor("Right");
  leftBottomPos = anchor("LeftBottomPos");
  bottomPos = anchor("BottomPos");
  rightBottomPos = anchor("RightBottomPos");
  skeletonArrow = anchor("GameEventButton/SkeletonArrow");
  // A subscription already held is kept, so a second OnInit does not add another listener.
  if (!levelListener_)
    levelListener_ = EventService::Instance().Subscribe(Events::onLevelChange, this, kTransparencyOp,
                                                        eng::WhileAlive(this, &GameEventTempPopup::UpdateTransparency));
}

void GameEventTempPopup::OnDestroy() {
  levelListener_.Reset();
}

void GameEventTempPopup::ShowPanel(const PanelParameterPtr& param) {
  BasePanel::ShowPanel(param);
  UpdateTransparency();
}

void GameEventTempPopup::UpdateTransparency() {
  // There is a third outcome: with no level open, but no incident or a marker in view, neither
  // branch runs and the panel keeps its last transparency.
  if (LevelMode::Open())
    SetTransparencyZero();
  else if (MainManager::Instance().currentGameEvent && !GameEventSystem::Instance().flag)
    SetTransparencyOne();
}

void GameEventTempPopup::SetTransparencyZero() { SetGroup(*this, 0, false); }

void GameEventTempPopup::SetTransparencyOne() {
  SetGroup(*this, 1, true);
  transform()->SetAsLastSibling();
}

void GameEventTempPopup::SetAutoCount(float fraction) {
  if (imageBottom) imageBottom->SetFillAmount(fraction);
}

void GameEventTempPopup::Update() {
  if (!isShow || LevelMode::Open() || !MainManager::Instance().currentGameEvent) return;
  SetTargetPosition();
}

// The viewport plane is cut into eight fields around the screen. A corner field uses its anchor as
// it stands, while a side field slides its anchor along the edge to stay level with the target.
// For example x = 1.3 and y = 0.4 pick the right anchor, angle 180, and follow the target's y.
void GameEventTempPopup::SetTargetPosition() {
  const GameEventSystem& ges = GameEventSystem::Instance();
  const float x = ges.x, y = ges.y;
  auto inside = [](float v) { return v > 0 && v < 1; };
  enum class Follow { none, x, y };
  struct Pick {
    eng::Transform* anchor;
    float angle;
    Follow follow;
  };
  Pick pick{nullptr, 0, Follow::none};
  // The angles grow by 45 from the left edge round by the bottom: left 0, bottom left 45, bottom
  // 90, right 180, top 270, top left 315.
  if (x > 1 && y < 0) pick = {rightBottomPos, 135, Follow::none};
  else if (inside(x) && y < 0) pick = {bottomPos, 90, Follow::x};
  else if (x < 0 && y < 0) pick = {leftBottomPos, 45, Follow::none};
  else if (x > 1 && inside(y)) pick = {right, 180, Follow::y};
  else if (x < 0 && inside(y)) pick = {left, 0, Follow::y};
  else if (x > 1 && y > 1) pick = {rightTopPos, 225, Follow::none};
  else if (inside(x) && y > 1) pick = {topPos, 270, Follow::x};
  else if (x < 0 && y > 1) pick = {leftTopPos, 315, Follow::none};
  // A point exactly on a border line, or within the view rectangle, matches no case; the button
  // and the arrow keep their last place.
  if (!pick.anchor) return;
  if (pick.follow != Follow::none) {
    // The screen canvas is in pixels: the marker's world point is taken to the screen first.
    const eng::Camera* camera = eng::Camera::main();
    const eng::Vec3 target = camera ? camera->WorldToScreenPoint(ges.targetPosition) : ges.targetPosition;
    // One axis of the anchor is overwritten and the other stays as laid out, so repeated moves do
    // not add up. A bottom anchor at (500, 40) with a target at screen x 640 goes to (640, 40).
    eng::Vec3 p = pick.anchor->position();
    if (pick.follow == Follow::x)
      p.x = target.x;
    else
      p.y = target.y;
    pick.anchor->SetPosition(p);
  }
  // The anchor is read again because it may just have been moved.
  if (GameEventButton) GameEventButton->transform()->SetPosition(pick.anchor->position());
  if (skeletonArrow) skeletonArrow->SetRotationZ(pick.angle);
}

// ------------------------------------------------------------------ HugeDiamondsPopup

void HugeDiamondsPopup::OnInit() {
  BasePanel::OnInit();
  getText = Lookup<eng::Text>("VerticalFrame/GetText");
  receiveBtn = Lookup<eng::Button>("ReceiveBtn");
  closeBtn = Lookup<eng::Button>("CloseBtn");
  if (receiveBtn) receiveBtn->onClick.AddListener([this] { OnReceiveBtnBeClick(); });
  if (closeBtn) closeBtn->onClick.AddListener([this] { OnCloseBtnBeClick(); });
  // UpdateShow prints this field and Finish pays it out, so the promised and the granted amount
  // stay equal.
  getNum = 25;
}

void HugeDiamondsPopup::ShowPanel(const PanelParameterPtr& param) {
  BasePanel::ShowPanel(param);
  UpdateShow();
}

void HugeDiamondsPopup::UpdateShow() {
  if (getText) getText->text = "x" + std::to_string(getNum);
}

void HugeDiamondsPopup::OnReceiveBtnBeClick() {
  AudioService::Instance().PlayDetached("UIButtonClick");
  // Nothing is paid at the tap. Finish and Failed are handed over as the two outcomes: Finish
  // grants the diamonds and closes the panel, Failed shows a tip and leaves the panel open for
  // another try.
  AdSystem::Instance().PlayAdFor(AdType::HugeDiamondsPopup, this,
                                 &HugeDiamondsPopup::Finish, &HugeDiamondsPopup::Failed);
}

void HugeDiamondsPopup::Finish() {
  MainManager::Instance().AddItem("1001", getNum);
  HidePanel();
  if (receiveBtn) PropItemSystem::Instance().PlayFlyAnimation(receiveBtn->transform(), PropItemType::Diamond, 6);
}

void HugeDiamondsPopup::Failed() {
  // The tip is placed 2 units above the button, or above the panel's own origin if the button was
  // not found.
  const eng::Vec3 at = receiveBtn ? receiveBtn->transform()->position() : transform()->position();
  CommonManager::Instance().ShowTips(kWatchToTheEnd, at + eng::Vec3{0, 2, 0});
}

void HugeDiamondsPopup::OnCloseBtnBeClick() {
  AudioService::Instance().PlayDetached("UIButtonClick");
  HidePanel();
}

// ------------------------------------------------------------------ GameEventPopup

void GameEventPopup::OnInit() {
  BasePanel::OnInit();
  GameEventButton = Lookup<eng::GameObject>("GameEventButton");
  imageBottom = Lookup<eng::Image>("GameEventButton/ImageBottom");
  imageTop = Lookup<eng::Image>("GameEventButton/ImageTop");
  if (eng::GameObject* go = Lookup<eng::GameObject>("GameEventButton/EffectPosition")) effectPosition = go->transform();
  mainCamera = eng::Camera::main();
  if (!levelListener_)
    levelListener_ = EventService::Instance().Subscribe(Events::onLevelChange, this, kTransparencyOp,
                                                        eng::WhileAlive(this, &GameEventPopup::UpdateTransparency));
}

void GameEventPopup::OnDestroy() {
  levelListener_.Reset();
}

void GameEventPopup::ShowPanel(const PanelParameterPtr& param) {
  // Both rings are emptied before the base class shows the panel, so the fill of an earlier
  // showing does not appear.
  SetAutoCount(0);
  SetInitiativeCount(0);
  BasePanel::ShowPanel(param);
  transform()->SetSiblingIndex(1);
  UpdateTransparency();
}

void GameEventPopup::HidePanel() {
  BasePanel::HidePanel();
  // The effect is switched off and forgotten, neither destroyed nor pooled here; the next showing
  // needs currentEffect set anew.
  if (eng::GameObject* effect = currentEffect.get()) effect->SetActive(false);
  currentEffect = nullptr;
}

void GameEventPopup::SetTargetPosition(eng::Vec3 position) {
  targetPosition = position;
  haveTargetPosition = true;
}

void GameEventPopup::SetAutoCount(float fraction) {
  if (imageBottom) imageBottom->SetFillAmount(fraction);
}

void GameEventPopup::SetInitiativeCount(float fraction) {
  if (imageTop) imageTop->SetFillAmount(fraction);
}

void GameEventPopup::UpdateTransparency() {
  if (LevelMode::Open())
    SetTransparencyZero();
  else
    SetTransparencyOne();
}

void GameEventPopup::SetTransparencyZero() { SetGroup(*this, 0, false); }
void GameEventPopup::SetTransparencyOne() { SetGroup(*this, 1, true); }

bool GameEventPopup::IsInView(eng::Camera* camera, eng::Vec3 worldPosition) const {
  return IsWorldPointInView(camera, worldPosition);
}

void GameEventPopup::OnPointerDown(const eng::PointerEventData&) {
  // Calling an empty std::function throws, and nothing obliges the owner to set either callback.
  if (onButtonPointDown) onButtonPointDown();
}

void GameEventPopup::OnPointerUp(const eng::PointerEventData&) {
  if (onButtonPointUp) onButtonPointUp();
}

void GameEventPopup::Update() {
  if (!isShow || !haveTargetPosition || !GameEventButton) return;
  SetTransparencyZero();
  mainCamera = eng::Camera::main();
  const eng::Vec3 screen = mainCamera ? mainCamera->WorldToScreenPoint(targetPosition) : targetPosition;
  eng::Transform* parent = GameEventButton->transform()->parent();
  // The button sits 50 pixels above the target: a screen point (300, 200) gives (300, 250, 0). The
  // next line takes it into the parent's space, because the position is set as a local one.
  const eng::Vec3 world{screen.x, screen.y + 50, 0};
  GameEventButton->transform()->SetLocalPosition(parent ? parent->InverseTransformPoint(world) : world);
  // The effect follows a child of the button, so it has to be placed after the button has moved.
  if (eng::GameObject* effect = currentEffect.get(); effect && effectPosition)
    effect->transform()->SetPosition(effectPosition->position());
}

// ------------------------------------------------------------------ GameGainPopup

void GameGainPopup::OnInit() {
  BasePanel::OnInit();
  nameText = Lookup<eng::Text>("NameText");
  desText = Lookup<eng::Text>("DesText");
  time = 2.5f;
  timeCounter = 2.5f;
}

void GameGainPopup::ShowPanel(const PanelParameterPtr& param) {
  BasePanel::ShowPanel(param);
  UpdateShow();
}

void GameGainPopup::UpdateShow() {
  const auto& data = MainManager::Instance().currentGameGainEventData;
  // Without wave data the texts keep what they showed before.
  if (!data) return;
  if (nameText) nameText->text = data->name;
  if (desText) desText->text = data->describe;
}

void GameGainPopup::Update() {
  if (!isShow) return;
  // The counter is filled in OnInit and not in ShowPanel, so a later showing begins with whatever
  // Repeat left in it. Frames in which the banner is hidden do not count.
  if (!eng::Countdown::Repeat(timeCounter, eng::Time::deltaTime(), time)) return;
  HidePanel();
}

// ------------------------------------------------------------------ registration

void RegisterGameEventComponents() {
  using eng::ComponentRegistry;
  ComponentRegistry::Register<MapGameEvent>("MapGameEvent");
  ComponentRegistry::Register<EventClick>("EventClick");
  ComponentRegistry::Register<GameEventTempPopup>("GameEventTempPopup");
  ComponentRegistry::Register<HugeDiamondsPopup>("HugeDiamondsPopup");
  ComponentRegistry::Register<GameEventPopup>("GameEventPopup");
  ComponentRegistry::Register<GameGainPopup>("GameGainPopup");
  // This component belongs to the third incident and not to the panels above; it is registered
  // here so that one call covers them all.
  ComponentRegistry::Register<EventThreeThiefEffect>("EventThreeThiefEffect");
}

}  // namespace game
