/*
 * Carries a pooled tourist figure from its spawn to its return: it finds its parts once, resets
 * its state for each spawn, keeps the waypoints that steering follows, shows moods through
 * pictures loaded in the background, and holds the figure still during incidents. OnInit must
 * precede SetData, which works on the parts found there, and SetData must precede SetExpression,
 * which may read the table row of the new type. The ordinary figure changes its eyes and has a
 * separate bubble, while the special one shows its moods in the bubble alone. ReturnPool undoes
 * what the next spawn would not reset.
 */
#include "park/touris_obj.h"

#include <algorithm>
#include <string>

#include "app/asset_service.h"
#include "app/pool_service.h"
#include "config/config_service.h"
#include "engine/countdown.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/skeleton.h"
#include "engine/time.h"
#include "park/map_obj.h"
#include "park/touris_system.h"

namespace game {

namespace {

eng::Task<void> LoadPicture(eng::Ref<eng::SpriteRenderer> renderer, std::string path, bool showObject) {
  auto sprite = co_await AssetService::Instance().GetAsset<eng::Sprite>(std::move(path));
  // The renderer may be destroyed during the load, so it is checked only after the wait.
  if (!renderer || !sprite) co_return;  // a failed load keeps the picture shown before
  renderer->SetSprite(std::move(sprite));
  // Activated after the new sprite is in place, so a bubble doesn't reappear with its former
  // picture.
  if (showObject) renderer->gameObject()->SetActive(true);
}

// Relies on the order of the enum: normal (0), crowd (1) and wait (2) have no bubble picture, and
// angry (3) is the first that does. A mood inserted before angry would move this limit.
bool Hides(TourisExpressionType type) { return static_cast<int32_t>(type) <= 2; }

// The mood bubbles, the ordinary figure's second set and the special figure's only one.
void FillBubbleMoods(std::vector<std::string>& angry, std::vector<std::string>& amazed, std::vector<std::string>& snicker,
                     std::vector<std::string>& query, std::vector<std::string>& cry, std::vector<std::string>& seeTheFun) {
  // Each count has to match the numbered pictures in the folder; one too many lets a draw pick a
  // path that can't load, and the old picture stays.
  angry = TourisObjBase::PictureList("Bubbleangry", 6);
  amazed = TourisObjBase::PictureList("Bubbleamazed", 4);
  snicker = TourisObjBase::PictureList("Bubblesnicker", 6);
  query = TourisObjBase::PictureList("Bubblequery", 4);
  cry = TourisObjBase::PictureList("Bubblecry", 4);
  seeTheFun = TourisObjBase::PictureList("Bubbleseefun", 4);
}

}  // namespace

// ------------------------------------------------------------------ TourisObjBase

std::vector<std::string> TourisObjBase::PictureList(const char* base, int count) {
  std::vector<std::string> list;
  list.reserve(static_cast<size_t>(count));
  for (int i = 1; i <= count; ++i) list.push_back(std::string(kPictureFolder) + base + "_" + std::to_string(i) + ".png");
  return list;
}

void TourisObjBase::OnInit() {
  // A figure reused from the pool keeps the parts it found the first time.
  if (isInited) return;
  showArea = transform()->Find("ShowArea");
  myRigidbody = gameObject()->GetComponent<eng::Rigidbody2D>();
  steered_ = transform();
  myCollider = gameObject()->GetComponent<eng::CircleCollider2D>();
  sortingGroup = gameObject()->GetComponent<eng::SortingGroup>();
  isInited = true;
}

void TourisObjBase::SetData(std::shared_ptr<TourisData> data, AMapObj* mapObj) {
  moveSpeed = kDefaultSpeed;
  SetMass(kDefaultMass);
  if (sortingGroup) sortingGroup->sortingOrder = kSpawnSortingOrder;
  aMapObj = mapObj;
  tourisData = std::move(data);
  // Comes after tourisData is set, because both figures take their pictures from the table row of
  // that type.
  SetSkin(tourisData ? tourisData->skin : std::string());
  haveLine = false;
  canMove = true;
  canReSetLinePosition = true;
  isGameGainEventTouris = false;
  if (myCollider) {
    myCollider->SetIsTrigger(false);
    myCollider->SetRadius(eng::Random::Range(0.3f, 0.35f));
    SetMass(mass_);  // a fixture change must not change the mass
  }
  // A pooled body comes back with the speed it had when it left.
  if (myRigidbody) myRigidbody->SetVelocity({0, 0});
  StartBob();
  // Clears timers left over from the figure's previous use; with both at zero the per-frame update
  // is paused until one is set again.
  SetChangeTime(0);
  SetChangeBubbleTime(0);
}

// Only showArea moves, not the body, so steering and collisions don't see the bob. One way takes
// 1.0 and the yoyo brings it back, so a full cycle takes 2.0.
void TourisObjBase::StartBob() {
  tween.Kill();
  if (!showArea) return;
  const float h = eng::Random::Visual().Range(0.1f, 0.15f);
  tween = eng::Tweens::LocalMove(showArea, {0, h, 0}, 1.0f)
              .SetEase(eng::Ease::InOutSine)
              .SetLoops(-1, eng::LoopType::Yoyo);
}

void TourisObjBase::SetMass(int32_t num) {
  // Kept apart from the body so the same mass can be set again after a change of collider or body
  // type.
  mass_ = num;
  if (myRigidbody) myRigidbody->SetMass(static_cast<float>(num));
}

void TourisObjBase::SetToGameEventTwo() {
  AMapObj* map = aMapObj.get();
  if (map) {
    map->gameEventTwoMove = true;
    // The body is put on the incident's point before it turns static below.
    if (map->gameEventTwoPoint && myRigidbody) myRigidbody->SetPosition(map->gameEventTwoPoint->position().xy());
  }
  tween.Kill();
  if (showArea)
    for (int i = 0; i < showArea->childCount(); ++i)
      if (auto* r = showArea->GetChild(i)->gameObject()->GetComponent<eng::SpriteRenderer>())
        r->maskInteraction = eng::SpriteMaskInteraction::VisibleInsideMask;
  // Stops CheckMove from pushing, while the static body keeps other tourists from shoving this one
  // away.
  canMove = false;
  if (myRigidbody) {
    myRigidbody->SetBodyType(eng::RigidbodyType2D::Static);
    SetMass(mass_);
  }
}

// Reverses SetToGameEventTwo: mask, bob, body type and movement are all restored, and the tourist
// stays on the map where it stands.
void TourisObjBase::SetExitGameEventTwo() {
  AMapObj* map = aMapObj.get();
  if (map) map->gameEventTwoMove = false;
  if (showArea)
    for (int i = 0; i < showArea->childCount(); ++i)
      if (auto* r = showArea->GetChild(i)->gameObject()->GetComponent<eng::SpriteRenderer>())
        r->maskInteraction = eng::SpriteMaskInteraction::None;
  StartBob();
  if (myRigidbody) {
    myRigidbody->SetBodyType(eng::RigidbodyType2D::Dynamic);
    SetMass(mass_);
  }
  canMove = true;
  if (map) {
    // The tourists gathered for the incident may walk again; the list is then emptied so that a
    // later incident starts with none.
    for (auto& t : map->gameEventTwoTourisObjs)
      if (t) t->canMove = true;
    map->gameEventTwoTourisObjs.clear();
  }
}

// Unlike incident two, the tourist stays where it is, keeps bobbing and isn't masked.
void TourisObjBase::SetToGameEventFour() {
  eng::Log::Info("游客进入事件4");
  if (AMapObj* map = aMapObj.get()) map->gameEventFourMove = true;
  canMove = false;
  if (myRigidbody) {
    myRigidbody->SetBodyType(eng::RigidbodyType2D::Static);
    SetMass(mass_);
  }
  SetExpression(TourisExpressionType::angry);
}

void TourisObjBase::SetExitGameEventFour() {
  AMapObj* map = aMapObj.get();
  if (map) map->gameEventFourMove = false;
  if (myRigidbody) {
    myRigidbody->SetBodyType(eng::RigidbodyType2D::Dynamic);
    SetMass(mass_);
  }
  canMove = true;
  if (map) {
    // This tourist doesn't walk on after the incident: it leaves the map's list here and goes to
    // the pool below.
    map->RemoveTouris(this);
    for (auto& t : map->gameEventTwoTourisObjs)
      if (t) t->canMove = true;
    map->gameEventTwoTourisObjs.clear();
  }
  // Last, because it clears canMove again; the call is virtual, so an ordinary figure also gives
  // up its goods.
  ReturnPool();
}

void TourisObjBase::ReturnPool() {
  canMove = false;
  ClearTargets();
  tween.Kill();
  if (AMapObj* map = aMapObj.get()) map->ForgetTourist(this);
  // A figure can be returned while an incident holds it static. SetData doesn't set the body type,
  // so it must be dynamic again before it is pooled, or it would not move at its next spawn.
  if (myRigidbody && myRigidbody->bodyType() != eng::RigidbodyType2D::Dynamic) {
    myRigidbody->SetBodyType(eng::RigidbodyType2D::Dynamic);
    SetMass(mass_);
  }
  PoolService::Instance().Despawn(gameObject());
}

// targetPosition keeps its last value, so a figure that may still move goes on being pushed there
// until SetMoveTarget gives a new point.
void TourisObjBase::ClearTargets() {
  targetPositions.clear();
  currentTargetIndex = 0;
}

// Replaces the whole path and takes effect at the next push, since CheckMove reads targetPosition
// and not the list.
void TourisObjBase::SetMoveTarget(float x, float y) {
  ClearTargets();
  targetPositions.emplace_back(x, y, 0.0f);
  targetPosition = targetPositions.back();
}

// Needs an earlier SetMoveTarget: on an empty list the new point becomes entry 0, while
// CheckAndSetNextMoveTarget goes on from entry 1. A sorting order of 94 is 91 after three calls.
void TourisObjBase::AddMoveTarget(float x, float y) {
  if (sortingGroup && sortingGroup->sortingOrder > 1) --sortingGroup->sortingOrder;
  targetPositions.emplace_back(x, y, 0.0f);
}

void TourisObjBase::AddMoveTarget2(float x, float y) { targetPositions.emplace_back(x, y, 0.0f); }

const std::vector<std::string>* TourisObjBase::ListOf(TourisExpressionType type) const {
  switch (type) {
    case TourisExpressionType::normal: return &normalExpression;
    case TourisExpressionType::crowd: return &crowdExpression;
    case TourisExpressionType::wait: return &waitExpression;
    case TourisExpressionType::angry: return &angryExpression;
    case TourisExpressionType::amazed: return &amazedExpression;
    case TourisExpressionType::snicker: return &snickerExpression;
    case TourisExpressionType::query: return &queryExpression;
    case TourisExpressionType::cry: return &cyrExpression;
    case TourisExpressionType::seeTheFun: return &seeTheFunExpression;
  }
  // Reached only by a value outside the enum; GetExpression then gives an empty path.
  return nullptr;
}

std::string TourisObjBase::GetExpression(TourisExpressionType type) const {
  const auto* list = ListOf(type);
  if (!list || list->empty()) return {};
  return (*list)[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(list->size())))];
}

