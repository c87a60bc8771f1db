/*
 * Shows a map's ambience upgrades in its scene: door parts, lines, rails, backgrounds and the
 * cable car. New data or a change event leads to a redraw, which first switches the door to its
 * highest finished tier and may fly the camera there, then loads the remaining art asynchronously.
 * The base class owns that sequence, while the map classes supply the tier tables, the door part
 * names and the extra art. OnInit must run before the first redraw, since it looks up the objects
 * the redraw changes.
 */
#include "facilities/ambience_object.h"

#include <algorithm>

#include "app/asset_service.h"
#include "app/event_service.h"
#include "engine/invoke.h"
#include "engine/log.h"
#include "engine/time.h"
#include "engine/tween.h"
#include "facilities/ambience_system.h"

namespace game {

// ------------------------------------------------------------------ AAmbienceObject

void AAmbienceObject::OnInit() {
  // The camera is searched in the whole scene, the door just below this object. Either may be
  // missing, so later uses test for null.
  virtualCamera = eng::GameObject::Find("VirtualCamera");
  if (eng::Transform* t = transform()->Find("Door")) doorObject = t->gameObject();
  // A repeated OnInit looks the objects up again but must not subscribe twice, or one change would
  // start two redraws.
  if (ambienceListener_) return;
  // Only the map on show redraws on an upgrade: a pooled map object in the background would
  // take the camera flag and glide to a door that is not there.
  eng::Ref<AAmbienceObject> self(this);
  ambienceListener_ = EventService::Instance().Subscribe(Events::onAmbienceChange, this, "OnUpdateShow", [self] {
    if (self && self->gameObject()->activeInHierarchy()) self->OnUpdateShow();
  });
}

void AAmbienceObject::OnDestroy() { ambienceListener_.Reset(); }

void AAmbienceObject::SetData(const std::vector<std::shared_ptr<AmbienceData>>& list) {
  // The list is copied but its records are shared, so a later level change is visible to the next
  // redraw without another SetData.
  ambienceDatas = list;
  OnUpdateShow();
}

// Takes the number from the first non-null record, which presumes that all records belong to one
// map. Without any record the answer is 0.
int32_t AAmbienceObject::MapNumber() const {
  for (const auto& a : ambienceDatas)
    if (a) return a->mapIndex;
  return 0;
}

// Overwrites the ambienceData member on each call, so after a chain of tests it holds the last
// item asked for, which may be null. An item counts only when it is both unlocked and at kTopLevel
// or above.
bool AAmbienceObject::AtTopLevel(const char* id) {
  ambienceData = AmbienceSystem::GetAmbienceDataByID(ambienceDatas, id);
  return ambienceData && ambienceData->isUnlock && ambienceData->level >= AmbienceSystem::kTopLevel;
}

eng::SpriteRenderer* AAmbienceObject::Renderer(const char* path) const {
  return Lookup<eng::SpriteRenderer>(path);
}

void AAmbienceObject::OnUpdateShow() {
  // With no records the scene keeps its present look and the camera flag is left alone.
  if (ambienceDatas.empty()) return;
  eng::FireAndForget(Redraw(eng::Ref<AAmbienceObject>(this)), "AAmbienceObject.OnUpdateShow");
}

eng::Task<void> AAmbienceObject::Redraw(eng::Ref<AAmbienceObject> self) {
  // The door goes first because it reads the camera flag that the next step clears.
  self->UpdateDoor();
  // The flag belongs to the redraw of its map that follows the upgrade: one that raised a line,
  // rail, background or cable-car item applies no tier and must not move the camera later.
  AmbienceSystem::Instance().SetCameraMove(self->MapNumber(), false);
  // The object may be destroyed while sprites load, so the reference is passed along for the art
  // step to test after its waits.
  co_await self->UpdateArt(self);
}

// Tiers are listed from highest to lowest and the first finished one wins. On map 1 with 1004 and
// 1007 both finished, 1007 is applied and 1004 is never looked at. With no finished tier the door
// stays as it is.
void AAmbienceObject::UpdateDoor() {
  for (const Tier& tier : Tiers()) {
    if (!AtTopLevel(tier.item)) continue;
    for (const char* name : DoorElements()) {
      // Each known door part is switched on or off, so parts of the previous tier disappear. Names
      // are compared by text, since equal literals need not share an address.
      const bool shown = std::any_of(tier.shown.begin(), tier.shown.end(),
                                     [name](const char* s) { return std::string_view(s) == name; });
      eng::Activate(doorObject ? doorObject->Lookup<eng::GameObject>(name) : nullptr, shown);
    }
    shownTier_ = tier.item;
    AmbienceSystem& system = AmbienceSystem::Instance();
    eng::GameObject* target = doorObject ? doorObject->Lookup<eng::GameObject>(tier.target) : nullptr;
    // Without a camera or target nothing moves, and the flag is then dropped by Redraw.
    if (system.CameraMove(MapNumber()) && virtualCamera && target) {
      eng::Transform* cam = virtualCamera->transform();
      const eng::Vec3 at = target->transform()->position();
      // Just x and y follow the door; the camera keeps its own z and so its distance from the
      // scene.
      eng::Tweens::Move(cam, {at.x, at.y, cam->position().z}, kCameraFlight);
      system.SetCameraMove(MapNumber(), false);
    }
    return;
  }
}

// The path is taken by value so that the coroutine owns it across the wait. A null renderer is
// skipped, which lets callers pass failed lookups.
eng::Task<void> AAmbienceObject::SetSprite(eng::SpriteRenderer* renderer, std::string path) {
  if (!renderer) co_return;
  eng::Ref<eng::SpriteRenderer> target(renderer);
  auto sprite = co_await AssetService::Instance().GetAsset<eng::Sprite>(path);
  // The renderer can be destroyed during the load, hence the second test through the reference.
  if (!target) co_return;
  if (sprite) {
    target->SetSprite(sprite);
  } else {
    // When the load yields no sprite, the renderer is given the path itself instead.
    target->SetSpritePath(path);
  }
}

// ------------------------------------------------------------------ maps 1 to 3

void ALineAmbienceObject::OnInit() {
  AAmbienceObject::OnInit();
  leftLine = Renderer("LeftLine");
  leftRail = Renderer("LeftRail");
  rightRail = Renderer("RightRail");
  // Cleared first so that a second OnInit does not double the entries. The list ends with nine:
  // the left line and the right lines of gates 1 to 8.
  lines.clear();
  lines.push_back(leftLine);
  // The gate areas lie beside this object rather than below it, so the search starts at the
  // parent.
  eng::Transform* root = transform()->parent();
  for (int gate = 1; gate <= 8; ++gate) {
    const std::string path = "MapLines/MapLineUpArea" + std::to_string(gate) + "/RightLine";
    lines.push_back(eng::LookupUnder<eng::SpriteRenderer>(root, path));
  }
}

eng::Task<void> ALineAmbienceObject::UpdateArt(eng::Ref<AAmbienceObject> base) {
  // A typed reference is needed besides the base one, because members of this class are read again
  // after the waits.
  eng::Ref<ALineAmbienceObject> self(this);
  const std::string scene = "Assets/HotUpdate/Arts/Scene0" + std::to_string(SceneNumber());
  // The upper item is tested first, so it wins when both are finished. If neither is, the null
  // name leaves the current line sprites in place.
  const char* line = AtTopLevel(LineItems().upper) ? "LineLv2.png" : AtTopLevel(LineItems().lower) ? "LineLv1.png" : nullptr;
  if (line) {
    // Iterates over a copy, since an OnInit during a wait would rebuild the member and invalidate
    // the loop.
    const auto targets = lines;
    for (eng::SpriteRenderer* r : targets) {
      // For scene 2 with just the lower item finished, the path becomes
      // Assets/HotUpdate/Arts/Scene02/MapLine/LineLv1.png.
      co_await SetSprite(r, scene + "/MapLine/" + line);
      if (!self || !base) co_return;
    }
  }
  const char* rail = AtTopLevel(RailItems().upper) ? "RailLv2.png" : AtTopLevel(RailItems().lower) ? "RailLv1.png" : nullptr;
  if (rail) {
    co_await SetSprite(leftRail, scene + "/MapMain/" + rail);
    // The right rail is a member read after the wait, so the object must still exist here.
    if (!self) co_return;
    co_await SetSprite(rightRail, scene + "/MapMain/" + rail);
  }
}

// ---- map 1

const std::vector<AAmbienceObject::Tier>& Map01AmbienceObject::Tiers() const {
  // The order matters: UpdateDoor stops at the first finished item, so a higher tier must stand
  // above the lower ones. The last name in each row is the part the camera flies to.
  static const std::vector<Tier> tiers = {
      {"1008", {"DoorLeftLv4", "DoorRightLv4"}, "DoorRightLv4"},
      {"1007", {"DoorLeftLv3", "DoorRightLv3", "DoorTitleLv2"}, "DoorTitleLv2"},
      {"1004", {"DoorLeftLv2", "DoorRightLv2", "DoorTitleLv2"}, "DoorTitleLv2"},
      {"1001", {"DoorLeftLv1", "DoorRightLv1"}, "DoorRightLv1"},
  };
  return tiers;
}

const std::vector<const char*>& Map01AmbienceObject::DoorElements() const {
  // A part named in a tier must also be listed here, or it is never switched on. DoorTitle belongs
  // to no tier, so the first finished one hides it for good.
  static const std::vector<const char*> names = {"DoorTitle",   "DoorTitleLv2", "DoorLeftLv1",  "DoorLeftLv2",
                                                 "DoorLeftLv3", "DoorLeftLv4",  "DoorRightLv1", "DoorRightLv2",
                                                 "DoorRightLv3", "DoorRightLv4"};
  return names;
}

void Map01AmbienceObject::OnInit() {
  ALineAmbienceObject::OnInit();
  cloud01 = transform()->Find("Cloud01");
  cloud02 = transform()->Find("Cloud02");
}

void Map01AmbienceObject::Start() {
  eng::InvokeRepeating(this, "PlayDoorTitleAnimation", 0, kTitleEvery, [this] { PlayDoorTitleAnimation(); });
}

void Map01AmbienceObject::CloudAnimation() {
  // Scaling by the frame time keeps the drift speed independent of the frame rate.
  const float step = kCloudSpeed * eng::Time::deltaTime();
  for (eng::Transform* cloud : {cloud01, cloud02}) {
    if (!cloud) continue;
    eng::Vec3 p = cloud->localPosition();
    p.x -= step;
    cloud->SetLocalPosition(p);
    // The drift is applied in local space but the wrap limit is in world space, so the world
    // position is read after the move. The jump changes x alone.
    const eng::Vec3 w = cloud->position();
    if (w.x < kCloudWrapAt) cloud->SetPosition({kCloudWrapTo, w.y, w.z});
  }
}

void Map01AmbienceObject::PlayDoorTitleAnimation() {
  // Level 3 and 4 parts are not replayed here. A part that is missing or has no skeleton animation
  // is skipped, and each one found plays once without looping.
  for (const char* name : {"DoorTitle", "DoorLeftLv1", "DoorRightLv1", "DoorTitleLv2", "DoorLeftLv2", "DoorRightLv2"}) {
    eng::GameObject* go = doorObject ? doorObject->Lookup<eng::GameObject>(name) : nullptr;
    if (auto* anim = go ? go->GetComponent<eng::SkeletonAnimation>() : nullptr)
      anim->animationState().SetAnimation(0, "animation", false);
  }
}

// ---- maps 2 and 3

namespace {
const std::vector<const char*>& TitleElements() {
  static const std::vector<const char*> names = {"DoorTitle", "DoorTitleLv1", "DoorTitleLv2", "DoorTitleLv3",
                                                 "DoorTitleLv4", "LedAnimation"};
  return names;
}
}  // namespace

const std::vector<AAmbienceObject::Tier>& Map02AmbienceObject::Tiers() const {
  // LedAnimation is shown with the two upper tiers only; the lower two hide it along with the
  // other titles.
  static const std::vector<Tier> tiers = {
      {"1016", {"DoorTitleLv4", "LedAnimation"}, "DoorTitleLv4"},
      {"1015", {"DoorTitleLv3", "LedAnimation"}, "DoorTitleLv3"},
      {"1012", {"DoorTitleLv2"}, "DoorTitleLv2"},
      {"1009", {"DoorTitleLv1"}, "DoorTitleLv1"},
  };
  return tiers;
}
const std::vector<const char*>& Map02AmbienceObject::DoorElements() const { return TitleElements(); }

const std::vector<AAmbienceObject::Tier>& Map03AmbienceObject::Tiers() const {
  static const std::vector<Tier> tiers = {
      {"1024", {"DoorTitleLv4", "LedAnimation"}, "DoorTitleLv4"},
      {"1023", {"DoorTitleLv3", "LedAnimation"}, "DoorTitleLv3"},
      {"1020", {"DoorTitleLv2"}, "DoorTitleLv2"},
      {"1017", {"DoorTitleLv1"}, "DoorTitleLv1"},
  };
  return tiers;
}
const std::vector<const char*>& Map03AmbienceObject::DoorElements() const { return TitleElements(); }

void Map03AmbienceObject::OnInit() {
  ALineAmbienceObject::OnInit();
  rollerCoasterAnimation = Lookup<eng::SkeletonAnimation>("Ground/Animation");
  // The handle guards against a second handler when OnInit runs again. The handler holds a
  // reference instead of this object, so it can tell when the coaster is gone.
  if (rollerCoasterAnimation && !completeHandle_) {
    eng::Ref<eng::SkeletonAnimation> coaster(rollerCoasterAnimation);
    completeHandle_ = rollerCoasterAnimation->animationState().Complete.Add([coaster](eng::TrackEntry& entry) {
      // Other animations ending on this skeleton must not hide the coaster.
      if (!coaster || entry.name != "animation") return;
      coaster->gameObject()->SetActive(false);
      // Emptying the track after the run means the next one starts from no leftover entry.
      coaster->animationState().ClearTrack(0);
      coaster->animationState().Update(0);
    });
  }
}

void Map03AmbienceObject::Start() {
  eng::InvokeRepeating(this, "PlayDoorTitleAnimation", 0, kCoasterEvery, [this] { PlayDoorTitleAnimation(); });
}

void Map03AmbienceObject::PlayDoorTitleAnimation() {
  if (!rollerCoasterAnimation) return;
  // The completion handler left the object inactive, so it is switched on before the animation is
  // set. The run does not loop, and its end hides the coaster until the next repeat.
  rollerCoasterAnimation->gameObject()->SetActive(true);
  rollerCoasterAnimation->animationState().SetAnimation(0, "animation", false);
}

// ---- map 4

const std::vector<AAmbienceObject::Tier>& Map04AmbienceObject::Tiers() const {
  // Map 4 has a single door piece per tier, so the piece shown is also the camera's target.
  static const std::vector<Tier> tiers = {
      {"1032", {"DoorTopLv4"}, "DoorTopLv4"},
      {"1031", {"DoorTopLv3"}, "DoorTopLv3"},
      {"1028", {"DoorTopLv2"}, "DoorTopLv2"},
      {"1025", {"DoorTopLv1"}, "DoorTopLv1"},
  };
  return tiers;
}

const std::vector<const char*>& Map04AmbienceObject::DoorElements() const {
  static const std::vector<const char*> names = {"DoorTop", "DoorTopLv1", "DoorTopLv2", "DoorTopLv3", "DoorTopLv4"};
  return names;
}

void Map04AmbienceObject::OnInit() {
  AAmbienceObject::OnInit();
  topBG = Renderer("Top");
  subjectBG = Renderer("SubjectBG");
  cableCarAnimation = Lookup<eng::SkeletonAnimation>("CableCar/Animation");
  // This is the starting skin; it stays until item 1026 or 1029 is finished.
  if (cableCarAnimation) cableCarAnimation->skeleton().SetSkin("00");
}

eng::Task<void> Map04AmbienceObject::UpdateArt(eng::Ref<AAmbienceObject> base) {
  eng::Ref<Map04AmbienceObject> self(this);
  // Unlike the line and rail art, there is a picture for the unfinished state too, so both
  // backgrounds are set on each redraw. With 1027 finished and 1030 not, the files are
  // TopBGOne.png and SubjectBGOne.png.
  const char* tier = AtTopLevel("1030") ? "Two" : AtTopLevel("1027") ? "One" : "Zero";
  co_await SetSprite(topBG, std::string(kFolder) + "TopBG" + tier + ".png");
  if (!self || !base) co_return;
  co_await SetSprite(subjectBG, std::string(kFolder) + "SubjectBG" + tier + ".png");
  if (!self) co_return;
  // Tested after the waits, so it uses the levels of that moment. When neither item is finished
  // the present skin is kept.
  const char* skin = AtTopLevel("1029") ? "02" : AtTopLevel("1026") ? "01" : nullptr;
  if (skin && cableCarAnimation) cableCarAnimation->skeleton().SetSkin(skin);
}

}  // namespace game
