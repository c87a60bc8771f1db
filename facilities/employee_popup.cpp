/*
 * Lists a map's employees, offers the next one for hire and upgrades the hired ones. EmployeePopup
 * orders the records into EmployeeDetail rows; a row's hire button fills a parameter and opens
 * EmployeeGetPopup, whose confirmation finds the record again, lets EmployeeSystem hire and then
 * moves the camera. An upgrade goes from the row straight to EmployeeSystem, which calls back into
 * the row for the effect and the redraw. Rows draw from the record and the table after their
 * picture has loaded, and a change in the diamond count only rewrites the price texts. Each wait
 * can outlast the row or panel, so the coroutines test their handle before using it again.
 */
#include "facilities/employee_popup.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "app/asset_service.h"
#include "app/audio_service.h"
#include "app/event_service.h"
#include "app/guide_hooks.h"
#include "app/pool_service.h"
#include "app/ui_system.h"
#include "config/config_service.h"
#include "economy/data_manager.h"
#include "economy/main_manager.h"
#include "engine/alive.h"
#include "engine/log.h"
#include "engine/tween.h"
#include "facilities/employee_system.h"
#include "park/camera_control.h"
#include "park/device_popup.h"
#include "park/map_system.h"
#include "park/tourist_chart_popup.h"
#include "park/map_list_screen.h"