const config::TouristConfigData* TourisObjBase::RowOf() const {
  const auto* table = ConfigService::Instance().touristConfig.get();
  // Null while the table isn't loaded, when no type is set, or when the table has no such id, so
  // callers check it.
  return table && tourisData ? table->GetDataByID(tourisData->id) : nullptr;
}

void TourisObjBase::ShowPicture(eng::SpriteRenderer* renderer, const std::string& path, bool showObject) {
  // An empty path, as from an empty mood list, leaves the picture as it is. The activity test is
  // on the tourist and not on the renderer's object, so a hidden bubble can still be given a
  // picture.
  if (!renderer || path.empty() || !gameObject()->activeInHierarchy()) return;
  eng::StartSequence(this, LoadPicture(renderer, path, showObject), "tourist picture");
}

// ------------------------------------------------------------------ NormalTourisObj

void NormalTourisObj::OnInit() {
  // Runs first because the lookups below need showArea.
  TourisObjBase::OnInit();
  isSpecialTouris = false;
  if (showArea) {
    face = eng::LookupUnder<eng::SpriteRenderer>(showArea, "face");
    hair = eng::LookupUnder<eng::SpriteRenderer>(showArea, "hair");
    eye = eng::LookupUnder<eng::SpriteRenderer>(showArea, "eye");
    bubble = eng::LookupUnder<eng::SpriteRenderer>(showArea, "bubble");
  }
  // The lists are the same for every spawn, so they are built once and survive the pool.
  if (listsFilled_) return;
  listsFilled_ = true;
  crowdExpression = PictureList("crowd", 10);
  waitExpression = PictureList("wait", 11);
  angryExpression = PictureList("angry", 9);
  amazedExpression = PictureList("amazed", 10);
  snickerExpression = PictureList("snicker", 8);
  queryExpression = PictureList("query", 8);
  cyrExpression = PictureList("cry", 10);
  seeTheFunExpression = PictureList("seefun", 7);
  FillBubbleMoods(angryExpressionBubble, amazedExpressionBubble, snickerExpressionBubble, queryExpressionBubble,
                  cyrExpressionBubble, seeTheFunExpressionBubble);
}

