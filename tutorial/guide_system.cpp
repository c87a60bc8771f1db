/*
 * Decides which tutorial runs and keeps its progress in the player's GuideData. A record arrives
 * through OnReceiveGuideData, which repairs its states and subscribes OnUnlock to mission and
 * score changes; OnUnlock moves states from 1 to 2, and CheckCanStartGuide starts the first
 * eligible one. From there the step chain works on the flags and object references held here until
 * EndGuide stores state 3 or AbortGuide leaves the state as it is. A non-null currentGuide is what
 * counts as running, so both endings reset it only after the tutorial's own EndGuide has returned.
 */
#include "tutorial/guide_system.h"

#include <charconv>
#include <vector>

#include "app/event_service.h"
#include "app/events.h"
#include "app/game_setting.h"
#include "app/ui_system.h"
#include "economy/data_manager.h"
#include "economy/score_unlock_system.h"
#include "engine/log.h"

namespace game {

namespace {

struct GuideInfo {
  GuideType type;
  const char* name;
  int32_t GuideData::*field;
};
// Info indexes this table with the type's number minus one, so the rows must stay in enum order:
// MapSystemGuide is 9 and is read from kGuides[8]. A new type needs its row at the matching place
// and a higher kGuideTypeCount.
constexpr GuideInfo kGuides[kGuideTypeCount] = {
    {GuideType::FirstEnterGameGuide, "FirstEnterGameGuide", &GuideData::firstEnterGameGuide},
    {GuideType::EmployeeSystemGuide, "EmployeeSystemGuide", &GuideData::employeeSystemGuide},
    {GuideType::AdvertisingSystemGuide, "AdvertisingSystemGuide", &GuideData::advertisingSystemGuide},
    {GuideType::WelfareSystemGuide, "WelfareSystemGuide", &GuideData::welfareSystemGuide},
    {GuideType::AmbienceSystemGuide, "AmbienceSystemGuide", &GuideData::ambienceSystemGuide},
    {GuideType::QuickSpotSystemGuide, "QuickSpotSystemGuide", &GuideData::quickSpotSystemGuide},
    {GuideType::StallSystemGuide, "StallSystemGuide", &GuideData::stallSystemGuide},
    {GuideType::CultivateSystemGuide, "CultivateSystemGuide", &GuideData::cultivateSystemGuide},
    {GuideType::MapSystemGuide, "MapSystemGuide", &GuideData::mapSystemGuide},
    {GuideType::HospitalityGuide, "HospitalityGuide", &GuideData::hospitalitySystemGuide},
};

const GuideInfo* Info(GuideType type) {
  const int i = static_cast<int>(type);
  return i >= 1 && i <= kGuideTypeCount ? &kGuides[i - 1] : nullptr;
}

GuideData* Record() {
  auto& pd = DataManager::Instance().playerData;
  return pd ? pd->guideData.get() : nullptr;
}

bool AnyUnfinished(const GuideData& g, std::initializer_list<GuideType> types) {
  for (GuideType t : types)
    if (g.*GuideField(t) != GuideSystem::kFinished) return true;
  return false;
}

}  // namespace

const char* GuideTypeName(GuideType type) {
  const GuideInfo* i = Info(type);
  return i ? i->name : "Null";
}

int32_t GuideData::*GuideField(GuideType type) {
  const GuideInfo* i = Info(type);
  return i ? i->field : nullptr;
}

// Differs from the enum order in one place: HospitalityGuide, type 10, comes before
// StallSystemGuide, type 7. When both are pending, hospitality starts first.
const std::array<GuideType, kGuideTypeCount>& GuidePriority() {
  using T = GuideType;
  static constexpr std::array<GuideType, kGuideTypeCount> order = {
      T::FirstEnterGameGuide, T::EmployeeSystemGuide, T::AdvertisingSystemGuide, T::WelfareSystemGuide,
      T::AmbienceSystemGuide, T::QuickSpotSystemGuide, T::HospitalityGuide,      T::StallSystemGuide,
      T::CultivateSystemGuide, T::MapSystemGuide};
  return order;
}

void GuideSystem::InitSystem() {
  initialised = true;
  setAside_.fill(false);
  if (!GameSetting::openGuide) return;
  ClearHandOffFlags();
  guideMaskFlag = false;
}

void GuideSystem::ClearHandOffFlags() {
  for (bool* f : {&firstGuide4Flag, &firstGuide5Flag, &firstGuide6Flag, &firstGuide8Flag, &firstGuide9Flag,
                  &firstGuide10Flag, &firstGuide11Flag, &firstGuide12Flag, &firstGuide13Flag, &firstGuide15Flag,
                  &firstGuide16Flag, &firstGuide17Flag, &firstGuide19Flag, &advertisingGuideFlag,
                  &advertisingGuide2Flag, &advertisingGuide3Flag, &advertisingGuide5Flag, &advertisingGuide6Flag,
                  &advertisingGuide7Flag, &welfareGuideFlag, &welfareGuide2Flag, &employeeGuideFlag,
                  &stallGuideFlag, &mapGuideFlag, &ambienceGuide2Flag, &ambienceGuide3Flag, &ambienceGuide4Flag,
                  &hospitalityGuideFlag})
    *f = false;
}

void GuideSystem::CreateOriData() {
  auto& pd = DataManager::Instance().playerData;
  if (!pd) {
    eng::Log::Warning("tutorial record not created: no player data");
    return;
  }
  auto data = NewGuideData();
  // The record and the local pointer share one object, so the changes made in OnReceiveGuideData
  // show up in the player data.
  pd->guideData = data;
  OnReceiveGuideData(std::move(data));
}

void GuideSystem::OnReceiveGuideData(std::shared_ptr<GuideData> data) {
  // The record is stored even with tutorials off, so State still answers from it. It must also be
  // in place before the Unlock call at the end, which reads the player data and not this argument.
  if (auto& pd = DataManager::Instance().playerData; pd && data) pd->guideData = data;
  if (!GameSetting::openGuide || !data) return;
  // A state outside 1..3 would never start nor finish, and would hold that feature's uploads back
  // for good: it is read as the nearest state.
  for (const GuideInfo& i : kGuides) {
    // A reference into the record, so the repair is made in place: -4 and 0 become 1, 7 becomes 3.
    // It has to precede the subscriptions below, because AnyUnfinished takes every value other
    // than 3 as unfinished.
    int32_t& v = (*data).*i.field;
    if (v >= kNotUnlocked && v <= kFinished) continue;
    eng::Log::Warning(std::string("tutorial state ") + std::to_string(v) + " of " + i.name + " read as " +
                      (v < kNotUnlocked ? "1" : "3"));
    v = v < kNotUnlocked ? kNotUnlocked : kFinished;
  }
  using T = GuideType;
  auto& bus = EventService::Instance();
  // Each listener serves the tutorials whose rules depend on its event and is left out when all of
  // those are finished. The test on the subscription keeps a second record from registering
  // OnUnlock twice.
  if (!missionListener_ && AnyUnfinished(*data, {T::EmployeeSystemGuide, T::AdvertisingSystemGuide,
                                                 T::AmbienceSystemGuide, T::CultivateSystemGuide}))
    missionListener_ = bus.Subscribe(Events::onCurrentMissionChange, this, "OnUnlock", [this] { OnUnlock(); });
  if (!scoreListener_ && AnyUnfinished(*data, {T::WelfareSystemGuide, T::QuickSpotSystemGuide, T::StallSystemGuide,
                                               T::MapSystemGuide, T::HospitalityGuide}))
    scoreListener_ = bus.Subscribe(Events::onBaseResourceScoreNumChange, this, "OnUnlock", [this] { OnUnlock(); });
  if (data->firstEnterGameGuide == kNotUnlocked) Unlock(T::FirstEnterGameGuide);
}

void GuideSystem::Unlock(GuideType type) {
  GuideData* g = Record();
  // Only state 1 moves on, so OnUnlock can run on every change without reopening a finished
  // tutorial or announcing a pending one again. The type must be one of 1 to 10, since its field
  // pointer is used unchecked.
  if (!g || g->*GuideField(type) != kNotUnlocked) return;
  g->*GuideField(type) = kPending;
  EventService::Instance().CallEvent(Events::CallGuideUpdate);
}

void GuideSystem::OnUnlock() {
  if (!UISystem::Panel(PanelType::MainPanel)) return;
  auto& pd = DataManager::Instance().playerData;
  if (!pd || !pd->guideData) return;
  using T = GuideType;
  if (pd->missionData) {
    const std::string& id = pd->missionData->currentID;
    int32_t n = 0;
    auto [end, ec] = std::from_chars(id.data(), id.data() + id.size(), n);
    // The whole id has to be a number: "1008" passes, while "1008a" stops at the letter and an
    // empty id yields an error, and both leave the mission rules out.
    if (ec == std::errc() && end == id.data() + id.size() && !id.empty()) {
      // The thresholds are cumulative, so a player who is already far ahead gets all the earlier
      // tutorials too. Mission 1009 unlocks the employee and advertising tutorials but not
      // ambience, which needs 1011.
      if (n >= 1005) Unlock(T::EmployeeSystemGuide);
      if (n >= 1008) Unlock(T::AdvertisingSystemGuide);
      if (n >= 1011) Unlock(T::AmbienceSystemGuide);
      if (n >= 1087) Unlock(T::CultivateSystemGuide);
    }
  }
  // A copy: the system's list is refilled by every call, and the announcements below may call it.
  const std::vector<const config::ScoreUnlockConfigData*> reached =
      ScoreUnlockSystem::Instance().GetScoreUnlockConfigDataList();
  for (const config::ScoreUnlockConfigData* row : reached) {
    if (row->unlockType == 2) Unlock(T::WelfareSystemGuide);
    if (row->unlockType == 5) Unlock(T::QuickSpotSystemGuide);
    if (row->unlockType == 7) Unlock(T::StallSystemGuide);
  }
  if (pd->ResouceData) {
    if (pd->ResouceData->scoreNum >= 120) Unlock(T::HospitalityGuide);
    if (pd->ResouceData->scoreNum >= 315) Unlock(T::MapSystemGuide);
  }
  CheckCanStartGuide();
}

void GuideSystem::CheckCanStartGuide() {
  if (!GameSetting::openGuide || currentGuide) return;
  const GuideData* g = Record();
  if (!g) return;
  for (GuideType t : GuidePriority()) {
    if (t == GuideType::QuickSpotSystemGuide && !GameSetting::openLevel) continue;
    if (g->*GuideField(t) != kPending || SetAside(t)) continue;
    // Both an empty factory and a null result pass this tutorial over; it stays pending and the
    // next in priority gets its chance.
    std::unique_ptr<IGuide> guide = createGuide ? createGuide(t) : nullptr;
    if (!guide) continue;
    currentGuide = std::move(guide);
    currentType_ = t;
    // The object, type and run number are all set before StartGuide, because a step spawned from
    // there reads run() to remember who asked for it.
    ++run_;
    startGuideFlag = true;
    eng::Log::Info(std::string("开始指引：") + GuideTypeName(t));
    currentGuide->StartGuide();
    return;
  }
}

void GuideSystem::EndGuide(GuideType guideType) {
  eng::Log::Info(std::string("结束指引：") + GuideTypeName(guideType));
  // The state is finished before the tutorial's own EndGuide runs, so the events sent there
  // already find it at 3.
  ChangeGuideStateToFinish(guideType);
  if (currentGuide) currentGuide->EndGuide();
  currentGuide.reset();
  currentType_ = GuideType::Null;
  startGuideFlag = false;
}

void GuideSystem::ChangeGuideStateToFinish(GuideType guideType) {
  GuideData* g = Record();
  int32_t GuideData::*field = GuideField(guideType);
  if (!g || !field) return;
  g->*field = kFinished;
  EventService::Instance().CallEvent(Events::CallGuideUpdate);
}

void GuideSystem::AbortGuide(const std::string& why) {
  eng::Log::Warning(std::string("指引中断：") + GuideTypeName(runningType()) + " (" + why + ")");
  ClearHandOffFlags();
  guideMaskFlag = false;
  for (eng::Ref<eng::GameObject>* held : {&currentGuideObj, &guideMask}) {
    eng::Object::Destroy(held->get());
    *held = nullptr;
  }
  // The live step may be neither of the two objects above, for example one still waiting for its
  // tap, so it is destroyed separately.
  if (IGuidePanel* step = currentStep.get()) eng::Object::Destroy(step->gameObject());
  currentStep = nullptr;
  if (UISystem::Panel(PanelType::GuideMaskPopup)) UISystem::Instance().ClosePanel(PanelType::GuideMaskPopup);
  // Steps can be spawned with no tutorial running; then the clean-up above is all there is to do,
  // and nothing is set aside.
  if (!currentGuide) return;
  // Not finished: the state stays pending, so nothing is uploaded for it, and the next start
  // replays it from its first step. Its own end events go out with the tutorial still counting
  // as running, so the unlock rules they run start nothing.
  setAside_[static_cast<size_t>(currentType_)] = true;
  currentGuide->EndGuide();
  currentGuide.reset();
  currentType_ = GuideType::Null;
  startGuideFlag = false;
}

bool GuideSystem::SetAside(GuideType type) const {
  const int i = static_cast<int>(type);
  return i >= 1 && i <= kGuideTypeCount && setAside_[static_cast<size_t>(i)];
}

int32_t GuideSystem::State(GuideType type) const {
  const GuideData* g = Record();
  int32_t GuideData::*field = GuideField(type);
  return g && field ? g->*field : 0;
}

}  // namespace game
