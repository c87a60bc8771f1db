/*
 * Runs the advertising screens: a map's board list with its running contract, the confirmation
 * that unlocks a board, and the offer page where a contract is signed. The board list opens the
 * other two, whose buttons hand the work to AdvertisingSystem and AdvertisingContractSystem. Offer
 * pages and remaining seconds live in shared singletons, so they outlast a closed panel. Rows come
 * from a pool and their assets load in coroutines, so a build or load checks after a wait that its
 * owner is there and no newer run has replaced it. AdvertisingPopup::SetData takes a 1-based map
 * number, while the offer screen works with the 0-based index.
 */
#include "facilities/advertising_popups.h"

#include <algorithm>

#include "app/asset_service.h"
#include "app/audio_service.h"
#include "app/common_manager.h"
#include "app/event_service.h"
#include "app/guide_hooks.h"
#include "app/pool_service.h"
#include "app/ui_system.h"
#include "economy/ad_system.h"
#include "economy/data_manager.h"
#include "economy/progress_ui.h"
#include "engine/log.h"
#include "engine/sprite.h"
#include "engine/template.h"
#include "facilities/advertising_object.h"
#include "park/device_popup.h"

namespace game {

namespace {

void Click() { AudioService::Instance().PlayDetached("UIButtonClick"); }

void HideIfCreated(PanelType type) {
  if (BasePanel* p = UISystem::Panel(type)) p->HidePanel();
}

eng::Task<std::shared_ptr<eng::Sprite>> LoadSprite(std::string path) {
  // An empty path gives null without asking the asset service. Callers take null as "keep the
  // image shown", the same as for a failed load.
  if (path.empty()) co_return nullptr;
  co_return co_await AssetService::Instance().GetAsset<eng::Sprite>(std::move(path));
}

}  // namespace

// Takes the 1-based map number. A build still under way is overtaken, because SetData renews the
// popup's build token.
void RebuildAdvertisingPopupIfCreated(int32_t mapNumber) {
  if (auto* popup = UISystem::Panel<AdvertisingPopup>(PanelType::AdvertisingPopup))
    eng::FireAndForget(popup->SetData(mapNumber), "AdvertisingPopup rebuild");
}

// ------------------------------------------------------------------ AdvertisingItem

void AdvertisingItem::Awake() {
  scoreText = Lookup<eng::Text>("ScoreText");
  bgImage = Lookup<eng::Image>("Background");
  itemImage = Lookup<eng::Image>("ItemImage");
  unlockButton = Lookup<eng::Button>("UnlockButton");
  // The listener is added here and not in SetData, since a pooled row is filled many times and
  // would otherwise answer one click several times.
  if (unlockButton) unlockButton->onClick.AddListener([this] { OnUnlockButtonBeClick(); });
}

void AdvertisingItem::ConvertData(const AdvertisingData& board) {
  // The reset keeps a reused row from carrying values of its former board. These are copies for
  // display and the score test; the live record stays in data.
  itemData = {};
  itemData.status = board.status;
  itemData.unlockScore = board.unlockScore;
  itemData.merchantId = board.contractId;
  itemData.itemImage = board.contractImage;
}

void AdvertisingItem::SetData(std::shared_ptr<AdvertisingData> board) {
  if (!board) return;
  data = board;
  ConvertData(*board);
  if (scoreText) scoreText->text = "需" + std::to_string(board->unlockScore) + "评分";
  // Must follow ConvertData, because Verify compares the score with itemData.unlockScore and would
  // otherwise use the former board's requirement.
  Verify(*board);
  // The background depends on the status. The contract picture is requested in every case,
  // although Verify shows it only on an unlocked board under contract.
  eng::FireAndForget(LoadImages(redraws_.Renew(this),
                                board->status == 2 ? board->availableBgImage : board->disableBgImage,
                                board->contractImage),
                     "AdvertisingItem.SetData");
}

// The two images load one after the other and are set separately, so a missing background does not
// hold back the picture. A row refilled during the first wait never asks for the second image.
eng::Task<void> AdvertisingItem::LoadImages(eng::Fresh<AdvertisingItem> self, std::string bg, std::string picture) {
  auto bgSprite = co_await LoadSprite(std::move(bg));
  if (!self) co_return;
  if (bgSprite && self->bgImage) self->bgImage->SetSprite(bgSprite);
  auto pictureSprite = co_await LoadSprite(std::move(picture));
  if (!self) co_return;
  if (pictureSprite && self->itemImage) self->itemImage->SetSprite(pictureSprite);
}

// Status 2 hides the requirement and the button, and status 1 shows both. Any other status leaves
// the widgets as they are; the popup makes no row for status 0.
void AdvertisingItem::Verify(const AdvertisingData& board) {
  if (board.status == 2) {
    eng::Activate(scoreText, false);
    eng::Activate(unlockButton, false);
    eng::Activate(itemImage, board.IsContract);
  } else if (board.status == 1) {
    eng::Activate(scoreText, true);
    eng::Activate(unlockButton, true);
    eng::Activate(itemImage, false);
  }
  // Comes after the status cases to override them: a locked board whose score is reached keeps its
  // button but loses the requirement text. Reaching the score exactly is enough, so 300 against a
  // requirement of 300 hides it.
  if (Score() >= itemData.unlockScore) eng::Activate(scoreText, false);
}

// The upper bounds are exclusive: 314 gives 1, 315 gives 2, 954 gives 3 and 955 gives 4. A
// negative score also gives 1.
int32_t AdvertisingItem::DeviceMapForScore(int32_t score) {
  if (score < 315) return 1;
  if (score < 635) return 2;
  if (score < 955) return 3;
  return 4;
}

void AdvertisingItem::OnUnlockButtonBeClick() {
  Click();
  if (!data) return;
  HideIfCreated(PanelType::AdvertisingPopup);
  // The score is read afresh, so points gained since the row was filled count. With 400 points
  // against a requirement of 500, the device screen opens with map 2 instead of the unlock
  // confirmation.
  if (Score() < itemData.unlockScore) {
    sceneParameter->mapIndex = DeviceMapForScore(Score());
    UISystem::Instance().OpenPanelDetached(PanelType::DevicePopup, sceneParameter);
    return;
  }
  // Hands over the shared record and not the row's copy, so that confirming unlocks the real
  // board.
  unlockPopupParameter->advertisingData = data;
  UISystem::Instance().OpenPanelDetached(PanelType::AdvertisingUnlockPopup, unlockPopupParameter);
}

// ------------------------------------------------------------------ AdvertisingPopup

void AdvertisingPopup::OnInit() {
  BasePanel::OnInit();
  sceneTabContent = transform()->Find("SceneTabScrollView/Viewport/Content");
  dataContent = transform()->Find("DataScrollView/Viewport/Content");
  closeButton = Lookup<eng::Button>("CloseButton");
  viewButton = Lookup<eng::Button>("ViewButton");
  advertisingObj = Lookup<eng::GameObject>("AdvertisingObj");
  adName = Lookup<eng::Text>("AdvertisingObj/AdName");
  countDownText = Lookup<eng::Text>("AdvertisingObj/CountdownText");
  incomeContent = Lookup<eng::RectTransform>("AdvertisingObj/IncomeContent");
  incomeText = Lookup<eng::Text>("AdvertisingObj/IncomeContent/IncomeText");
  if (viewButton) viewButton->onClick.AddListener([this] { OnViewButtonBeClick(); });
  if (closeButton) closeButton->onClick.AddListener([this] { OnCloseButtonBeClick(); });
}

void AdvertisingPopup::ShowPanel(const PanelParameterPtr& param) {
  auto* scene = dynamic_cast<const SceneParameter*>(param.get());
  if (!scene) return;  // nothing is shown without a map
  eng::FireAndForget(Show(eng::Ref<AdvertisingPopup>(this), param, scene->mapIndex), "AdvertisingPopup.ShowPanel");
}

eng::Task<void> AdvertisingPopup::Show(eng::Ref<AdvertisingPopup> self, PanelParameterPtr param, int32_t m) {
  // The list is built before the panel appears. Since self is a plain Ref here, a build overtaken
  // by a newer one merely ends early, and the panel still opens while the newer build fills it.
  co_await self->SetData(m);
  if (!self) co_return;
  self->BasePanel::Show(param);
  self->AdvertisingGuideShow();
}

void AdvertisingPopup::SwitchToMap(int32_t mapNumber) {
  mapIndex = mapNumber;
  eng::FireAndForget(SetData(mapNumber), "AdvertisingPopup map tab");
}

eng::Task<void> AdvertisingPopup::SetData(int32_t m) { return Build(builds_.Renew(this), m); }

eng::Task<void> AdvertisingPopup::Build(eng::Fresh<AdvertisingPopup> self, int32_t m) {
  // Both lists are emptied before the first wait. This also removes rows that an overtaken build
  // had already spawned, and that build stops at its next check.
  PoolService::Instance().DespawnChildren(self->sceneTabContent);
  PoolService::Instance().DespawnChildren(self->dataContent);
  const auto& pd = DataManager::Instance().playerData;
  if (!pd) co_return;
  self->sceneTabDataList = pd->mapDatas;
  // A local copy, because a newer build may replace the member during the waits below. It also
  // keeps the shown map's record alive through them.
  const auto maps = self->sceneTabDataList;
  // A false result ends the build here, before mapIndex moves to the new map.
  if (!co_await SceneTab::SpawnTabs(self->sceneTabContent, maps, SceneTabType::Advertising, m, self)) co_return;
  // Turns the 1-based number into the index that Update and the offer screen use: m = 2 stores 1,
  // and Update adds 1 again to read the countdown of map 2.
  self->mapIndex = m - 1;
  // A number below 1 or beyond the player's maps gives null instead of an index outside the list.
  const MapData* shown = m >= 1 && m <= static_cast<int32_t>(maps.size()) ? maps[static_cast<size_t>(m - 1)].get() : nullptr;
  if (!shown) {
    eng::Log::Error("advertising screen: the player has no map " + std::to_string(m));
    co_return;
  }
  // Copied so that a change to the map's board list during a load cannot invalidate the loop.
  const auto boards = shown->advertisingDatas;
  for (const auto& board : boards) {
    if (!board || board->status == 0) continue;
    auto prefab = co_await AssetService::Instance().GetAsset<eng::Template>(AdvertisingSystem::kItemPrefab);
    // Checked after each load and before spawning, otherwise a stale build would add its rows to
    // the newer build's list.
    if (!self) co_return;
    if (!prefab || !self->dataContent) continue;
    eng::GameObject* go = PoolService::Instance().Spawn(prefab, {0, 0, 0}, 0, self->dataContent);
    if (!go) continue;
    go->SetName("AdvertisingItem" + std::to_string(board->positionIndex));
    if (auto* row = go->GetComponent<AdvertisingItem>()) row->SetData(board);
  }
  self->ShowRunningContract(m);
}

void AdvertisingPopup::ShowRunningContract(int32_t m) {
  // Starts from the state without a contract, so the early return below already leaves the right
  // widgets on. The -1 equals no running time and makes Update write the countdown text on its
  // next pass.
  eng::Activate(advertisingObj, false);
  eng::Activate(viewButton, true);
  shownSeconds_ = -1;
  if (AdvertisingPopupData::Instance().Get(m) <= 0) return;
  eng::Activate(advertisingObj, true);
  eng::Activate(viewButton, false);
  auto& contracts = AdvertisingContractSystem::Instance();
  if (const AdvertisingContractRecord* r = contracts.LocalRecord(m)) {
    if (adName) adName->text = GradeColoredName(r->offer.grade, r->offer.name);
  } else if (adName) {
    // No device record (a contract restored on another device): the name from the table, and
    // the income that is actually paid without the record.
    const auto& maps = sceneTabDataList;
    const MapData* map = m >= 1 && m <= static_cast<int32_t>(maps.size()) ? maps[static_cast<size_t>(m - 1)].get() : nullptr;
    // The first board can speak for the whole map because a contract is signed onto all of a map's
    // boards.
    std::string id = map && !map->advertisingDatas.empty() && map->advertisingDatas.front() ? map->advertisingDatas.front()->contractId : "";
    auto row = contracts.GetAdvertisingContractDataById(id);
    adName->text = row ? GradeColoredName(row->grade, row->name) : "";
  }
  // Asks the contract system for the income per minute, since the income in the offer covers the
  // whole term.
  if (incomeText) incomeText->text = "每分钟" + std::to_string(contracts.CalcEachMinuteIncome(m));
  if (incomeContent) eng::LayoutRebuilder::ForceRebuildLayoutImmediate(incomeContent);
}

std::string AdvertisingPopup::CountdownText(int32_t seconds) {
  // Widened to 64 bits before the multiplication, which would overflow 32 bits above 2147483
  // seconds. A value of 75 is passed on as 75000, and a negative one as 0.
  return progress::MinutesSeconds(static_cast<int64_t>(std::max(seconds, 0)) * 1000);
}

void AdvertisingPopup::Update() {
  // Before the first build, or on a map beyond the four that can have contracts, the widgets stay
  // as the build left them.
  if (mapIndex < 0 || mapIndex >= AdvertisingPopupData::kMaps) return;
  const int32_t left = AdvertisingPopupData::Instance().Get(mapIndex + 1);
  // The countdown is polled, so a contract that runs out while the screen is open swaps its box
  // for the view button without a rebuild.
  if (left <= 0) {
    eng::Activate(advertisingObj, false);
    eng::Activate(viewButton, true);
    // Forgetting the last second makes the next contract write its text even if it starts at the
    // same value.
    shownSeconds_ = -1;
    return;
  }
  eng::Activate(advertisingObj, true);
  eng::Activate(viewButton, false);
  // The text is written when the second changes ("mm:ss" fits the string's own buffer).
  if (left != shownSeconds_ && countDownText) {
    shownSeconds_ = left;
    countDownText->text = CountdownText(left);
  }
}

void AdvertisingPopup::OnViewButtonBeClick() {
  Click();
  sceneParameter->mapIndex = mapIndex;  // the offer screen takes the 0-based index
  UISystem::Instance().OpenPanelDetached(PanelType::AdvertisingInvestmentPopup, sceneParameter);
}

void AdvertisingPopup::OnCloseButtonBeClick() {
  Click();
  HidePanel();
}

void AdvertisingPopup::AdvertisingGuideShow() { GuideHooks::Tell(GuideCue::AdvertisingShown); }

// ------------------------------------------------------------------ AdvertisingUnlockPopup

void AdvertisingUnlockPopup::OnInit() {
  BasePanel::OnInit();
  confirmButton = Lookup<eng::Button>("ConfirmButton");
  if (confirmButton) confirmButton->onClick.AddListener([this] { OnConfirmButtonBeClick(); });
}

void AdvertisingUnlockPopup::ShowPanel(const PanelParameterPtr& param) {
  AudioService::Instance().PlayDetached("GetItemPopup");
  auto* p = dynamic_cast<const AdvertisingUnlockPopupParameter*>(param.get());
  if (!p) return;
  // Holds the shared record until the player confirms, whatever becomes of the parameter object,
  // which is reused for the next opening.
  advertisingData = p->advertisingData;
  BasePanel::ShowPanel(param);
  AdvertisingGuideShow();
}

void AdvertisingUnlockPopup::OnConfirmButtonBeClick() {
  Click();
  // A popup opened with an empty record unlocks nothing and just closes.
  if (advertisingData) AdvertisingSystem::Instance().Unlock(*advertisingData);
  HidePanel();
}

void AdvertisingUnlockPopup::AdvertisingGuideShow() { GuideHooks::Tell(GuideCue::AdvertisingUnlockShown); }

// ------------------------------------------------------------------ AdvertisingInvestmentItem

void AdvertisingInvestmentItem::Awake() {
  itemImage = Lookup<eng::Image>("ItemImage");
  itemName = Lookup<eng::Text>("ItemName");
  contractValue = Lookup<eng::Text>("ContractValue");
  itemContent = Lookup<eng::RectTransform>("ItemContent");
  incomeValue = Lookup<eng::Text>("ItemContent/IncomeValue");
  button = Lookup<eng::Button>("ContractButton");
  if (button) button->onClick.AddListener([this] { OnContractButtonBeClick(); });
}

void AdvertisingInvestmentItem::SetData(const AdvertisingInvestmentData& offer) {
  // The row keeps its own copy of the offer, which is what the contract button signs later.
  investmentData = offer;
  if (itemName) itemName->text = GradeColoredName(offer.grade, offer.name);
  if (contractValue) contractValue->text = std::to_string(offer.minute) + "分钟";
  // The offer carries a 1-based map number and the call wants the 0-based index. The count is at
  // least 1, so a player without an unlocked board does not see zero.
  const int64_t boards = AdvertisingContractSystem::Instance().GetAvailableCount(offer.mapIndex - 1);
  if (incomeValue) incomeValue->text = std::to_string(boards * offer.income);
  if (itemContent) eng::LayoutRebuilder::ForceRebuildLayoutImmediate(itemContent);
  if (!offer.spriteImage.empty())
    eng::FireAndForget(LoadImage(redraws_.Renew(this), offer.spriteImage),
                       "AdvertisingInvestmentItem.SetData");
}

eng::Task<void> AdvertisingInvestmentItem::LoadImage(eng::Fresh<AdvertisingInvestmentItem> self, std::string path) {
  auto sprite = co_await LoadSprite(std::move(path));
  if (self && sprite && self->itemImage) self->itemImage->SetSprite(sprite);
}

void AdvertisingInvestmentItem::OnContractButtonBeClick() {
  Click();
  if (!investmentData) return;
  auto& contracts = AdvertisingContractSystem::Instance();
  // Uses the count that may be 0. GetAvailableCount never goes below 1 and could not reveal that
  // no board is unlocked.
  if (contracts.GetRealAvailableCount(investmentData->mapIndex - 1) == 0) {
    CommonManager::Instance().ShowTips("请先解锁广告牌", {0, 0, 0});
    return;
  }
  // Counted only after the board check, so a refused signing adds nothing. The total is raised
  // before the events so that their listeners read the new value.
  if (const auto& pd = DataManager::Instance().playerData) pd->totalAdNum += 1;
  EventService::Instance().CallEvent(Events::mOnAdvertisingChange);
  EventService::Instance().CallEvent(Events::onTotalAdNumChange);
  // The offer is copied first: signing rebuilds screens, and this row may be refilled meanwhile.
  const AdvertisingInvestmentData offer = *investmentData;
  // The result is not needed: Contract refuses only when no board is unlocked, and that case has
  // returned above.
  contracts.Contract(offer);
  HideIfCreated(PanelType::AdvertisingInvestmentPopup);
}

// ------------------------------------------------------------------ AdvertisingInvestmentPopup

void AdvertisingInvestmentPopup::OnInit() {
  BasePanel::OnInit();
  content = transform()->Find("ScrollView/Viewport/Content");
  tipsText = Lookup<eng::Text>("TipView/Text");
  adButton = Lookup<eng::Button>("AdButton");
  closeButton = Lookup<eng::Button>("CloseButton");
  if (adButton) adButton->onClick.AddListener([this] { OnAdButtonBeClick(); });
  if (closeButton) closeButton->onClick.AddListener([this] { OnCloseButtonBeClick(); });
}

void AdvertisingInvestmentPopup::ShowPanel(const PanelParameterPtr& param) {
  auto* scene = dynamic_cast<const SceneParameter*>(param.get());
  if (!scene) return;
  mapIndex = scene->mapIndex;
  // Taken once at opening and used for the tip; the rows ask for the count themselves when they
  // are filled.
  availableCount = AdvertisingContractSystem::Instance().GetAvailableCount(mapIndex);
  eng::FireAndForget(Show(eng::Ref<AdvertisingInvestmentPopup>(this), param), "AdvertisingInvestmentPopup.ShowPanel");
}

eng::Task<void> AdvertisingInvestmentPopup::Show(eng::Ref<AdvertisingInvestmentPopup> self, PanelParameterPtr param) {
  // The rows are filled before the panel shows, so in an undisturbed opening the guide hears that
  // the offers are filled before it hears that they are shown.
  co_await self->SetData();
  if (!self) co_return;
  self->BasePanel::Show(param);
  self->AdvertisingGuideShow();
}

bool AdvertisingInvestmentPopup::TutorialAt() const { return GuideHooks::Ask(GuideCue::AdvertisingContractWaits); }

void AdvertisingInvestmentPopup::ClearData() { PoolService::Instance().DespawnChildren(content); }

eng::Task<void> AdvertisingInvestmentPopup::SetData() { return Fill(builds_.Renew(this)); }

eng::Task<void> AdvertisingInvestmentPopup::Fill(eng::Fresh<AdvertisingInvestmentPopup> self) {
  self->ClearData();
  auto& contracts = AdvertisingContractSystem::Instance();
  const int32_t map = self->mapIndex;
  // Pages are keyed by the 1-based number, so index 0 uses key 1. A map seen for the first time
  // gets an empty page here. A page with offers is kept, so closing and reopening the screen does
  // not draw new ones.
  auto& page = contracts.pageData[map + 1];
  if (page.empty()) {
    // The answer is stored before the guide is told that the contract was taken, so the draw below
    // still follows the tutorial case even if that message changes the guide's answer.
    const bool tutorial = self->TutorialAt();
    if (tutorial) GuideHooks::Tell(GuideCue::AdvertisingContractTaken);
    page = contracts.GetNormalInvestmentDataList(map, tutorial);
  }
  // The tip's term is drawn anew at every fill; without an ad contract there is nothing to tell.
  if (self->tipsText) {
    if (auto ad = contracts.GetAdContractData(map)) {
      const auto offer = AdvertisingContractSystem::ConvertInvestmentData(*ad, self->availableCount);
      self->tipsText->text = "签约可获得" + std::to_string(int64_t{offer.income} * self->availableCount);
    } else {
      eng::Log::Error("AdvertisingContractConfig: map " + std::to_string(map + 1) + " has no ad contract for the tip");
      self->tipsText->text = "";
    }
  }
  const auto offers = page;  // a copy: the page may be replaced while the rows load
  int n = 0;
  for (const auto& offer : offers) {
    auto prefab = co_await AssetService::Instance().GetAsset<eng::Template>(AdvertisingContractSystem::kItemPrefab);
    // A fill overtaken during the load stops here, so its rows do not mix with the newer ones and
    // it does not report the page as filled.
    if (!self) co_return;
    if (!prefab || !self->content) continue;
    eng::GameObject* go = PoolService::Instance().Spawn(prefab, {0, 0, 0}, 0, self->content);
    if (!go) continue;
    go->SetName("AdvertisingInvestmentItem" + std::to_string(++n));
    if (auto* row = go->GetComponent<AdvertisingInvestmentItem>()) row->SetData(offer);
  }
  // Reached only by a fill that ran to its end, also when the page had no offers or some rows
  // could not be spawned.
  GuideHooks::Tell(GuideCue::AdvertisingOffersFilled);
}

void AdvertisingInvestmentPopup::OnAdButtonBeClick() {
  Click();
  // While the tutorial waits for this step, the button gives the new page at once and no ad is
  // played.
  if (TutorialAt()) {
    eng::FireAndForget(GuideFinish(), "AdvertisingInvestmentPopup.GuideFinish");
    return;
  }
  AdSystem::Instance().PlayAdFor(AdType::AdvertisingContract, this, &AdvertisingInvestmentPopup::AdFinish,
                                 &AdvertisingInvestmentPopup::AdFailed);
}

void AdvertisingInvestmentPopup::AdFinish() {
  ClearData();
  // The page must be replaced before SetData, because Fill draws offers only for an empty page and
  // otherwise shows what is stored. If the ad list comes back empty, Fill draws a normal page
  // instead.
  AdvertisingContractSystem::Instance().pageData[mapIndex + 1] =
      AdvertisingContractSystem::Instance().GetAdInvestmentDataList(mapIndex, false);
  eng::FireAndForget(SetData(), "AdvertisingInvestmentPopup.AdFinish");
  // Fill still writes the tip's text, so the tip is switched off separately once the ad's page has
  // been given.
  eng::Activate(tipsText, false);
}

// The tutorial's counterpart of AdFinish: it asks for the guide's version of the ad list and
// leaves the tip visible. The guide hears that the contract was taken before it hears that the new
// page is filled.
eng::Task<void> AdvertisingInvestmentPopup::GuideFinish() {
  GuideHooks::Tell(GuideCue::AdvertisingContractTaken);
  ClearData();
  AdvertisingContractSystem::Instance().pageData[mapIndex + 1] =
      AdvertisingContractSystem::Instance().GetAdInvestmentDataList(mapIndex, true);
  co_await SetData();
}

void AdvertisingInvestmentPopup::OnCloseButtonBeClick() {
  Click();
  HidePanel();
}

void AdvertisingInvestmentPopup::AdvertisingGuideShow() { GuideHooks::Tell(GuideCue::AdvertisingOffersShown); }

// ------------------------------------------------------------------ registration

void RegisterAdvertisingComponents() {
  using eng::ComponentRegistry;
  // The scene board is registered here together with the rows and panels, so one call covers the
  // components of both.
  ComponentRegistry::Register<AdvertisingObject>("AdvertisingObject");
  ComponentRegistry::Register<AdvertisingItem>("AdvertisingItem");
  ComponentRegistry::Register<AdvertisingPopup>("AdvertisingPopup");
  ComponentRegistry::Register<AdvertisingUnlockPopup>("AdvertisingUnlockPopup");
  ComponentRegistry::Register<AdvertisingInvestmentItem>("AdvertisingInvestmentItem");
  ComponentRegistry::Register<AdvertisingInvestmentPopup>("AdvertisingInvestmentPopup");
}

}  // namespace game