void NormalTourisObj::SetSkin(const std::string& skin) {
  normalSkin = skin;
  // Goods of an earlier spawn have to go before LoadSkin runs, which adds none while goods is set.
  DropGoods();
  if (!gameObject()->activeInHierarchy()) return;
  eng::StartSequence(this, LoadSkin(this, tourisData), "tourist skin");
}

eng::Task<void> NormalTourisObj::LoadSkin(eng::Ref<NormalTourisObj> self, std::shared_ptr<TourisData> data) {
  if (!self) co_return;
  const config::TouristConfigData* row = self->RowOf();
  if (row) {
    auto& assets = AssetService::Instance();
    // Copied before the first wait, so the later loads don't depend on the table row staying in
    // place.
    const std::string facePath = row->face, hairPath = row->hair, eyePath = row->eye;
    auto faceSprite = co_await assets.GetAsset<eng::Sprite>(facePath);
    // The figure may be destroyed during any of the waits, so self is tested after each; a part
    // whose load fails keeps its old sprite without holding back the others.
    if (self && self->face && faceSprite) self->face->SetSprite(faceSprite);
    auto hairSprite = co_await assets.GetAsset<eng::Sprite>(hairPath);
    if (self && self->hair && hairSprite) self->hair->SetSprite(hairSprite);
    auto eyeSprite = co_await assets.GetAsset<eng::Sprite>(eyePath);
    if (self && self->eye && eyeSprite) self->eye->SetSprite(eyeSprite);
  }
  if (!self) co_return;
  // At most one goods animation, and only for a spawn whose draw succeeds.
  if (eng::Random::Visual().RangeInclusive(1, 100) > self->showGoodsNum) co_return;
  // With showGoodsNum at 5, only draws of 1 to 5 get this far, 5 in 100.
  auto prefab = co_await AssetService::Instance().GetAsset<eng::Template>(kGoodsPath);
  // goods is tested again after the wait, since another LoadSkin of this figure may have set it
  // meanwhile.
  if (!self || !prefab || !self->showArea || self->goods) co_return;
  eng::GameObject* go = PoolService::Instance().Spawn(prefab, {0, 0, 0}, 0, self->showArea);
  if (!go) co_return;
  go->transform()->SetLocalPosition({0, 0, 0});
  if (auto* skeleton = go->GetComponent<eng::SkeletonAnimation>())
    skeleton->skeleton().SetSkin(std::to_string(eng::Random::Visual().RangeInclusive(1, 7)));
  self->goods = go;
  (void)data;
}

