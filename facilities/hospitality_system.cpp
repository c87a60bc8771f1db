/*
 * Takes hospitality posts through their states: 0 not offered, 1 offered, 2 arranging, 3 ready, 4
 * completed. Records are built from the table and kept in the player's map data, where the first
 * post of a map is raised to 1. SetUp starts a post's countdown and offers the next one, OnUpdate
 * runs the countdowns through HospitalityTimer, a finished ad shortens one, and Completed closes a
 * ready post. Set-up, completion and map entry raise the change event; the timer and the ad only
 * alter the record, which the rows read every frame.
 */
#include "facilities/hospitality_system.h"

#include <algorithm>
#include <cstdint>

#include "economy/ad_system.h"
#include "economy/data_manager.h"
#include "economy/require_table.h"
#include "engine/countdown.h"
#include "engine/log.h"
#include "engine/sprite.h"
#include "engine/template.h"
#include "engine/time.h"
#include "facilities/facility_common.h"
#include "facilities/hospitality_popup.h"

namespace game {

namespace {

std::string Who(const HospitalityData& h) { return "hospitality post " + h.id + " of map " + std::to_string(h.mapIndex); }

}  // namespace

// Multiplies in 64 bits and then clamps, so negative hours give 0 and a product too large for the
// result stops at INT32_MAX instead of wrapping.
int32_t HospitalitySystem::HoursToSeconds(int32_t hours) {
  const int64_t s = static_cast<int64_t>(hours) * kSecondsPerHour;
  return static_cast<int32_t>(std::clamp<int64_t>(s, 0, INT32_MAX));
}

void HospitalitySystem::InitSystem() {
  hospitalityConfig_ = ConfigService::Instance().hospitalityConfig.get();
  PreloadAssetsData();
  initialised = true;
}

void HospitalitySystem::PreloadAssetsData() {
  // These are the same picture paths that HospitalityItem::Fill asks for later.
  for (const auto& row : Table().GetDataList()) facility::Preload<eng::Sprite>(row.spriteImage, "HospitalitySystem");
  facility::Preload<eng::Template>(HospitalityItem::kPrefabPath, "HospitalitySystem");
}

// Before InitSystem, or when it found no table, the lookup goes to the config service, so records
// can be built without regard to the start order.
const config::HospitalityConfig& HospitalitySystem::Table() const {
  if (hospitalityConfig_) return *hospitalityConfig_;
  return RequireTable(ConfigService::Instance().hospitalityConfig, "HospitalityConfig");
}

const config::HospitalityConfigData* HospitalitySystem::GetHospitalityConfigById(const std::string& id) const {
  return Table().GetDataByID(id);
}

// Gives a new record made from the table, without the player's progress; changing it does not
// reach the map's list. An unknown id gives null.
std::shared_ptr<HospitalityData> HospitalitySystem::GetHospitalityDataById(const std::string& id) const {
  const auto* row = GetHospitalityConfigById(id);
  return row ? ConvertData(*row) : nullptr;
}

std::shared_ptr<HospitalityData> HospitalitySystem::ConvertData(const config::HospitalityConfigData& row) {
  auto d = std::make_shared<HospitalityData>();
  d->id = row.id;
  d->mapIndex = row.mapIndex;
  d->positionIndex = row.positionIndex;
  d->name = row.name;
  d->unlockScore = row.unlockScore;
  d->arrangeTimes = row.arrangeTimes;
  d->accelerate = row.accelerate;
  d->adReduceTime = row.adReduceTime;
  d->spriteImage = row.spriteImage;
  d->isUnlock = false;
  // A post at 0 is left out of the screen until it is raised to 1.
  d->SetStatus(0);
  d->countdown = 0;
  d->timer = 0;
  return d;
}

std::vector<std::shared_ptr<HospitalityData>> HospitalitySystem::CreateHospitalityDataList(int32_t mapIndex) const {
  return facility::RecordsOfMap(Table().GetDataList(), mapIndex, &ConvertData);
}

void HospitalitySystem::HandleMapHospitalityData(MapData& mapData) {
  auto create = [this](int32_t m) { return CreateHospitalityDataList(m); };
  // Null means there is no post to offer now; the change event goes out either way.
  if (HospitalityData* first = facility::EnterMap(mapData, &MapData::hospitalityDatas, create))
    first->SetStatus(1);
  facility::Raise(Events::onHospitalityInfoChange, mapData.mapIndex);
}

void HospitalitySystem::ApplyRecords(facility::MapRecordLists<HospitalityData> lists) {
  // Gaps are filled before storing, so the maps receive the completed lists.
  facility::FillDefaultLists(lists, [this](int32_t m) { return CreateHospitalityDataList(m); });
  facility::StoreLists(lists, &MapData::hospitalityDatas);
}

// Replaces the list of every map, dropping any progress in it. Only the start map gets an offered
// post; the others stay at 0 until HandleMapHospitalityData raises their first.
void HospitalitySystem::ApplyDefaultRecords() {
  for (auto& map : Player()->mapDatas)
    map->hospitalityDatas = CreateHospitalityDataList(map->mapIndex);
  facility::FirstOfStartMap(&MapData::hospitalityDatas, "hospitality post").SetStatus(1);
}

bool HospitalitySystem::SetUp(HospitalityData& post) {
  auto& pd = DataManager::Instance().playerData;
  // Missing player data or resources count as a score of 0, so only a post that needs no score
  // passes.
  const int32_t score = pd && pd->ResouceData ? pd->ResouceData->scoreNum : 0;
  // Only an available post: a post arranging, ready or completed is never reset.
  if (post.status != 1 || score < post.unlockScore) {
    eng::Log::Warning(Who(post) + " is not offered for set-up");
    return false;
  }
  virtualCameraMove = true;
  post.SetIsUnlock(true);
  post.SetStatus(2);
  post.countdown = HoursToSeconds(post.arrangeTimes);
  // Positions and map numbers count from 1 but the lists from 0, so the post's own position is the
  // index of the one after it: position 2 reads index 2, the third post. The last position has no
  // successor. The successor is raised only from 0, so one already further on is not set back.
  if (pd && post.positionIndex >= 1 && post.positionIndex < kPostsPerMap && post.mapIndex >= 1 &&
      post.mapIndex <= static_cast<int32_t>(pd->mapDatas.size()))
    if (const auto& map = pd->mapDatas[static_cast<size_t>(post.mapIndex - 1)];
        map && post.positionIndex < static_cast<int32_t>(map->hospitalityDatas.size()))
      if (auto& next = map->hospitalityDatas[static_cast<size_t>(post.positionIndex)]; next && next->status == 0)
        next->SetStatus(1);
  // The hospitality screen rebuilds itself after the set-up it asked for.
  facility::Raise(Events::onHospitalityInfoChange, post.mapIndex);
  return true;
}

void HospitalitySystem::Accelerate(const std::shared_ptr<HospitalityData>& post) {
  if (!post || post->status != 2) {
    if (post) eng::Log::Warning(Who(*post) + " is not arranging");
    return;
  }
  // Stored before the ad starts because the callbacks carry no post and look for it here. There is
  // one slot, so a later call replaces the post.
  hospitalityData = post;
  AdSystem::Instance().PlayAd(AdType::HospitalityExpedite, [this] { AdFinish(); }, [this] { AdFailed(); });
}

void HospitalitySystem::AdFinish() {
  // Emptied before the post is changed, so a repeated finish finds nothing and takes no time off
  // twice.
  std::shared_ptr<HospitalityData> post = std::move(hospitalityData);
  hospitalityData.reset();
  if (!post) return;
  post->SetIsUnlock(true);
  // With an hour of reduction, 5000 seconds become 1400, while 3000 become 0 and the post is ready
  // at once, without waiting for the timer.
  post->countdown = std::max(0, post->countdown - HoursToSeconds(post->adReduceTime));
  if (post->countdown == 0) post->SetStatus(3);
}

void HospitalitySystem::AdFailed() {
  // The countdown is untouched; the post just goes on arranging.
  hospitalityData.reset();
  eng::Log::Info("广告播放错误");
}

bool HospitalitySystem::Completed(HospitalityData& post) {
  // A second call finds status 4 and returns false, so a post is completed once.
  if (post.status != 3) {
    eng::Log::Warning(Who(post) + " is not ready");
    return false;
  }
  virtualCameraMove = true;
  post.SetStatus(4);
  post.countdown = 0;
  facility::Raise(Events::onHospitalityInfoChange, post.mapIndex);
  return true;
}

void HospitalitySystem::OnUpdate() {
  auto& pd = DataManager::Instance().playerData;
  if (!pd || pd->mapDatas.empty()) return;
  const float dt = eng::Time::deltaTime();
  // Goes through every map of the player, so posts keep counting on maps that are not in front.
  for (const auto& map : pd->mapDatas) {
    if (!map) continue;
    // The status test is needed beside the countdown: a post arranging at 0 seconds must still
    // reach Handle to become ready.
    for (const auto& h : map->hospitalityDatas)
      if (h && (h->countdown > 0 || h->status == 2)) HospitalityTimer::Instance().Handle(*h, dt);
  }
}

// Zero is tested before counting, so from 1 second left one call brings the countdown to 0 and the
// next makes the post ready. The partial second is kept in the post's own timer, which lets one
// timer object serve many posts.
void HospitalityTimer::Handle(HospitalityData& post, float deltaTime) const {
  if (post.countdown <= 0) {
    post.SetStatus(3);
    return;
  }
  // Takes off at most one second per call, however long the frame was.
  if (eng::Countdown::Every(post.timer, deltaTime, 1.0f, eng::Reach::AtLeast)) --post.countdown;
}

}  // namespace game