namespace game {

namespace {

// No player or no resource record counts as 0 diamonds, which shows a positive price in the
// shortfall colour.
int32_t Diamonds() {
  PlayerData* pd = Player();
  return pd && pd->ResouceData ? pd->ResouceData->diamondNum : 0;
}

// The whole text has to be one number: "12" gives 12, while an empty text, "12a" or a number too
// large for long long gives nothing.
std::optional<long long> NumericId(const std::string& id) {
  long long v = 0;
  const char* end = id.data() + id.size();
  auto [p, ec] = std::from_chars(id.data(), end, v);
  if (id.empty() || ec != std::errc() || p != end) return std::nullopt;
  return v;
}

}  // namespace

// ------------------------------------------------------------------ EmployeeDetail

void EmployeeDetail::Awake() {
  icon = Lookup<eng::Image>("Icon");
  skeletonGraphic = Lookup<eng::SkeletonGraphic>("Icon/SkeletonGraphic");
  nameText = Lookup<eng::Text>("NameText");
  levelIcon = Lookup<eng::Image>("LevelIcon");
  levelText = Lookup<eng::Text>("LevelIcon/LevelText");
  postText = Lookup<eng::Text>("PostText");
  gateSpeedText = Lookup<eng::Text>("GateSpeedText");
  unlockArea = Lookup<eng::GameObject>("UnlockArea");
  needScoreText = Lookup<eng::Text>("UnlockArea/NeedScoreText");
  unlockGreyImage = Lookup<eng::Button>("UnlockArea/UnlockGreyImage");
  unlockBtn = Lookup<eng::Button>("UnlockArea/UnlockBtn");
  upgradeArea = Lookup<eng::GameObject>("UpgradeArea");
  needDiamondText = Lookup<eng::Text>("UpgradeArea/NeedDiamondText");
  upgradeBtn = Lookup<eng::Button>("UpgradeArea/UpgradeBtn");
  // The effect stays hidden until an upgrade switches it on.
  eng::Activate(skeletonGraphic, false);
  if (unlockGreyImage) unlockGreyImage->onClick.AddListener([this] { OnUnlockGreyImage(); });
  if (unlockBtn) unlockBtn->onClick.AddListener([this] { OnUnlockBtnBeClick(); });
  if (upgradeBtn) upgradeBtn->onClick.AddListener([this] { OnUpgradeBtnBeClick(); });
}

// Numeral n sits at index n - 1, so 3 gives the third one. Outside 1 to 9 the result is the word
// "null" as text, which can be shown like any other string.
std::string EmployeeDetail::ConvertNumbersToChinese(int32_t n) {
  static const char* const kNumerals[] = {"一", "二", "三", "四", "五", "六", "七", "八", "九"};
  if (n < 1 || n > 9) return "null";
  return kNumerals[n - 1];
}

// Rich text with the colour in the tag. Equality counts as enough: a price of 30 gets #B93434 with
// 29 diamonds and #786464 with 30.
std::string EmployeeDetail::PriceText(int32_t price, int32_t diamonds) {
  return std::string(diamonds < price ? "<color=#B93434>" : "<color=#786464>") + std::to_string(price) + "</color>";
}

// Not a coroutine itself: the members are set and the token renewed during the call, before anyone
// waits for the returned task. That makes a fill still loading for an earlier record stop at its
// next test.
eng::Task<void> EmployeeDetail::SetData(std::shared_ptr<EmployeeData> record, int32_t selectedMapIndex) {
  EmployeeDetailData = record;
  selectMapIndex = selectedMapIndex;
  return Fill(redraws_.Renew(this), std::move(record));
}

eng::Task<void> EmployeeDetail::Fill(eng::Fresh<EmployeeDetail> self, std::shared_ptr<EmployeeData> record) {
  if (!record) co_return;
  auto& employees = EmployeeSystem::Instance();
  const config::EmployeeConfigData* row = employees.GetDataByID(record->id);
  if (!row) {
    eng::Log::Warning("employee row without a table row: " + record->id);
    co_return;
  }
  const std::string id = record->id;
  auto sprite = co_await AssetService::Instance().GetAsset<eng::Sprite>(row->sprite);
  if (!self) co_return;
  // Looked up again by id, so that a pointer taken before the wait is not used after it.
  row = employees.GetDataByID(id);
  if (!row) co_return;
  if (sprite && self->icon) self->icon->SetSprite(sprite);
  const EmployeeData& e = *record;
  if (self->nameText) self->nameText->text = row->name;
  if (self->levelText) self->levelText->text = std::to_string(e.level);
  if (self->postText) self->postText->text = PostText(e.passagewayIndex);
  if (self->gateSpeedText)
    self->gateSpeedText->text = "+" + std::to_string(employees.GetCrossSpeedGain(id, e.level)) + "%";
  if (e.isUnlock) {
    eng::Activate(self->levelIcon, true);
    // The number of speed gains is the top level: with 5 entries, level 4 still offers an upgrade
    // and level 5 does not.
    const bool belowTop = e.level < static_cast<int32_t>(row->crossSpeedGain.size());
    eng::Activate(self->unlockArea, false);
    eng::Activate(self->upgradeArea, belowTop);
    if (belowTop) self->UpdateNeedDiamondTextColor();
    // The second wait comes after both areas are set, so only the badge picture arrives late. The
    // row can change hands during this load too, hence another test of self.
    auto badge = co_await AssetService::Instance().GetAsset<eng::Sprite>(belowTop ? kLevelArt : kLevelFullArt);
    if (!self) co_return;
    if (badge && self->levelIcon) self->levelIcon->SetSprite(badge);
  } else {
    eng::Activate(self->unlockArea, true);
    eng::Activate(self->upgradeArea, false);
    eng::Activate(self->levelIcon, false);
    // Reaching the score exactly is enough: with 200 needed, 199 shows the grey button and the
    // needed score, 200 shows the hire button. Just one of the two buttons is switched on.
    const bool tooLow = Score() < row->unlockNeedScore;
    eng::Activate(self->unlockGreyImage, tooLow);
    eng::Activate(self->needScoreText, tooLow);
    if (self->needScoreText) self->needScoreText->text = NeedScoreText(row->unlockNeedScore);
    eng::Activate(self->unlockBtn, !tooLow);
  }
}

// Runs from Fill and also for each listed row when the diamonds change, so it has to accept rows
// without a record, not yet hired or at their top level, and leaves their text alone.
void EmployeeDetail::UpdateNeedDiamondTextColor() {
  if (!needDiamondText || !EmployeeDetailData || !EmployeeDetailData->isUnlock) return;
  const EmployeeData& e = *EmployeeDetailData;
  const config::EmployeeConfigData* row = EmployeeSystem::Instance().GetDataByID(e.id);
  // The level is tested against both lists: the length of crossSpeedGain marks the top level,
  // while upgradePrice is the list indexed below and may have another length.
  if (!row || e.level < 1 || e.level >= static_cast<int32_t>(row->crossSpeedGain.size()) ||
      e.level >= static_cast<int32_t>(row->upgradePrice.size()))
    return;
  // The entry at index n is the price for leaving level n: at level 1 the second entry,
  // upgradePrice[1], is shown.
  needDiamondText->text = PriceText(row->upgradePrice[static_cast<size_t>(e.level)], Diamonds());
}

void EmployeeDetail::OnUnlockBtnBeClick() {
  AudioService::Instance().PlayDetached("UIButtonClick");
  if (!EmployeeDetailData) return;
  // Both the id and the gate number are passed on, so that the confirmation can check that they
  // still belong together.
  employeePanelParameter->id = EmployeeDetailData->id;
  employeePanelParameter->mapIndex = EmployeeDetailData->mapIndex;
  employeePanelParameter->employeeIndex = EmployeeDetailData->passagewayIndex;
  employeePanelParameter->selectMapIndex = selectMapIndex;
  eng::FireAndForget(OpenHire(eng::Ref<EmployeeDetail>(this)), "EmployeeDetail.OnUnlockBtnBeClick");
}

eng::Task<void> EmployeeDetail::OpenHire(eng::Ref<EmployeeDetail> self) {
  // The coroutine holds its own share of the parameter, which keeps it alive while the panel opens
  // even if the row goes away.
  auto param = self->employeePanelParameter;
  co_await UISystem::Instance().OpenPanel(PanelType::EmployeeGetPopup, param);
}

void EmployeeDetail::OnUpgradeBtnBeClick() {
  AudioService::Instance().PlayDetached("UIButtonClick");
  if (!EmployeeDetailData) return;
  // The rule debits or refuses to the diamonds popup; the row's effect, sound and redraw come
  // before the change events.
  EmployeeSystem::Instance().Upgrade(*EmployeeDetailData, [this] {
    if (skeletonGraphic) {
      skeletonGraphic->gameObject()->SetActive(true);
      // Setting track 0 replaces what is playing there, so a quick second upgrade starts the
      // effect anew; false plays it once without looping.
      skeletonGraphic->animationState().SetAnimation(0, "eff_up", false);
    }
    AudioService::Instance().PlayDetached("SystemUpgrade");
    eng::FireAndForget(SetData(EmployeeDetailData, selectMapIndex), "EmployeeDetail.OnUpgradeBtnBeClick");
    // Diamonds spent on this row can put the other rows' prices out of reach, so the whole list is
    // recoloured and not just this row.
    if (EmployeePopup* popup = UISystem::Panel<EmployeePopup>(PanelType::EmployeePopup)) popup->UpdateItemColor();
  });
}

// With too low a score the click leads to the device screen instead of a hire, on the map that
// MapForScore picks for the present score. The employee list is closed first.
void EmployeeDetail::OnUnlockGreyImage() {
  AudioService::Instance().PlayDetached("UIButtonClick");
  UISystem::Instance().ClosePanel(PanelType::EmployeePopup);
  sceneParameter->mapIndex = TouristDetail::MapForScore(Score());
  UISystem::Instance().OpenPanelDetached(PanelType::DevicePopup, sceneParameter);
}

// ------------------------------------------------------------------ EmployeePopup

void EmployeePopup::OnInit() {
  MapListScreen::OnInit();
  mapContent = Lookup<eng::RectTransform>("MainArea/MapScrollView/Viewport/Content");
  employeeContent = Lookup<eng::RectTransform>("MainArea/EmployeeScrollView/Viewport/Content");
  // Diamonds can change outside this list as well, so the colours follow the event. WhileAlive
  // keeps the handler from running on a popup that is gone.
  colorListener_ = EventService::Instance().Subscribe(Events::onBaseResourceDiamondNumChange, this, "UpdateItemColor",
                                                      eng::WhileAlive(this, &EmployeePopup::UpdateItemColor));
}

// Compares ids as numbers, so "9" comes before "10", which a text comparison would reverse.
// Numeric ids come before other ids, two non-numeric ones compare as text, and null records go
// last.
int32_t EmployeePopup::compartID(const std::shared_ptr<EmployeeData>& a, const std::shared_ptr<EmployeeData>& b) {
  // Gives -1, 0 or 1 using only the less-than operator: for 3 and 7 it is 0 - 1 = -1. The same
  // lambda therefore serves numbers, strings and the null flags.
  auto cmp = [](const auto& x, const auto& y) { return static_cast<int32_t>((y < x) - (x < y)); };
  if (!a || !b) return cmp(!a, !b);
  const auto na = NumericId(a->id), nb = NumericId(b->id);
  if (na && nb) return cmp(*na, *nb);
  if (na || nb) return na ? -1 : 1;
  return cmp(a->id, b->id);
}

// Of the employees not hired, only the one with the lowest id is listed; then come the upgradable
// ones in descending id, then those at top level in ascending id. With 1 and 4 at top level, 2 and
// 3 below it, and 5 and 6 not hired, the rows are 5, 3, 2, 1, 4. The sort works on a copy, so the
// map's own list keeps its gate order.
std::vector<std::shared_ptr<EmployeeData>> EmployeePopup::RowOrder(std::vector<std::shared_ptr<EmployeeData>> list) {
  std::stable_sort(list.begin(), list.end(), IdLess);
  auto& system = EmployeeSystem::Instance();
  std::vector<std::shared_ptr<EmployeeData>> rows;
  for (const auto& e : list) {
    if (e && !e->isUnlock) {
      rows.push_back(e);
      break;
    }
  }
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if (*it && (*it)->isUnlock && (*it)->level < system.TopLevel(**it)) rows.push_back(*it);
  for (const auto& e : list)
    if (e && e->isUnlock && e->level == system.TopLevel(*e)) rows.push_back(e);
  return rows;
}

eng::Task<bool> EmployeePopup::SpawnMapRows(const MapData* shown, eng::Current current) {
  employees = shown ? RowOrder(shown->employeeDatas) : std::vector<std::shared_ptr<EmployeeData>>{};
  // Named by the employee, so that each row has a path of its own.
  return SpawnRows<EmployeeDetail>(
      dataContent, EmployeeDetail::kPrefabPath, employees, [](const EmployeeData& e) { return "EmployeeDetail" + e.id; },
      [map = shown ? shown->mapIndex : 0](EmployeeDetail& row, const std::shared_ptr<EmployeeData>& e) {
        // The fill's task is returned to SpawnRows, whereas the training list starts its fill
        // detached.
        return row.SetData(e, map);
      },
      std::move(current));
}

// Rewrites price texts only and loads nothing, which makes it cheap enough to run on each change
// of the diamonds.
void EmployeePopup::UpdateItemColor() {
  const auto rows = Rows();
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) (*it)->UpdateNeedDiamondTextColor();
}