void NormalTourisObj::DropGoods() {
  if (eng::GameObject* g = goods.get()) PoolService::Instance().Despawn(g);
  goods = nullptr;
}

void NormalTourisObj::SetExpression(TourisExpressionType type) {
  if (!eye) return;
  expression = type;
  // Taken before the new picture is requested, so RevertExpression can go back to the eyes shown
  // now.
  oriExpression = eye->spritePath();
  std::string path;
  if (type == TourisExpressionType::normal) {
    // The normal eyes belong to the tourist's type, so they come from its table row and not from a
    // shared mood list.
    if (const auto* row = RowOf()) path = row->eye;
  } else {
    path = GetExpression(type);
  }
  ShowPicture(eye, path);
}

void NormalTourisObj::SetExpressionBubble(TourisExpressionType type) {
  bubbleExpression = type;
  if (Hides(type)) {
    if (bubble) bubble->gameObject()->SetActive(false);
    return;
  }
  // Hiding switched the bubble's object off, so the load is told to switch it on again.
  ShowPicture(bubble, GetExpressionBubble(type), true);
}

std::string NormalTourisObj::GetExpressionBubble(TourisExpressionType type) const {
  const std::vector<std::string>* list = nullptr;
  switch (type) {
    case TourisExpressionType::angry: list = &angryExpressionBubble; break;
    case TourisExpressionType::amazed: list = &amazedExpressionBubble; break;
    case TourisExpressionType::snicker: list = &snickerExpressionBubble; break;
    case TourisExpressionType::query: list = &queryExpressionBubble; break;
    case TourisExpressionType::cry: list = &cyrExpressionBubble; break;
    case TourisExpressionType::seeTheFun: list = &seeTheFunExpressionBubble; break;
    // Normal, crowd and wait have no bubble list and give an empty path.
    default: break;
  }
  if (!list || list->empty()) return {};
  return (*list)[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(list->size())))];
}

