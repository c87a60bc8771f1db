/*
 * Shows the tourist chart, a scrolling list of cards for the next type to unlock and the types the
 * player owns, and handles unlocking and upgrading from those cards. ShowPanel sorts the player's
 * list, Build clears the old cards and adds pooled ones one at a time, and then the panel appears.
 * A card's SetData starts Fill, which waits for the picture and lays the card out as upgradable,
 * full or locked. The unlock and upgrade handlers change the player's records first and raise
 * events afterwards. Drawing code tests its token after a wait before touching the card or panel
 * again.
 */
#include "park/tourist_chart_popup.h"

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
#include "park/device_popup.h"
#include "park/touris_system.h"

namespace game {

namespace {

const config::TouristConfigData* RowOf(const std::string& id) {
  const auto& table = ConfigService::Instance().touristConfig;
  return table ? table->GetDataByID(id) : nullptr;
}

int32_t Diamonds() {
  PlayerData* pd = Player();
  return pd && pd->ResouceData ? pd->ResouceData->diamondNum : 0;
}

void Raise(const char* name) { EventService::Instance().CallEvent(name); }

TouristChartPopup* Chart() { return UISystem::Panel<TouristChartPopup>(PanelType::TouristChartPopup); }

std::optional<long long> NumericId(const std::string& id) {
  long long v = 0;
  const char* end = id.data() + id.size();
  auto [p, ec] = std::from_chars(id.data(), end, v);
  // The whole text has to be a number: "1003" passes, while "12a" stops before the end and a value
  // too large for long long sets ec.
  if (ec != std::errc() || p != end || id.empty()) return std::nullopt;
  return v;
}

// Fills a card; cards are named by their type, so that each has a path of its own.
void Place(TouristDetail* card, const std::shared_ptr<TourisData>& data, bool owned) {
  if (data) card->gameObject()->SetName("TouristDetail" + data->id);
  card->SetData(data, owned);
}

}  // namespace

// ------------------------------------------------------------------ TouristDetail

void TouristDetail::Awake() {
  icon = Lookup<eng::Image>("Icon");
  effect = Lookup<eng::SkeletonGraphic>("Icon/Effect");
  nameText = Lookup<eng::Text>("NameText");
  levelIcon = Lookup<eng::Image>("LevelIcon");
  levelText = Lookup<eng::Text>("LevelIcon/LevelText");
  gateTollContent = Lookup<eng::RectTransform>("GateTollContent");
  gateTollText = Lookup<eng::Text>("GateTollContent/GateTollText");
  gateTimeText = Lookup<eng::Text>("GateTimeText");
  unlockArea = Lookup<eng::GameObject>("UnlockArea");
  needScoreText = Lookup<eng::Text>("UnlockArea/NeedScoreText");
  unlockGreyBtn = Lookup<eng::Button>("UnlockArea/UnlockGreyBtn");
  unlockBtn = Lookup<eng::Button>("UnlockArea/UnlockBtn");
  upgradeArea = Lookup<eng::GameObject>("UpgradeArea");
  reduceTimeText = Lookup<eng::Text>("UpgradeArea/ReduceTimeText");
  upgradeContent = Lookup<eng::RectTransform>("UpgradeArea/UpgradeContent");
  needDiamondText = Lookup<eng::Text>("UpgradeArea/UpgradeContent/NeedDiamondText");
  upgradeBtn = Lookup<eng::Button>("UpgradeArea/UpgradeBtn");
  eng::Activate(effect, false);
  if (unlockGreyBtn) unlockGreyBtn->onClick.AddListener([this] { OnUnlockGreyBtnBeClick(); });
  if (unlockBtn) unlockBtn->onClick.AddListener([this] { OnUnlockBtnBeClick(); });
  if (upgradeBtn) upgradeBtn->onClick.AddListener([this] { OnUpgradeBtnBeClick(); });
}

std::string TouristDetail::DiamondPriceText(const std::string& id, int32_t level, int32_t price, int32_t diamonds) {
  if (id == "1003" && level == 0) return "<color=#786464>0</color>";
  return std::string(diamonds < price ? "<color=#B93434>" : "<color=#786464>") + std::to_string(price) + "</color>";
}

int32_t TouristDetail::MapForScore(int32_t score) {
  if (score < kMapTwoScore) return 1;
  if (score < kMapThreeScore) return 2;
  if (score < kMapFourScore) return 3;
  return 4;
}

void TouristDetail::SetData(std::shared_ptr<TourisData> data, bool owned) {
  // Both fields are set before the asynchronous redraw starts, so a tap or a price update during
  // the load already works on the new record.
  isUnlock = owned;
  tourisDetailData = data;
  if (!data) return;
  eng::FireAndForget(Fill(redraws_.Renew(this), std::move(data), owned), "TouristDetail.SetData");
}

eng::Task<void> TouristDetail::Fill(eng::Fresh<TouristDetail> self, std::shared_ptr<TourisData> data, bool owned) {
  const config::TouristConfigData* row = RowOf(data->id);
  if (!row) {
    eng::Log::Warning("tourist card without a table row: " + data->id);
    co_return;
  }
  const std::string id = data->id;
  auto sprite = co_await AssetService::Instance().GetAsset<eng::Sprite>(row->sprite);
  if (!self) co_return;
  row = RowOf(id);  // tables do not change, but the pointer is not kept across a wait
  if (!row) co_return;
  auto& tourists = TourisSystem::Instance();
  if (sprite && self->icon) {
    self->icon->SetSprite(sprite);
    self->icon->SetNativeSize();
  }
  // Read after the picture has loaded: an owned record is shared with the player's list, so an
  // upgrade made during the wait shows here.
  const int32_t level = data->Level();
  if (self->nameText) self->nameText->text = row->name;
  if (self->levelText) self->levelText->text = std::to_string(level);
  eng::Activate(self->levelIcon, level >= 1);
  if (self->gateTollText) self->gateTollText->text = std::to_string(tourists.GetCrossEarning(id, level));
  if (self->gateTimeText) self->gateTimeText->text = TimeText(tourists.GetCrossSpeed(id, level));
  if (self->gateTollContent) eng::LayoutRebuilder::ForceRebuildLayoutImmediate(self->gateTollContent);

  const int32_t maxLevel = tourists.GetMaxLevel(id);
  // Level + 1 is only asked for below maxLevel. With a maximum of 4 the last saving shown is from
  // 3 to 4, and GetCrossSpeed has nothing to clamp.
  if (owned && level < maxLevel) {
    eng::Activate(self->unlockArea, false);
    eng::Activate(self->upgradeArea, true);
    if (self->reduceTimeText)
      self->reduceTimeText->text = SavingText(tourists.GetCrossSpeed(id, level), tourists.GetCrossSpeed(id, level + 1));
    self->UpdateNeedDiamondTextColor();
    if (self->upgradeContent) eng::LayoutRebuilder::ForceRebuildLayoutImmediate(self->upgradeContent);
    co_await SetBadge(self, kLevelArt);
  } else if (owned) {
    co_await SetBadge(self, kLevelFullArt);
    if (!self) co_return;
    eng::Activate(self->unlockArea, false);
    eng::Activate(self->upgradeArea, false);
  } else {
    eng::Activate(self->unlockArea, true);
    eng::Activate(self->upgradeArea, false);
    // Decides which of the two buttons shows. For a threshold of 500, a score of 499 gives the
    // grey one with the score text, and 500 already gives the unlock button.
    const bool tooLow = Score() < row->unlockNeedScore;
    eng::Activate(self->unlockGreyBtn, tooLow);
    if (self->needScoreText) {
      self->needScoreText->text = NeedScoreText(row->unlockNeedScore);
      eng::Activate(self->needScoreText, tooLow);
    }
    eng::Activate(self->unlockBtn, !tooLow);
  }
}

// The path is taken by value so that the string lives in the coroutine across the wait. If no
// sprite arrives, the badge keeps the one it had.
eng::Task<void> TouristDetail::SetBadge(eng::Fresh<TouristDetail> self, std::string path) {
  auto sprite = co_await AssetService::Instance().GetAsset<eng::Sprite>(path);
  if (!self) co_return;
  if (sprite && self->levelIcon) self->levelIcon->SetSprite(sprite);
}

// Rewrites the price text alone and waits for nothing, so the chart can run it over its cards when
// the diamond count changes, without a full redraw.
void TouristDetail::UpdateNeedDiamondTextColor() {
  if (!needDiamondText || !tourisDetailData) return;
  const config::TouristConfigData* row = RowOf(tourisDetailData->id);
  if (!row) return;
  const TourisData& t = *tourisDetailData;
  needDiamondText->text = DiamondPriceText(t.id, t.Level(), row->upgradePrice, Diamonds());
}

void TouristDetail::OnUnlockBtnBeClick() {
  PlayerData* pd = Player();
  if (!pd || !tourisDetailData) return;
  // A type is unlocked once: the second of two quick taps finds it owned and does nothing.
  if (TourisSystem::Instance().GetTourisIsUnlockByID(tourisDetailData->id)) return;
  AudioService::Instance().PlayDetached("UIButtonClick");
  touristGetPanelParameter->data = tourisDetailData;
  // The list gets a fresh level-0 record rather than the card's preview object. It is added before
  // the events go out, so listeners already find the type owned, and so does the check above on
  // the next tap.
  auto record = TourisSystem::Instance().UnlockTourisData(tourisDetailData->id);
  if (!record) return;
  pd->tourisDatas.push_back(record);
  Raise(Events::onTouristDataChange);
  Raise(Events::mOnTouristUnlock);
  Raise(Events::aOnTouristUnlock);
  Raise(Events::CallTouristRedDotUpdate);
  eng::FireAndForget(Unlock(eng::Ref<TouristDetail>(this)), "TouristDetail.OnUnlockBtnBeClick");
}

eng::Task<void> TouristDetail::Unlock(eng::Ref<TouristDetail> self) {
  // Copied out of the card before the wait, so nothing afterwards depends on self. The chart is
  // closed only after the wait for OpenPanel is over.
  auto param = self->touristGetPanelParameter;
  co_await UISystem::Instance().OpenPanel(PanelType::TouristGetPopup, param);
  UISystem::Instance().ClosePanel(PanelType::TouristChartPopup);
}

void TouristDetail::OnUpgradeBtnBeClick() {
  AudioService::Instance().PlayDetached("UIButtonClick");
  if (!tourisDetailData) return;
  TourisData& data = *tourisDetailData;
  auto& tourists = TourisSystem::Instance();
  const config::TouristConfigData* row = RowOf(data.id);
  // These checks come before ReduceItem so that no payment is taken for an upgrade that cannot
  // happen.
  if (!row || data.Level() >= tourists.GetMaxLevel(data.id)) return;
  if (!MainManager::Instance().ReduceItem("1001", row->upgradePrice)) {
    // The third type's first upgrade is free for a player who cannot pay it.
    if (!(data.id == "1003" && data.Level() == 0)) {
      UISystem::Instance().OpenPanelDetached(PanelType::DiamondGainPopup, nullptr);
      return;
    }
  }
  // The record is shared with the player's list, so changing it in place is the whole update and
  // nothing is written back. One step up stays within the maximum checked above.
  tourists.SetTourisLevel(data, data.Level() + 1);
  if (effect) {
    effect->gameObject()->SetActive(true);
    effect->animationState().SetAnimation(0, "eff_up", false);
  }
  AudioService::Instance().PlayDetached("SystemUpgrade");
  // A payment can change what the other cards' upgrades look like against the balance, so their
  // price texts are refreshed too; SetData then redraws this card with its new level and time.
  if (TouristChartPopup* chart = Chart()) chart->UpdateItemColor();
  SetData(tourisDetailData, isUnlock);
  Raise(Events::onTouristDataChange);
  Raise(Events::mOnTouristLvUp);
  Raise(Events::CallTouristRedDotUpdate);
}

void TouristDetail::OnUnlockGreyBtnBeClick() {
  AudioService::Instance().PlayDetached("UIButtonClick");
  UISystem::Instance().ClosePanel(PanelType::TouristChartPopup);
  sceneParameter->mapIndex = MapForScore(Score());
  eng::FireAndForget(OpenDevices(eng::Ref<TouristDetail>(this)), "TouristDetail.OnUnlockGreyBtnBeClick");
}

eng::Task<void> TouristDetail::OpenDevices(eng::Ref<TouristDetail> self) {
  auto param = self->sceneParameter;
  co_await UISystem::Instance().OpenPanel(PanelType::DevicePopup, param);
}

// ------------------------------------------------------------------ TouristChartPopup

void TouristChartPopup::OnInit() {
  BasePanel::OnInit();
  content = Lookup<eng::RectTransform>("MainArea/ScrollView/Viewport/Content");
  closeButton = Lookup<eng::Button>("MainArea/CloseBtn");
  if (closeButton) closeButton->onClick.AddListener([this] { OnCloseButtonBeClick(); });
  diamondListener_ = EventService::Instance().Subscribe(Events::onBaseResourceDiamondNumChange, this, "UpdateItemColor",
                                                        eng::WhileAlive(this, &TouristChartPopup::UpdateItemColor));
}

void TouristChartPopup::OnDestroy() { diamondListener_.Reset(); }

bool TouristChartPopup::IdLess(const std::shared_ptr<TourisData>& a, const std::shared_ptr<TourisData>& b) {
  // Nulls sort last, and numeric ids come before other text. Numbers compare by value, so "999"
  // precedes "1003", which plain text order would reverse. Two nulls count as equal, as a sort
  // predicate requires.
  if (!a || !b) return a && !b;
  const auto na = NumericId(a->id), nb = NumericId(b->id);
  if (na && nb) return *na < *nb;
  if (na || nb) return static_cast<bool>(na);
  return a->id < b->id;
}

void TouristChartPopup::ShowPanel(const PanelParameterPtr& param) {
  eng::FireAndForget(ShowSequence(eng::Ref<TouristChartPopup>(this), param), "TouristChartPopup.ShowPanel");
}

eng::Task<void> TouristChartPopup::ShowSequence(eng::Ref<TouristChartPopup> self, PanelParameterPtr param) {
  // Sorts the player's own list in place, so the new order outlasts the panel. Build copies the
  // list afterwards and depends on this order.
  if (PlayerData* pd = Player()) std::stable_sort(pd->tourisDatas.begin(), pd->tourisDatas.end(), IdLess);
  co_await self->SetData();
  if (!self) co_return;
  // Only now is the base ShowPanel called, so the panel appears with its cards added and the list
  // at its start. The guide cue goes last because it reports the chart as shown.
  self->UpdateInitialPosition();
  self->BasePanel::ShowPanel(param);
  self->FirstGuideShow();
}

eng::Task<void> TouristChartPopup::SetData() { return Build(builds_.Renew(this)); }

eng::Task<TouristDetail*> TouristChartPopup::AddCard(eng::Fresh<TouristChartPopup> self) {
  auto prefab = co_await AssetService::Instance().GetAsset<eng::Template>(TouristDetail::kPrefabPath);
  // A null result has several causes: a stale token, no template, no content or a failed spawn.
  // Build therefore tests its own token first to know whether to stop, and otherwise just skips
  // that card.
  if (!self || !prefab || !self->content) co_return nullptr;
  eng::GameObject* go = PoolService::Instance().Spawn(prefab, {0, 0, 0}, 0, self->content->transform());
  if (!go) co_return nullptr;
  go->transform()->SetLocalPosition({0, 0, 0});
  co_return go->GetComponent<TouristDetail>();
}

eng::Task<void> TouristChartPopup::Build(eng::Fresh<TouristChartPopup> self) {
  self->CleanItems();
  PlayerData* pd = Player();
  if (!pd) co_return;
  self->tourisDatas = pd->tourisDatas;
  // The loops below wait between cards, and an unlock in that time appends to the player's vector.
  // Iterating a local copy keeps the iterators valid, while the records themselves stay shared.
  const auto owned = self->tourisDatas;
  if (owned.empty()) co_return;
  auto& tourists = TourisSystem::Instance();
  const auto& table = ConfigService::Instance().touristConfig;
  const size_t tableRows = table ? table->GetDataList().size() : 0;
  if (owned.size() < tableRows) {
    const size_t listOwned = static_cast<size_t>(std::count_if(
        owned.begin(), owned.end(), [](const std::shared_ptr<TourisData>& t) { return t && t->notShowList == 0; }));
    // The count of owned list types is the index of the next one: with two of five owned, index 2,
    // the third row, is previewed. The record is not added to the player's list, and passing false
    // draws it as locked. The groups are read directly, so they must have been split beforehand.
    if (listOwned < tourists.normalTouristConfigDatas.size()) {
      self->tourisData = tourists.UnlockTourisData(tourists.normalTouristConfigDatas[listOwned]->id);
      TouristDetail* card = co_await AddCard(self);
      if (!self) co_return;
      if (card) Place(card, self->tourisData, false);
    }
  }
  auto atMax = [&tourists](const TourisData& t) { return t.Level() == tourists.GetMaxLevel(t.id); };
  // Upgradable types come first in ascending order, then full ones in descending order. With types
  // 1 and 3 full and 2 and 4 not, the cards read 2, 4, 3, 1.
  for (const auto& t : owned) {
    if (!t || t->Level() >= tourists.GetMaxLevel(t->id)) continue;
    TouristDetail* card = co_await AddCard(self);
    if (!self) co_return;
    if (card) Place(card, t, true);
  }
  for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
    // An unknown id has a maximum of -1, so it fails this equality and is also passed over by the
    // loop above: it gets no card.
    if (!*it || !atMax(**it)) continue;
    TouristDetail* card = co_await AddCard(self);
    if (!self) co_return;
    if (card) Place(card, *it, true);
  }
}