void EmployeePopup::EmploeyyGuideShow() { GuideHooks::Tell(GuideCue::EmployeeShown, 2); }

// ------------------------------------------------------------------ EmployeeGetPopup

void EmployeeGetPopup::OnInit() {
  BasePanel::OnInit();
  nameText = Lookup<eng::Text>("NameText");
  icon = Lookup<eng::Image>("Icon");
  confirmBtn = Lookup<eng::Button>("ConfirmBtn");
  if (confirmBtn) confirmBtn->onClick.AddListener([this] { OnConfirmBtnBeClick(); });
  virtualCamera = eng::GameObject::Find("VirtualCamera");
}

// The panel is not yet visible when this returns: for an employee parameter the sequence loads the
// picture first, so the panel does not open with the previous employee's picture.
void EmployeeGetPopup::ShowPanel(const PanelParameterPtr& param) {
  eng::FireAndForget(ShowSequence(eng::Ref<EmployeeGetPopup>(this), param), "EmployeeGetPopup.ShowPanel");
}

eng::Task<void> EmployeeGetPopup::ShowSequence(eng::Ref<EmployeeGetPopup> self, PanelParameterPtr param) {
  if (auto* p = dynamic_cast<const EmployeePanelParameter*>(param.get())) {
    self->employeeId = p->id;
    self->mapIndex = p->mapIndex;
    self->employeeIndex = p->employeeIndex;
    self->selectMapIndex = p->selectMapIndex;
    co_await self->UpdateShow(p->id);
    if (!self) co_return;
    AudioService::Instance().PlayDetached("GetItemPopup");
  }
  // The qualified call is essential: a plain ShowPanel would reach the override above and start
  // this sequence again without end.
  self->BasePanel::ShowPanel(param);
  self->EmploeyyGuideShow();
}