void NormalTourisObj::RevertExpression() {
  if (eye && !oriExpression.empty()) eye->SetSpritePath(oriExpression);
}

// Normal is one of the moods that hide the bubble.
void NormalTourisObj::RevertExpressionBubble() { SetExpressionBubble(TourisExpressionType::normal); }

void NormalTourisObj::ReturnPool() {
  // Given back first, so the goods return to their own pool and don't stay under the pooled
  // figure.
  DropGoods();
  TourisObjBase::ReturnPool();
}

void NormalTourisObj::Update() {
  const float dt = eng::Time::deltaTime();
  // The test for a running timer makes this fire once per setting, and the countdown comes before
  // the haveLine test, so time also passes in a line. With crowdChangeNum at 30, 30 of 100 draws
  // switch to the crowd eyes.
  if (changeTime_ > 0 && eng::Countdown::Down(changeTime_, dt) && !haveLine &&
      eng::Random::RangeInclusive(1, 100) <= crowdChangeNum)
    SetExpression(TourisExpressionType::crowd);
  if (changeBubbleTime_ > 0 && eng::Countdown::Down(changeBubbleTime_, dt)) RevertExpressionBubble();
  // After timers of 20 and 10, the bubble goes at 10, the crowd draw comes at 20, and the update
  // then pauses until SetChangeTime or SetChangeBubbleTime starts it again.
  if (changeTime_ <= 0 && changeBubbleTime_ <= 0) PauseUpdate(true);
}

// ------------------------------------------------------------------ SpecialTouristObj

void SpecialTouristObj::OnInit() {
  TourisObjBase::OnInit();
  isSpecialTouris = true;
  if (showArea) {
    face = eng::LookupUnder<eng::SpriteRenderer>(showArea, "face");
    bubble = eng::LookupUnder<eng::SpriteRenderer>(showArea, "bubble");
  }
  if (listsFilled_) return;
  listsFilled_ = true;
  // The special figure shows every mood as a bubble.
  FillBubbleMoods(angryExpression, amazedExpression, snickerExpression, queryExpression, cyrExpression,
                  seeTheFunExpression);
}

void SpecialTouristObj::SetSkin(const std::string& /*skin*/) {
  // The skin text isn't used; the one face picture comes from the table row.
  if (const auto* row = RowOf()) ShowPicture(face, row->face);
}

void SpecialTouristObj::SetExpression(TourisExpressionType type) {
  expression = type;
  // Mood and bubble are one thing here, so both fields change together. SetExpressionBubble keeps
  // its empty base version, so a bubble asked for that way doesn't show on this figure.
  bubbleExpression = type;
  if (Hides(type)) {
    if (bubble) bubble->gameObject()->SetActive(false);
    return;
  }
  ShowPicture(bubble, GetExpression(type), true);
}

// ------------------------------------------------------------------ TouristLight

void TouristLight::Update() {
  // The time is used up when the light goes back and isn't refilled here, so a reused light needs
  // SetLightDestroyTime.
  if (eng::Countdown::Down(lightDestroyTime, eng::Time::deltaTime())) PoolService::Instance().Despawn(gameObject());
}

}  // namespace game