std::vector<TouristDetail*> TouristChartPopup::Cards() const {
  return eng::ComponentsOfChildren<TouristDetail>(content ? content->transform() : nullptr);
}

void TouristChartPopup::UpdateItemColor() {
  const auto cards = Cards();
  for (auto it = cards.rbegin(); it != cards.rend(); ++it) (*it)->UpdateNeedDiamondTextColor();
}

void TouristChartPopup::OnCloseButtonBeClick() {
  AudioService::Instance().PlayDetached("UIButtonClick");
  HidePanel();
}

void TouristChartPopup::CleanItems() {
  if (!content) return;
  eng::Transform* c = content->transform();
  // Runs from the last child down, 2, 1, 0 for three cards, so a card leaving the content does not
  // shift the indexes still to visit.
  for (int i = c->childCount(); i-- > 0;) PoolService::Instance().Despawn(c->GetChild(i)->gameObject());
}

void TouristChartPopup::UpdateInitialPosition() {
  // Undoes any scrolling left from an earlier showing.
  if (content) content->SetAnchoredPosition({0, 0});
}

void TouristChartPopup::FirstGuideShow() { GuideHooks::Tell(GuideCue::TouristChartShown); }

void OpenTouristChartFromMain() {
  AudioService::Instance().PlayDetached("UIButtonClick");
  UISystem::Instance().OpenPanelDetached(PanelType::TouristChartPopup, nullptr);
}

}  // namespace game