eng::Task<void> EmployeeGetPopup::UpdateShow(std::string id) {
  // Taken before the wait, because this member coroutine may resume after the panel is gone; from
  // then on only self may be used, not the members directly.
  eng::Ref<EmployeeGetPopup> self(this);
  const config::EmployeeConfigData* row = EmployeeSystem::Instance().GetDataByID(id);
  if (!row) {
    eng::Log::Warning("hire confirmation without a table row: " + id);
    co_return;
  }
  if (nameText) nameText->text = row->name;
  auto sprite = co_await AssetService::Instance().GetAsset<eng::Sprite>(row->bigSprite);
  if (self && sprite && self->icon) self->icon->SetSprite(sprite);
}

void EmployeeGetPopup::OnConfirmBtnBeClick() {
  AudioService::Instance().PlayDetached("UIButtonClick");
  HidePanel();
  // Used for a mismatch, for a refused hire and as the callback Hire runs between the change and
  // its events. It captures nothing, so it does not depend on this popup.
  auto closeList = [] { UISystem::Instance().ClosePanel(PanelType::EmployeePopup); };
  PlayerData* pd = Player();
  std::shared_ptr<MapData> map = pd ? MapSystem::GetMapData(mapIndex, pd->mapDatas) : nullptr;
  std::shared_ptr<EmployeeData> record;
  // Gates count from 1: gate 3 reads index 2, and in a list of three both 0 and 4 find no record.
  if (map && employeeIndex >= 1 && employeeIndex <= static_cast<int32_t>(map->employeeDatas.size()))
    record = map->employeeDatas[static_cast<size_t>(employeeIndex - 1)];
  // The id must match the one the popup displayed; otherwise a changed list could hire someone
  // other than the employee the player confirmed.
  if (!record || record->id != employeeId) {
    eng::Log::Warning("hire confirmation for employee " + employeeId + " that is not at gate " +
                      std::to_string(employeeIndex) + " of map " + std::to_string(mapIndex));
    closeList();
    return;
  }
  // The rule hires (the gate's listener aims the camera at the employee), then the list goes,
  // then the events.
  if (!EmployeeSystem::Instance().Hire(*record, selectMapIndex, closeList)) {
    closeList();
    return;
  }
  // The camera target is the hired employee's only while its map is the one shown.
  if (mapIndex != MainManager::Instance().currentMapIndex) return;
  // Searched again because the camera object may not have been there when the panel was set up.
  if (!virtualCamera) virtualCamera = eng::GameObject::Find("VirtualCamera");
  if (!virtualCamera || !CameraControl::Exists()) return;
  // The target is read only after Hire, since the gate's listener sets it during the hire; a value
  // taken earlier would point at the old target.
  eng::Tweens::Move(virtualCamera->transform(), CameraControl::Instance().targetPostion, kCameraTime)
      .OnComplete(eng::WhileAlive(this, &EmployeeGetPopup::PlayAnimation));
}

