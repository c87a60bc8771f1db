/*
 * Runs the training of employees at their top level: a list of rows, a popup that changes one
 * employee's grades, and a tip for a single entry. RowOrder picks and orders the records,
 * SpawnMapRows hands them to CultivateDetail rows, and a row's button passes its record to
 * CultivateSubPopup inside a parameter object. List, rows and popup share the same EmployeeData
 * objects, so after a training the popup redraws itself and then asks the list to redraw the rows
 * holding that object. Pictures load asynchronously: each draw renews a token, and code after a
 * wait has to test it before touching the component.
 */
#include "facilities/cultivate_popup.h"

#include <algorithm>

#include "app/asset_service.h"
#include "app/audio_service.h"
#include "app/common_manager.h"
#include "app/pool_service.h"
#include "app/ui_system.h"
#include "config/config_service.h"
#include "economy/data_manager.h"
#include "economy/main_manager.h"
#include "engine/alive.h"
#include "engine/log.h"
#include "facilities/employee_popup.h"
#include "facilities/employee_system.h"
#include "park/map_system.h"
#include "park/map_list_screen.h"

namespace game {

namespace {

// A missing player or resource record counts as 0 diamonds, so a positive price then shows as not
// affordable.
int32_t Diamonds() {
  PlayerData* pd = DataManager::Instance().playerData.get();
  return pd && pd->ResouceData ? pd->ResouceData->diamondNum : 0;
}

CultivatePopup* TrainingScreen() { return UISystem::Panel<CultivatePopup>(PanelType::CultivatePopup); }

// Binds the four entry slots under root (paths "<prefix>EntryText<n>").
template <class Owner>
void BindSlots(Owner* owner, EntrySlots& slots, const std::string& prefix, bool numbered) {
  // Object names count from 1 and the arrays from 0: with the prefix "EntryArea/", slot 0 is
  // "EntryArea/EntryText1", or "EntryArea/BG1/EntryText1" when numbered.
  for (size_t i = 0; i < slots.kIds.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    const std::string path = prefix + (numbered ? "BG" + n + "/" : "") + "EntryText" + n;
    slots.texts[i] = owner->template Lookup<eng::Text>(path);
    slots.buttons[i] = owner->template Lookup<eng::Button>(path);
    if (eng::Button* b = slots.buttons[i]) {
      // The listener runs long after this loop step, so it captures copies: the id as a string of
      // its own, owner and b as plain pointers that must still be valid at the click.
      const std::string id = slots.kIds[i];
      b->onClick.AddListener([owner, b, id] { owner->OnEntryBtnBeClick(b->transform(), id); });
    }
  }
}

}  // namespace

// ------------------------------------------------------------------ entry slots

void EntrySlots::Fill(const EmployeeData& e) {
  auto& system = EmployeeSystem::Instance();
  for (const EntryData& entry : e.entryList) {
    auto slot = std::find(kIds.begin(), kIds.end(), entry.id);
    if (slot == kIds.end()) continue;
    // The offset in kIds doubles as the index into texts: id "1003" is found at offset 2 and
    // writes texts[2], which is EntryText3.
    eng::Text* t = texts[static_cast<size_t>(slot - kIds.begin())];
    const config::EntryConfigData* row = system.EntryTable().GetDataByID(entry.id);
    if (!t || !row) continue;
    t->text = EmployeeSystem::SetTextColor(row->name + EmployeeSystem::GetEntryLevel(entry.entryLevel), entry.entryLevel);
  }
}

void EntrySlots::OnEntryBtnBeClick(const EmployeeData* e, eng::Transform* button, const std::string& id) {
  AudioService::Instance().PlayDetached("UIButtonClick");
  if (e)
    for (const EntryData& entry : e->entryList)
      if (entry.id == id) message = GainText(EmployeeSystem::Instance().GetEntryAddition(entry.id, entry.entryLevel));
  // Without a button the tip goes 1 unit above the origin instead of failing.
  eng::Vec3 at = button ? button->position() : eng::Vec3{};
  at.y += 1;
  EmployeeSystem::Instance().ShowTips(message, at);
}

// ------------------------------------------------------------------ CultivateDetail

void CultivateDetail::Awake() {
  icon = Lookup<eng::Image>("Icon");
  nameText = Lookup<eng::Text>("NameText");
  postText = Lookup<eng::Text>("PostText");
  entryArea = Lookup<eng::GameObject>("EntryArea");
  cultivateBtn = Lookup<eng::Button>("CultivateBtn");
  ssssImage = Lookup<eng::GameObject>("SSSSImage");
  BindSlots(this, entries, "EntryArea/", false);
  if (cultivateBtn) cultivateBtn->onClick.AddListener([this] { OnCultivateBtnBeClick(); });
}

// The record is stored before the picture loads, so a click during the load already acts on the
// new employee. Renewing the token makes a fill still waiting for an earlier record stop at its
// next test, which keeps a late picture from covering the new one. A null record draws nothing and
// leaves the training button without effect.
void CultivateDetail::SetData(std::shared_ptr<EmployeeData> record) {
  EmployeeDetailData = record;
  if (!record) return;
  eng::FireAndForget(Fill(redraws_.Renew(this), std::move(record)), "CultivateDetail.SetData");
}

// Static, with both arguments by value: they live in the coroutine's frame, so the record stays
// alive through the wait even if the row has let go of it.
eng::Task<void> CultivateDetail::Fill(eng::Fresh<CultivateDetail> self, std::shared_ptr<EmployeeData> record) {
  const config::EmployeeConfigData* row = EmployeeSystem::Instance().GetDataByID(record->id);
  if (!row) {
    eng::Log::Warning("training row without a table row: " + record->id);
    co_return;
  }
  // Copied before the wait, so that nothing after it depends on the row pointer into the table.
  const std::string name = row->name;
  auto sprite = co_await AssetService::Instance().GetAsset<eng::Sprite>(row->sprite);
  // During the load the row may have received another record or been hidden; the token then tests
  // false and the old fill must not write.
  if (!self) co_return;
  if (sprite && self->icon) self->icon->SetSprite(sprite);
  // The record is read only after the wait, so a training finished during the load already shows
  // with its new grades.
  const EmployeeData& e = *record;
  if (self->nameText) self->nameText->text = name;
  if (self->postText) self->postText->text = PostText(e.passagewayIndex);
  // The status decides the layout: at 0 the grades are hidden, at 2 (all S) the badge replaces the
  // training button, and at other values grades and button show together.
  eng::Activate(self->entryArea, e.cultivateStatus != 0);
  eng::Activate(self->cultivateBtn, e.cultivateStatus != 2);
  eng::Activate(self->ssssImage, e.cultivateStatus == 2);
  if (e.cultivateStatus != 0) self->entries.Fill(e);
}

void CultivateDetail::OnCultivateBtnBeClick() {
  AudioService::Instance().PlayDetached("UIButtonClick");
  if (!EmployeeDetailData) return;
  // One parameter object per row is reused for each click; only the record in it changes, and the
  // popup takes that record out in ShowPanel.
  employeePopupParameter->employeeData = EmployeeDetailData;
  UISystem::Instance().OpenPanelDetached(PanelType::CultivateSubPopup, employeePopupParameter);
}

void CultivateDetail::OnEntryBtnBeClick(eng::Transform* button, const std::string& id) {
  entries.OnEntryBtnBeClick(EmployeeDetailData.get(), button, id);
}

// ------------------------------------------------------------------ CultivatePopup

void CultivatePopup::OnInit() {
  MapListScreen::OnInit();
  mapContent = Lookup<eng::RectTransform>("MapScrollView/Viewport/Content");
  cultivateContent = Lookup<eng::RectTransform>("CultivateScrollView/Viewport/Content");
  employees.clear();
}

int32_t CultivatePopup::compartID(const std::shared_ptr<EmployeeData>& a, const std::shared_ptr<EmployeeData>& b) {
  return EmployeePopup::compartID(a, b);
}

eng::Task<void> CultivatePopup::SetMapData(int32_t) { return BuildTabs(eng::Ref<CultivatePopup>(this), BeginBuild()); }

eng::Task<void> CultivatePopup::BuildTabs(eng::Ref<CultivatePopup> self, eng::Current current) {
  self->CleanMapItems();
  PlayerData* pd = DataManager::Instance().playerData.get();
  if (!pd) co_return;
  const auto& table = ConfigService::Instance().mapConfig;
  // The smaller count wins: 4 table rows and 6 player maps give 4 tabs. A missing table counts as
  // 0 and gives none.
  const size_t k = std::min(table ? table->GetDataList().size() : 0, pd->mapDatas.size());
  // A separate list of shared pointers, so the spawning does not depend on the player's own vector
  // staying unchanged during the wait.
  std::vector<std::shared_ptr<MapData>> maps(pd->mapDatas.begin(), pd->mapDatas.begin() + static_cast<std::ptrdiff_t>(k));
  co_await SceneTab::SpawnTabs(self->sceneTabContent, std::move(maps), SceneTabType::Cultivate,
                               MainManager::Instance().currentMapIndex, std::move(current));
}

// The list is taken by value on purpose of order: sorting it leaves the map's employeeDatas alone,
// which the hire confirmation indexes by gate number.
std::vector<std::shared_ptr<EmployeeData>> CultivatePopup::RowOrder(std::vector<std::shared_ptr<EmployeeData>> list) {
  std::stable_sort(list.begin(), list.end(),
                   [](const auto& a, const auto& b) { return compartID(a, b) < 0; });
  auto& system = EmployeeSystem::Instance();
  std::vector<std::shared_ptr<EmployeeData>> rows;
  // Two passes over the sorted list, first the records whose status is not 2, then those at 2.
  // With ids 3, 5 and 8, all hired and at top level, and only 3 at status 2, the rows come out as
  // 5, 8, 3.
  for (bool allS : {false, true})
    for (const auto& e : list)
      if (e && e->isUnlock && e->level == system.TopLevel(*e) && (e->cultivateStatus == 2) == allS) rows.push_back(e);
  return rows;
}

eng::Task<bool> CultivatePopup::SpawnMapRows(const MapData* shown, eng::Current current) {
  employees = shown ? RowOrder(shown->employeeDatas) : std::vector<std::shared_ptr<EmployeeData>>{};
  return SpawnRows<CultivateDetail>(
      dataContent, CultivateDetail::kPrefabPath, employees,
      [](const EmployeeData& e) { return "CultivateDetail" + e.id; },
      [](CultivateDetail& row, const std::shared_ptr<EmployeeData>& e) { row.SetData(e); }, std::move(current));
}

void CultivatePopup::SetCultivateContentData(const std::shared_ptr<EmployeeData>& record) {
  for (CultivateDetail* row : Rows())
    if (record && row->EmployeeDetailData == record) row->SetData(record);
}

// ------------------------------------------------------------------ CultivateSubPopup

void CultivateSubPopup::OnInit() {
  BasePanel::OnInit();
  icon = Lookup<eng::Image>("ItemBG/Icon");
  nameText = Lookup<eng::Text>("ItemBG/NameText");
  entryArea = Lookup<eng::GameObject>("EntryArea");
  BindSlots(this, entries, "EntryArea/", true);
  cultivateBtnArea = Lookup<eng::GameObject>("CultivateBtnArea");
  cultivateBtn = Lookup<eng::Button>("CultivateBtnArea/CultivateBtn");
  needDiamondText = Lookup<eng::Text>("CultivateBtnArea/NeedDiamondText");
  cultivateFullLevelBtn = Lookup<eng::Button>("CultivateFullLevelBtn");
  ssssImage = Lookup<eng::GameObject>("SSSSImage");
  tip = Lookup<eng::GameObject>("Tip");
  closeBtn = Lookup<eng::Button>("CloseBtn");
  if (cultivateBtn) cultivateBtn->onClick.AddListener([this] { OnCultivateBtnBeClick(); });
  if (cultivateFullLevelBtn) cultivateFullLevelBtn->onClick.AddListener([this] { OnCultivateFullLevelBtnBeClick(); });
  if (closeBtn) closeBtn->onClick.AddListener([this] { OnCloseButtonBeClick(); });
  // The price text and its colour both read this one number, taken from the system's constant.
  needDiamondNum = EmployeeSystem::kTrainingPrice;
}

void CultivateSubPopup::ShowPanel(const PanelParameterPtr& param) {
  BasePanel::ShowPanel(param);
  // The cast gives null for a missing parameter or one of another type; the panel then opens
  // without being redrawn.
  if (auto* p = dynamic_cast<const EmployeePopupParameter*>(param.get())) UpdateShow(p->employeeData);
}

void CultivateSubPopup::SetTextColor(eng::Text* text) const {
  if (!text) return;
  // Owning exactly the price is enough: at a price of 50, 49 diamonds give red and 50 give black.
  text->color = Diamonds() < needDiamondNum ? eng::Color{1, 0, 0, 1} : eng::Color{0, 0, 0, 1};
}

// The record comes by value because Redraw passes the member EmployeeDetailData itself; the
// parameter is then a separate owner that can be moved back into the member.
void CultivateSubPopup::UpdateShow(std::shared_ptr<EmployeeData> record) {
  EmployeeDetailData = std::move(record);
  if (!EmployeeDetailData) return;
  const EmployeeData& e = *EmployeeDetailData;
  const config::EmployeeConfigData* row = EmployeeSystem::Instance().GetDataByID(e.id);
  // Unlike the list row, a missing table row costs only the name and the picture here; price,
  // buttons and grades are still drawn.
  if (row) {
    if (nameText) nameText->text = row->name;
    eng::FireAndForget(SetIcon(redraws_.Renew(this), row->sprite), "CultivateSubPopup icon");
  }
  if (needDiamondText) needDiamondText->text = std::to_string(needDiamondNum);
  SetTextColor(needDiamondText);
  eng::Activate(entryArea, e.cultivateStatus != 0);
  eng::Activate(cultivateBtnArea, e.cultivateStatus != 2);
  eng::Activate(cultivateFullLevelBtn, e.cultivateStatus != 2);
  eng::Activate(ssssImage, e.cultivateStatus == 2);
  if (e.cultivateStatus == 2) eng::Activate(tip, false);
  if (e.cultivateStatus != 0) entries.Fill(e);
}

// The token is renewed with each redraw that finds a table row, so a slow picture requested by an
// earlier one is dropped. A failed load keeps the present picture.
eng::Task<void> CultivateSubPopup::SetIcon(eng::Fresh<CultivateSubPopup> self, std::string path) {
  auto sprite = co_await AssetService::Instance().GetAsset<eng::Sprite>(path);
  if (self && sprite && self->icon) self->icon->SetSprite(sprite);
}

// The popup and the list row read the same record, so both show the new grades without anything
// being copied between them. The list is tested because it may not be there.
void CultivateSubPopup::Redraw() {
  UpdateShow(EmployeeDetailData);
  if (CultivatePopup* screen = TrainingScreen()) screen->SetCultivateContentData(EmployeeDetailData);
}

void CultivateSubPopup::OnCultivateBtnBeClick() {
  AudioService::Instance().PlayDetached("UIButtonClick");
  if (!EmployeeDetailData) return;
  // The rule refuses a shortfall to the diamonds-for-ads popup without a debit or a draw; the
  // screens redraw between its two events.
  EmployeeSystem::Instance().Cultivate(*EmployeeDetailData, [this] { Redraw(); });
}

void CultivateSubPopup::OnCultivateFullLevelBtnBeClick() {
  AudioService::Instance().PlayDetached("UIButtonClick");
  if (!EmployeeDetailData) return;
  // The ad can end after this panel is gone; WhileAlive keeps the callbacks from running on a dead
  // panel. The failure callback comes first, the success one second.
  EmployeeSystem::Instance().CultivateFull(EmployeeDetailData, eng::WhileAlive(this, &CultivateSubPopup::AdFailed),
                                           eng::WhileAlive(this, &CultivateSubPopup::AdFinish));
}

void CultivateSubPopup::AdFinish() { Redraw(); }

void CultivateSubPopup::AdFailed() {
  // The tip appears 2 units above the ad button, or above the origin when the button was not
  // found.
  eng::Vec3 at = cultivateFullLevelBtn ? cultivateFullLevelBtn->transform()->position() : eng::Vec3{};
  at.y += 2;
  CommonManager::Instance().ShowTips(kAdFailed, at);
}

void CultivateSubPopup::OnEntryBtnBeClick(eng::Transform* button, const std::string& id) {
  entries.OnEntryBtnBeClick(EmployeeDetailData.get(), button, id);
}

void CultivateSubPopup::OnCloseButtonBeClick() {
  AudioService::Instance().PlayDetached("UIButtonClick");
  HidePanel();
}

// ------------------------------------------------------------------ EntryTipPopup

void EntryTipPopup::OnInit() {
  BasePanel::OnInit();
  bg = transform()->Find("Bg");
  text = Lookup<eng::Text>("Bg/Text");
  closeBtn = Lookup<eng::Button>("CloseBtn");
  if (closeBtn) closeBtn->onClick.AddListener([this] { HidePanel(); });
}

void EntryTipPopup::ShowPanel(const PanelParameterPtr& param) {
  BasePanel::ShowPanel(param);
  auto* p = dynamic_cast<const TipsPanelParam*>(param.get());
  if (!p) return;
  if (text) text->text = p->message;
  // Used as it comes: the offset above the button was already added where the entry was clicked.
  if (bg) bg->SetPosition(p->position);
}

void RegisterCultivateScreens() {
  using eng::ComponentRegistry;
  ComponentRegistry::Register<CultivatePopup>("CultivatePopup");
  ComponentRegistry::Register<CultivateDetail>("CultivateDetail");
  ComponentRegistry::Register<CultivateSubPopup>("CultivateSubPopup");
  ComponentRegistry::Register<EntryTipPopup>("EntryTipPopup");
}

}  // namespace game
