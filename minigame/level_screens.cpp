/*
 * Holds the screens before, over and after a level. The selection builds one card per config row,
 * and a card's challenge enters the level, closes the selection and opens the level screen with
 * the player's record. The hint list shows bought hints and finds from QuickSpotSystem, and the
 * reward screen leaves the level, moves the camera and sends in the won tourists. Both lists are
 * emptied and refilled from the pool on each showing, under a token that stops an older build.
 */
#include "minigame/level_screens.h"

#include "app/asset_service.h"
#include "app/audio_service.h"
#include "app/pool_service.h"
#include "app/ui_system.h"
#include "config/config_service.h"
#include "economy/data_manager.h"
#include "engine/alive.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/tween.h"
#include "minigame/level_controller.h"
#include "minigame/quick_spot_system.h"
#include "park/camera_control.h"

namespace game {

namespace {

void ResetContent(eng::Transform* content) {
  if (!content) return;
  // Back to the zero position, so a list scrolled in an earlier showing opens at its start.
  if (auto* rt = content->gameObject()->GetComponent<eng::RectTransform>()) rt->SetAnchoredPosition({0, 0});
}

void Despawn(eng::Transform* content) {
  if (!content) return;
  // From the end down, so removing a child does not move those still to come.
  for (int i = content->childCount() - 1; i >= 0; --i) PoolService::Instance().Despawn(content->GetChild(i)->gameObject());
}

void Click() { AudioService::Instance().PlayDetached("UIButtonClick"); }

}  // namespace

// ------------------------------------------------------------------ level selection

void LevelSelectPopup::OnInit() {
  BasePanel::OnInit();
  content = transform()->Find("ScrollView/Viewport/Content");
  closeBtn = Lookup<eng::Button>("CloseBtn");
  if (closeBtn) closeBtn->onClick.AddListener(eng::WhileAlive(this, &LevelSelectPopup::OnCloseBtnBeClick));
}

void LevelSelectPopup::ShowPanel(const PanelParameterPtr& param) {
  BasePanel::ShowPanel(param);
  // Done once per showing and not in Build, so cards that arrive later do not throw the player's
  // scrolling back.
  UpdateInitialPosition();
  SetData();
}

void LevelSelectPopup::UpdateInitialPosition() { ResetContent(content); }

void LevelSelectPopup::CleanItems() { Despawn(content); }

void LevelSelectPopup::SetData() {
  // The fresh token outdates a build still running from an earlier showing; without it two builds
  // could fill the same content with double cards.
  eng::FireAndForget(Build(builds_.Renew(this)), "LevelSelectPopup.SetData");
}

// Waits for the prefab inside the loop, so the screen can close or be shown again between two
// cards. That is why the token is tested on every turn and not just once.
eng::Task<void> LevelSelectPopup::Build(eng::Fresh<LevelSelectPopup> self) {
  self->CleanItems();
  const auto& table = ConfigService::Instance().quickspotConfig;
  if (!table) co_return;
  for (const auto& row : table->GetDataList()) {
    auto prefab = co_await AssetService::Instance().GetAsset<eng::Template>(QuickSpotSystem::kSelectDetailPath);
    // A newer showing builds the cards itself.
    if (!self || !prefab || !self->content) co_return;
    eng::GameObject* go = PoolService::Instance().Spawn(prefab, {0, 0, 0}, 0, self->content);
    // A card that cannot be spawned is left out and the remaining levels still get theirs.
    if (!go) continue;
    go->transform()->SetParent(self->content, false);
    go->transform()->SetAsLastSibling();
    go->SetName("LevelSelectDetail" + row.id);
    // The card keeps this address and not a copy, so the config row has to outlive the card.
    if (auto* card = go->GetComponent<LevelSelectDetail>()) card->SetData(&row);
  }
}

void LevelSelectPopup::OnCloseBtnBeClick() {
  Click();
  HidePanel();
}

void LevelSelectDetail::Awake() {
  bg = Lookup<eng::Image>("Bg");
  levelName = Lookup<eng::Text>("LevelName");
  completed = transform()->Find("Completed");
  challengeArea = transform()->Find("ChallengeArea");
  progressText = Lookup<eng::Text>("ChallengeArea/ProgressText");
  challengeBtn = Lookup<eng::Button>("ChallengeArea/ChallengeBtn");
  scoreFrame = transform()->Find("ScoreFrame");
  scoreText = Lookup<eng::Text>("ScoreFrame/ScoreText");
  // Attached in Awake and not in SetData, so refilling a pooled card does not add a second click
  // handler.
  if (challengeBtn) challengeBtn->onClick.AddListener(eng::WhileAlive(this, &LevelSelectDetail::OnChallengeBtnBeClick));
}

// Shows one of three states: locked, completed or open. Each branch sets all three areas, because
// a pooled card may still show the state of another level.
void LevelSelectDetail::SetData(const config::QuickspotConfigData* row) {
  configData = row;
  // Cleared first, so a level without a record cannot inherit the one from the card's earlier use.
  levelData = nullptr;
  if (!row) return;
  const auto& pd = DataManager::Instance().playerData;
  if (pd)
    for (const auto& l : pd->quickSpotLevelDatas)
      if (l && l->id == row->id) {
        levelData = l;
        break;
      }
  if (levelName) levelName->text = row->LevelsName;
  // Without player data or resources the score counts as 0.
  const int32_t score = pd && pd->ResouceData ? pd->ResouceData->scoreNum : 0;
  // Opening takes both a record and the score: with needScore 50, a score of 49 is locked and 50
  // is open. This is tested before completion, so a completed level above the present score shows
  // the lock too.
  if (!levelData || score < row->needScore) {
    eng::Activate(completed, false);
    eng::Activate(challengeArea, false);
    eng::Activate(scoreFrame, true);
    if (scoreText) scoreText->text = "挑战需评分达到<color=#B05252>" + std::to_string(row->needScore) + "</color>";
  } else if (levelData->stateNum != 0) {
    eng::Activate(completed, true);
    eng::Activate(challengeArea, false);
    eng::Activate(scoreFrame, false);
  } else {
    eng::Activate(challengeArea, true);
    eng::Activate(completed, false);
    eng::Activate(scoreFrame, false);
    // Recorded finds over the props the config lists: 3 records and 10 ids show 3 /10.
    if (progressText)
      progressText->text = "<color=#FF5D16>" + std::to_string(levelData->quickSpotPropDatas.size()) + "</color> /" +
                           std::to_string(row->PropsIDs.size());
  }
  eng::FireAndForget(LoadBg(eng::Ref<LevelSelectDetail>(this), row->sprite), "LevelSelectDetail.SetData");
}

eng::Task<void> LevelSelectDetail::LoadBg(eng::Ref<LevelSelectDetail> self, std::string path) {
  auto sprite = co_await AssetService::Instance().GetAsset<eng::Sprite>(path);
  if (self && sprite && self->bg) self->bg->SetSprite(sprite);
}

void LevelSelectDetail::OnChallengeBtnBeClick() {
  Click();
  // A card without a record ignores the click.
  if (!levelData) return;
  eng::FireAndForget(Challenge(eng::Ref<LevelSelectDetail>(this), levelData), "LevelSelectDetail.OnChallengeBtnBeClick");
}

// Enters the level first and changes panels only once that has worked. After the first wait it
// uses only param and levelData, never self.
eng::Task<void> LevelSelectDetail::Challenge(eng::Ref<LevelSelectDetail> self, std::shared_ptr<QuickSpotLevelData> levelData) {
  // The card goes back to its pool when the selection closes: keep what the rest needs.
  auto param = self->levelPanelParam;
  co_await LevelController::Instance().EnterLevel(levelData);
  // No picture opened (an id without one): the selection stays.
  if (!LevelController::Instance().levelFlag) co_return;
  // Filled only now, so a failed entry leaves the parameter as it was. The level screen records
  // its finds into this same object, which keeps the player's progress current.
  param->levelData = levelData;
  UISystem::Instance().ClosePanel(PanelType::LevelSelectPopup);
  co_await UISystem::Instance().OpenPanel(PanelType::LevelPopup, param);
}

// ------------------------------------------------------------------ hint list

void LevelTipPopup::OnInit() {
  BasePanel::OnInit();
  closeBtn = Lookup<eng::Button>("CloseBtn");
  content = transform()->Find("ScrollView/Viewport/Content");
  if (closeBtn) closeBtn->onClick.AddListener(eng::WhileAlive(this, &LevelTipPopup::OnCloseBtnBeClick));
}

void LevelTipPopup::ShowPanel(const PanelParameterPtr& param) {
  BasePanel::ShowPanel(param);
  // Resets the scroll before the rows are built, so the list opens at its hints, which come first.
  ResetContent(content);
  UpdateShow();
}

void LevelTipPopup::CleanItems() { Despawn(content); }

void LevelTipPopup::UpdateShow() { eng::FireAndForget(Build(builds_.Renew(this)), "LevelTipPopup.UpdateShow"); }

eng::Task<void> LevelTipPopup::Build(eng::Fresh<LevelTipPopup> self) {
  self->CleanItems();
  auto& qs = QuickSpotSystem::Instance();
  // A copy, since the finds are appended to it and the shared hint list must not grow. It is taken
  // before the load, so a find made meanwhile appears at the next showing.
  std::vector<std::shared_ptr<QuickSpotPropData>> rows = qs.adsLevelProps;
  for (const auto& p : qs.levelProps)
    if (p && p->isCollected) rows.push_back(p);
  auto prefab = co_await AssetService::Instance().GetAsset<eng::Template>(kRowPath);
  if (!self || !prefab || !self->content) co_return;
  // Counts only rows that were spawned, so their names run on without gaps.
  int n = 0;
  for (const auto& p : rows) {
    eng::GameObject* go = PoolService::Instance().Spawn(prefab, {0, 0, 0}, 0, self->content);
    if (!go) continue;
    go->transform()->SetParent(self->content, false);
    go->transform()->SetAsLastSibling();
    go->SetName("LevelTipDetail" + std::to_string(++n));
    if (auto* row = go->GetComponent<LevelTipDetail>()) row->SetData(p);
  }
}

void LevelTipPopup::OnCloseBtnBeClick() {
  Click();
  HidePanel();
  // Undoes the "Default" that the level screen sets before opening this list.
  QuickSpotSystem::Instance().SetMagnifierLayer("Level");
}

void LevelTipDetail::Awake() {
  tipText = Lookup<eng::Text>("TipText");
  if (eng::Transform* t = transform()->Find("GreenHook")) greenHook = t->gameObject();
  if (eng::Transform* t = transform()->Find("RedHook")) redHook = t->gameObject();
}

// Sets both hooks on each fill, since a pooled row may still show the other one. A null prop
// leaves the row untouched.
void LevelTipDetail::SetData(const std::shared_ptr<QuickSpotPropData>& prop) {
  if (!prop) return;
  if (greenHook) greenHook->SetActive(prop->isCollected);
  if (redHook) redHook->SetActive(!prop->isCollected);
  if (tipText)
    tipText->text = std::string(prop->isCollected ? "<color=#4d890C>" : "<color=#C24929>") + prop->propTip + "</color>";
}

// ------------------------------------------------------------------ reward

void LevelGetItemPopup::OnInit() {
  BasePanel::OnInit();
  nameText = Lookup<eng::Text>("NameText");
  icon = Lookup<eng::Image>("Icon");
  confirmBtn = Lookup<eng::Button>("ConfirmBtn");
  if (confirmBtn) confirmBtn->onClick.AddListener(eng::WhileAlive(this, &LevelGetItemPopup::OnConfirmBtnBeClick));
  // Looked up by name once. If it is not there, OnConfirmBtnBeClick skips the camera move.
  if (eng::GameObject* go = eng::GameObject::Find("VirtualCamera")) virtualCamera = go->GetComponent<eng::VirtualCamera>();
  bubbleExpressionType = {TourisExpressionType::cry, TourisExpressionType::angry, TourisExpressionType::amazed};
}

void LevelGetItemPopup::Update() {
  // Written on every Update, so an alpha set elsewhere on this group does not last.
  if (canvasGroup) canvasGroup->alpha = flag && isShow ? 1.0f : 0.0f;
}

void LevelGetItemPopup::ShowPanel(const PanelParameterPtr& param) {
  // The base ShowPanel is not called here; Show calls it once the tourist's data is loaded.
  eng::FireAndForget(Show(eng::Ref<LevelGetItemPopup>(this), param), "LevelGetItemPopup.ShowPanel");
}

// Clears flag before the load and sets it after, so a screen that is still up from earlier does
// not show half-changed content.
eng::Task<void> LevelGetItemPopup::Show(eng::Ref<LevelGetItemPopup> self, PanelParameterPtr param) {
  auto p = std::dynamic_pointer_cast<TouristGetPanelParameter>(param);
  // Another parameter type gives null: the screen then opens without loading anything, and
  // confirming sends no tourists.
  self->touristData = p ? p->data : nullptr;
  self->flag = false;
  if (self->touristData) co_await self->UpdateShow(self->touristData->id);
  if (!self) co_return;
  self->flag = true;
  AudioService::Instance().PlayDetached("GetItemPopup");
  // The qualified name calls the base version directly. A plain ShowPanel would reach the override
  // above and start Show again, without end.
  self->BasePanel::ShowPanel(param);
}

void LevelGetItemPopup::OnConfirmBtnBeClick() {
  Click();
  HidePanel();
  QuickSpotSystem::Instance().SetMagnifierLayer("Level");
  // The level screen is closed only if it is showing, and before ExitLevel runs.
  if (UISystem::Instance().CachedShown(PanelType::LevelPopup)) UISystem::Instance().ClosePanel(PanelType::LevelPopup);
  LevelController::Instance().ExitLevel();
  if (!virtualCamera) {
    // With no camera to move, the tourists are sent straight away, so the reward does not depend
    // on it.
    OnMoveComplete();
    return;
  }
  // Only x and y go to the fixed target. z comes from the camera control, or from its start
  // position if there is none, so the move does not set a depth of its own.
  const float z = CameraControl::Exists() ? CameraControl::Instance().targetPostion.z : CameraControl::kStartPosition.z;
  eng::Tweens::Move(virtualCamera->transform(), {kCameraTarget.x, kCameraTarget.y, z}, kCameraTime)
      .OnComplete(eng::WhileAlive(this, &LevelGetItemPopup::OnMoveComplete));
}

void LevelGetItemPopup::OnMoveComplete() {
  // Both ends count, so 3, 4 or 5 tourists come.
  allNum = eng::Random::RangeInclusive(3, 5);
  // Tourist and number are passed as copies, so showing the screen again for another tourist does
  // not change a series already running.
  if (touristData)
    eng::FireAndForget(ExecuteEveryFiveSeconds(eng::Ref<LevelGetItemPopup>(this), touristData, allNum),
                       "LevelGetItemPopup.ExecuteEveryFiveSeconds");
}

// Sends the first tourist at once and waits kSendInterval after each one, whatever the name says.
// A count of 3 gives sends after 0, 1 and 2 intervals.
eng::Task<void> LevelGetItemPopup::ExecuteEveryFiveSeconds(eng::Ref<LevelGetItemPopup> self,
                                                           std::shared_ptr<TourisData> data, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    // Tested on each turn because the object may be destroyed during the wait. Hiding the screen
    // does not stop the series; destroying it does.
    if (!self) co_return;
    self->CreateTouris(data);
    co_await eng::Delay(kSendInterval);
  }
}

}  // namespace game