void EmployeeGetPopup::PlayAnimation() {
  // The end of the glide plays nothing: the gate's own star animation started with the hire.
}

void EmployeeGetPopup::EmploeyyGuideShow() { GuideHooks::Tell(GuideCue::EmployeeShown, 3); }

// ------------------------------------------------------------------ EmployeeLand

void EmployeeLand::Awake() {
  landButton = Lookup<eng::Button>("Button");
  landName = Lookup<eng::Text>("LandText");
  if (landButton) landButton->onClick.AddListener([this] { OnLandButtonBeClick(); });
}

// Table ids are text, so map 2 is looked up as "2". A missing table or row empties the name
// instead of leaving the one from an earlier map.
void EmployeeLand::SetData(int32_t mapIndex) {
  index = mapIndex;
  const auto& maps = ConfigService::Instance().mapConfig;
  const config::MapConfigData* row = maps ? maps->GetDataByID(std::to_string(mapIndex)) : nullptr;
  if (landName) landName->text = row ? row->SceneName : std::string();
}

void RegisterEmployeeScreens() {
  using eng::ComponentRegistry;
  ComponentRegistry::Register<EmployeeLand>("EmployeeLand");
  ComponentRegistry::Register<EmployeePopup>("EmployeePopup");
  ComponentRegistry::Register<EmployeeDetail>("EmployeeDetail");
  ComponentRegistry::Register<EmployeeGetPopup>("EmployeeGetPopup");
}

}  // namespace game
