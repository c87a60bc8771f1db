/*
 * Draws the counters and icons of the main screen and turns its buttons into opened screens.
 * OnInit finds the controls, binds them and subscribes to the two event tables; later redraws come
 * mostly from those events, while Update polls the prize countdown and the supervision and sponsor
 * offers. ShowPanel hides the unlockable buttons first and then lets UpdateShow bring back those
 * already reached. Pictures load in coroutines, which must check after the wait that the panel is
 * still there. Controls are checked for null before use, so one that was not found is skipped.
 */
#include "ui/main_panel.h"

#include "app/asset_service.h"
#include "app/audio_service.h"
#include "app/event_service.h"
#include "app/game_setting.h"
#include "app/ui_system.h"
#include "config/config_service.h"
#include "economy/award_system.h"
#include "economy/data_manager.h"
#include "economy/main_manager.h"
#include "economy/mission_system.h"
#include "economy/progress_ui.h"
#include "economy/score_unlock_system.h"
#include "economy/sponsor_system.h"
#include "economy/supervision_system.h"
#include "engine/alive.h"
#include "engine/log.h"
#include "minigame/level_controller.h"
#include "park/device_popup.h"
#include "park/map_popup.h"
#include "park/touris_system.h"
#include "park/tourist_chart_popup.h"

namespace game {

namespace {


// Score-unlock row types that switch a button on.
enum UnlockType : int32_t {
  // These values are compared with unlockType of the score-unlock config rows, and two of them
  // also go to CheckUnlock in Update, so they must stay equal to the numbers in the config. A row
  // of an unlisted type, such as 10, falls to the default case in ShowUnlockBtn and switches
  // nothing on.
  kRanking = 1, kWelfare = 2, kSponsor = 3, kAchievement = 4, kLevel = 5, kAward = 6, kBooth = 7,
  kSupervision = 8, kWelcome = 9, kMissionStrip = 11,
};

// Mission ids from which the four mission-gated buttons show.
constexpr int64_t kEmployeeFromMission = 1005;
constexpr int64_t kAdvertisingFromMission = 1008;
constexpr int64_t kEnvironmentFromMission = 1011;
constexpr int64_t kTrainingFromMission = 1087;


// The listeners of plain events: event, operation name, handler.
struct PlainListener {
  const char* event;
  const char* op;
  void (MainPanel::*fn)();
};
// OnInit subscribes every row. Five events share UpdateShow because it redraws the counters, the
// rank, the tourist picture and the unlocks together. A new listener without an argument needs
// only a row here; one that receives a number belongs in kIntListeners.
constexpr PlainListener kPlainListeners[] = {
    {Events::onBaseResourceScoreNumChange, "UpdateShow", &MainPanel::UpdateShow},
    {Events::onBaseResourceBankNoteNumChange, "UpdateShow", &MainPanel::UpdateShow},
    {Events::onBaseResourceDiamondNumChange, "UpdateShow", &MainPanel::UpdateShow},
    {Events::onTouristDataChange, "UpdateShow", &MainPanel::UpdateShow},
    {Events::onCurrentMissionChange, "UpdateShow", &MainPanel::UpdateShow},
    {Events::onRankingScoreChange, "UpdateRankingScore", &MainPanel::UpdateRankingScore},
    {Events::onCurrentMapChange, "UpdateMapIconShow", &MainPanel::UpdateMapIconShow},
    {Events::CallTouristRedDotUpdate, "TouristRedDotShow", &MainPanel::TouristRedDotShow},
    {Events::CallAchievementRedDotUpdate, "AchievementRedDotShow", &MainPanel::AchievementRedDotShow},
    {Events::CallDeviceRedDotUpdate, "DeviceRedDotShow", &MainPanel::DeviceRedDotShow},
    {Events::CallAdvertisingRedDotUpdate, "AdvertisingRedDotShow", &MainPanel::AdvertisingRedDotShow},
    {Events::CallAmbienceRedDotUpdate, "AmbienceRedDotShow", &MainPanel::AmbienceRedDotShow},
    {Events::CallStallRedDotUpdate, "StallRedDotShow", &MainPanel::StallRedDotShow},
    {Events::CallHospitalityRedDotUpdate, "HospitalityRedDotShow", &MainPanel::HospitalityRedDotShow},
    {Events::CallAwardRedDotUpdate, "AwardRedDotShow", &MainPanel::AwardRedDotShow},
    {Events::CallWelfareRedDotUpdate, "WelfareRedDotShow", &MainPanel::WelfareRedDotShow},
    {Events::CallLevelRedDotUpdate, "LevelRedDotShow", &MainPanel::LevelRedDotShow},
    {Events::CallEmployeeRedDotUpdate, "EmployeeRedDotShow", &MainPanel::EmployeeRedDotShow},
    {Events::CallMapIconRedDotUpdate, "MapIconRedDotShow", &MainPanel::MapIconRedDotShow},
    {Events::CallRankingRedDotUpdate, "RankingRedDotShow", &MainPanel::RankingRedDotShow},
    {Events::onLevelChange, "UpdateTransparency", &MainPanel::UpdateTransparency},
};
struct IntListener {
  const char* event;
  const char* op;
  void (MainPanel::*fn)(int32_t);
};
constexpr IntListener kIntListeners[] = {
    {Events::onMainPanelPaperNumChange, "PaperIncomeTextShow", &MainPanel::PaperIncomeTextShow},
    {Events::onMainPanelDiamondNumChange, "DiamondIncomeTextShow", &MainPanel::DiamondIncomeTextShow},
};

// Skips a button that was not found, so OnInit can bind the whole list without checks of its own.
void Bind(eng::Button* button, MainPanel* panel, void (MainPanel::*fn)()) {
  if (button) button->onClick.AddListener(eng::WhileAlive(panel, fn));
}

// Made for callers that run every frame: SetActive is called only when the wanted state differs
// from the object's own flag. Because activeSelf ignores the parents, a hidden parent does not
// count as a difference.
void ShowIfChanged(const eng::Component* c, bool on) {
  if (c && c->gameObject()->activeSelf() != on) c->gameObject()->SetActive(on);
}

}  // namespace

// ------------------------------------------------------------------ creation

void MainPanel::OnInit() {
  BasePanel::OnInit();
  // The base part runs on every call, the rest only once. A second pass would bind each button
  // again, so that one tap opened its screen twice, and could read the home positions from buttons
  // that are already bobbing.
  if (inited_) return;
  inited_ = true;
  versionText = Lookup<eng::Text>("VersionText");
  setBtn = Lookup<eng::Button>("SetBtn");
  rankingBtn = Lookup<eng::Button>("RankingBtn");
  rankingText = Lookup<eng::Text>("RankingBtn/RankingText");
  rankingRedDot = Lookup<eng::Image>("RankingBtn/RedDot");
  achievementBtn = Lookup<eng::Button>("AchievementBtn");
  awardBtn = Lookup<eng::Button>("AwardBtn");
  awardText = Lookup<eng::Text>("AwardBtn/AwardText");
  welfareBtn = Lookup<eng::Button>("WelfareBtn");
  sponsoredBtn = Lookup<eng::Button>("SponsoredBtn");
  supervisionBtn = Lookup<eng::Button>("SupervisionBtn");
  trainingBtn = Lookup<eng::Button>("TrainingBtn");
  levelBtn = Lookup<eng::Button>("LevelBtn");
  welcomeBtn = Lookup<eng::Button>("WelcomeBtn");
  welcomeRedDot = Lookup<eng::Image>("WelcomeBtn/RedDot");
  boothBtn = Lookup<eng::Button>("BoothBtn");
  boothRedDot = Lookup<eng::Image>("BoothBtn/RedDot");
  deviceBtn = Lookup<eng::Button>("DeviceBtn");
  deviceRedDot = Lookup<eng::Image>("DeviceBtn/RedDot");
  employeeBtn = Lookup<eng::Button>("EmployeeBtn");
  advertisingBtn = Lookup<eng::Button>("AdvertisingBtn");
  advertisingRedDot = Lookup<eng::Image>("AdvertisingBtn/RedDot");
  environmentBtn = Lookup<eng::Button>("EnvironmentBtn");
  environmentRedDot = Lookup<eng::Image>("EnvironmentBtn/RedDot");
  childrenPlaygroundBtn = Lookup<eng::Button>("ChildrenPlaygroundBtn");
  mapIconRedDot = Lookup<eng::Image>("ChildrenPlaygroundBtn/RedDot");
  diamondLabel = Lookup<eng::Image>("DiamondResourceFrame");
  plusSignBtn = Lookup<eng::Button>("DiamondResourceFrame/PlusSignBtn");
  touristBtn = Lookup<eng::Button>("CustomerBottomFrame/TouristBtn");
  diamondText = Lookup<eng::Text>("DiamondResourceFrame/DiamondText");
  bankNoteText = Lookup<eng::Text>("BankNoteResourceFrame/BankNoteText");
  scoreText = Lookup<eng::Text>("ScoreBg/ScoreText");
  touristIcon = Lookup<eng::Image>("CustomerBottomFrame/CustomerIcon");
  mainPanelMissionArea = Lookup<MainPanelMissionArea>("MissionArea");
  touristRedDot = Lookup<eng::Transform>("CustomerBottomFrame/TouristRedDot");
  achievementRedDot = Lookup<eng::Transform>("AchievementBtn/AchievementRedDot");
  awardRedDot = Lookup<eng::Transform>("AwardBtn/AwardRedDot");
  welfareRedDot = Lookup<eng::Transform>("WelfareBtn/WelfareRedDot");
  levelRedDot = Lookup<eng::Transform>("LevelBtn/LevelRedDot");
  employeeRedDot = Lookup<eng::Transform>("EmployeeBtn/EmployeeRedDot");
  paperIncomeText = Lookup<eng::Text>("PaperIncomeText");
  diamondIncomeText = Lookup<eng::Text>("DiamondIncomeText");

  Bind(setBtn, this, &MainPanel::OnSetBtnBeClick);
  Bind(rankingBtn, this, &MainPanel::OnRankingBtnBeClick);
  Bind(achievementBtn, this, &MainPanel::OnAchievementBtnBeClick);
  Bind(awardBtn, this, &MainPanel::OnAwardBtnBeClick);
  Bind(welfareBtn, this, &MainPanel::OnWelfareBtnBeClick);
  Bind(sponsoredBtn, this, &MainPanel::OnSponsoredBtnBeClick);
  Bind(supervisionBtn, this, &MainPanel::OnSupervisionBtnBeClick);
  Bind(trainingBtn, this, &MainPanel::OnTrainingBtnBeClick);
  Bind(levelBtn, this, &MainPanel::OnLevelBtnBeClick);
  Bind(welcomeBtn, this, &MainPanel::OnWelcomeBtnBeClick);
  Bind(boothBtn, this, &MainPanel::OnBoothBtnBeClick);
  Bind(deviceBtn, this, &MainPanel::OnDeviceBtnBeClick);
  Bind(employeeBtn, this, &MainPanel::OnEmployeeBtnBeClick);
  Bind(advertisingBtn, this, &MainPanel::OnAdvertisingBtnBeClick);
  Bind(environmentBtn, this, &MainPanel::OnEnvironmentBtnBeClick);
  Bind(childrenPlaygroundBtn, this, &MainPanel::OnChildrenPlaygroundBtnBeClick);
  // The diamond frame carries a button of its own, so a tap on the frame and a tap on the plus
  // sign open the same screen.
  if (diamondLabel)
    Bind(diamondLabel->gameObject()->GetComponent<eng::Button>(), this, &MainPanel::OnPlusSignBtnBeClick);
  Bind(plusSignBtn, this, &MainPanel::OnPlusSignBtnBeClick);
  Bind(touristBtn, this, &MainPanel::OnTouristBtnBeClick);
  // The resting x has to be read before PlayPingPongAnimation first moves the buttons; afterwards
  // their position can be anywhere on the path. Only these two buttons bob.
  if (sponsoredBtn) sponsoredHomeX_ = sponsoredBtn->transform()->localPosition().x;
  if (supervisionBtn) supervisionHomeX_ = supervisionBtn->transform()->localPosition().x;

  eng::Activate(paperIncomeText, false);
  eng::Activate(diamondIncomeText, false);

  // The strip listens to mission changes before the screen does, so it redraws first.
  if (mainPanelMissionArea) {
    mainPanelMissionArea->OnInit();
    mainPanelMissionArea->UpdateShow();
  }

  auto& bus = EventService::Instance();
  listeners_.reserve(std::size(kPlainListeners) + std::size(kIntListeners));
  for (const PlainListener& l : kPlainListeners)
    listeners_.push_back(bus.Subscribe(l.event, this, l.op, eng::WhileAlive(this, l.fn)));
  for (const IntListener& l : kIntListeners)
    listeners_.push_back(bus.Subscribe(l.event, this, l.op, eng::WhileAlive(this, l.fn)));
}

void MainPanel::OnDestroy() {
  // Dropping the subscriptions takes the handlers off the bus, so no later event is sent to this
  // panel.
  listeners_.clear();
}

// ------------------------------------------------------------------ showing

void MainPanel::ShowPanel(const PanelParameterPtr& param) {
  VersionShow();
  PlayPingPongAnimation();
  // Must come before UpdateShow. ShowUnlockBtn only switches buttons on, so in the reverse order
  // the reached buttons would be hidden again. If UpdateShow starts loading a new tourist picture,
  // they come back when that load ends or at the next redraw, whichever is first.
  CloseAllUnlockBtn();
  UpdateShow();
  UpdateMapIconShow();
  TouristRedDotShow();
  AchievementRedDotShow();
  DeviceRedDotShow();
  AdvertisingRedDotShow();
  AmbienceRedDotShow();
  StallRedDotShow();
  HospitalityRedDotShow();
  AwardRedDotShow();
  WelfareRedDotShow();
  LevelRedDotShow();
  EmployeeRedDotShow();
  MapIconRedDotShow();
  BasePanel::ShowPanel(param);
}

void MainPanel::VersionShow() {
  if (versionText) versionText->text = GameSetting::version;
}

void MainPanel::PlayPingPongAnimation() {
  // Every showing starts the bobbing afresh from the buttons' own places, so entries do not
  // stack tweens on the same buttons.
  auto bob = [](eng::Button* b, float homeX, eng::TweenHandle& handle) {
    if (!b) return;
    handle.Kill();
    eng::Transform* t = b->transform();
    eng::Vec3 p = t->localPosition();
    // A killed tween leaves the button where it stopped, so x is put back to the home place while
    // y and z are kept. With a home x of 200 the button moves to 170 in half a second, back to 200
    // in the next, and so on without end.
    t->SetLocalPosition({homeX, p.y, p.z});
    handle = eng::Tweens::LocalMoveX(t, homeX - kBobDistance, kBobSeconds)
                 .SetEase(eng::Ease::Linear)
                 .SetLoops(-1, eng::LoopType::Yoyo);
  };
  bob(sponsoredBtn, sponsoredHomeX_, sponsoredBob_);
  bob(supervisionBtn, supervisionHomeX_, supervisionBob_);
}

void MainPanel::CloseAllUnlockBtn() {
  // The level button depends on openLevel alone here, so it goes even when feature unlocking is
  // off. In that case the function stops at the next line and the other buttons keep the state
  // they have.
  if (!GameSetting::openLevel) eng::Activate(levelBtn, false);
  if (!GameSetting::openIconUnlock) return;
  // The settings, device, map, diamond and tourist buttons are absent from this list, so the
  // unlock reset does not hide them.
  for (eng::Button* b : {rankingBtn, achievementBtn, awardBtn, welfareBtn, sponsoredBtn, supervisionBtn, trainingBtn,
                         levelBtn, welcomeBtn, boothBtn, employeeBtn, advertisingBtn, environmentBtn})
    eng::Activate(b, false);
  eng::Activate(mainPanelMissionArea, false);
}

void MainPanel::ShowUnlockBtn() {
  // The same test as in CloseAllUnlockBtn: with unlocking off that function did not hide the
  // feature buttons, so there is nothing to bring back.
  if (!GameSetting::openIconUnlock) return;
  PlayerData* pd = Player();
  const MissionData* mission = pd ? pd->missionData.get() : nullptr;
  for (const config::ScoreUnlockConfigData* row : ScoreUnlockSystem::Instance().GetScoreUnlockConfigDataList()) {
    switch (row->unlockType) {
      case kRanking: eng::Activate(rankingBtn, true); break;
      case kWelfare: eng::Activate(welfareBtn, true); break;
      case kSponsor: eng::Activate(sponsoredBtn, true); break;
      case kAchievement: eng::Activate(achievementBtn, true); break;
      case kLevel:
        if (GameSetting::openLevel) eng::Activate(levelBtn, true);
        break;
      case kAward: eng::Activate(awardBtn, true); break;
      case kBooth: eng::Activate(boothBtn, true); break;
      case kSupervision: eng::Activate(supervisionBtn, true); break;
      case kWelcome: eng::Activate(welcomeBtn, true); break;
      case kMissionStrip:
        // The strip needs more than its reached row: there must also be a current mission whose
        // type is not 0.
        if (mission && mission->type != 0) eng::Activate(mainPanelMissionArea, true);
        break;
      default: break;
    }
  }
  if (!mission) return;
  // An id that cannot be parsed leaves the four mission-gated buttons as they are.
  const auto id = MissionSystem::ParseMissionId(mission->currentID);
  if (!id) return;
  // The thresholds add up: at mission 1008 the employee and advertising buttons show, 1011 adds
  // the environment button and 1087 the training button. There is no else branch, so a lower id
  // does not hide a button here; that is left to CloseAllUnlockBtn.
  if (*id >= kEmployeeFromMission) eng::Activate(employeeBtn, true);
  if (*id >= kAdvertisingFromMission) eng::Activate(advertisingBtn, true);
  if (*id >= kEnvironmentFromMission) eng::Activate(environmentBtn, true);
  if (*id >= kTrainingFromMission) eng::Activate(trainingBtn, true);
}

// ------------------------------------------------------------------ counters and icons

std::string MainPanel::FormatBankNote(int32_t num) {
  if (num < 100000) return std::to_string(num);
  // Integer division cuts the remainder off, and the decimals are fixed text: 100000 and 109999
  // both give "10.00万", while 99999 is still written in full.
  return std::to_string(num / 10000) + ".00万";
}

const std::string* MainPanel::NextTouristSprite() {
  PlayerData* pd = Player();
  const auto* table = ConfigService::Exists() ? ConfigService::Instance().touristConfig.get() : nullptr;
  if (!pd || !table || table->GetDataList().empty()) return nullptr;
  const auto& rows = table->GetDataList();
  // With at least as many tourist records as table rows there is no next tourist, so the last
  // row's picture is used.
  if (pd->tourisDatas.size() >= rows.size()) return &rows.back().sprite;
  // The number of records with notShowList 0 serves as the index of the next normal tourist: three
  // such records give normal[3], the fourth entry. This assumes that normal tourists are gained in
  // list order. When the count reaches the end of the list the result is null.
  size_t listed = 0;
  for (const auto& t : pd->tourisDatas)
    if (t && t->notShowList == 0) ++listed;
  const auto& normal = TourisSystem::Instance().normalTouristConfigDatas;
  return listed < normal.size() ? &normal[listed]->sprite : nullptr;
}

std::string MainPanel::MapIconPath(int32_t mapIndex) {
  // The prefix already ends in "Map0" and the index is added without padding, so map 2 gives a
  // file name of "Map02Icon.png".
  return kMapIconPrefix + std::to_string(mapIndex) + "Icon.png";
}

void MainPanel::UpdateShow() {
  PlayerData* pd = Player();
  if (pd && pd->ResouceData) {
    const BaseResourceData& r = *pd->ResouceData;
    if (scoreText)
      scoreText->text =
          std::to_string(r.scoreNum) + "/" + std::to_string(TourisSystem::Instance().GetNextUnlockTourisScoreByIndex());
    if (bankNoteText) bankNoteText->text = FormatBankNote(r.bankNoteNum);
    if (diamondText) diamondText->text = std::to_string(r.diamondNum);
  }
  if (pd && pd->rankingData && rankingText) rankingText->text = std::to_string(pd->rankingData->rank);
  // Banknotes change at every crossing fee: the picture is loaded only when it changes.
  const std::string* sprite = NextTouristSprite();
  if (touristIcon && sprite && !sprite->empty() && *sprite != touristIconPath_ && AssetService::Instance().loader()) {
    // Stored before the load starts, so that further events during the load find the same path and
    // do not start it again; they go straight to ShowUnlockBtn. It therefore names the picture
    // requested, which may not be on screen yet.
    touristIconPath_ = *sprite;
    eng::FireAndForget(LoadTouristIcon(eng::Ref<MainPanel>(this), *sprite, touristIconLoads_.Next()),
                       "MainPanel tourist icon");
    // The unlocks are not lost by returning here, because LoadTouristIcon calls ShowUnlockBtn
    // itself once the load is over, whether or not a picture came back.
    return;
  }
  ShowUnlockBtn();
}

eng::Task<void> MainPanel::LoadTouristIcon(eng::Ref<MainPanel> self, std::string path, eng::Staleness::Mark load) {
  auto sprite = co_await AssetService::Instance().GetAsset<eng::Sprite>(path);
  // The panel can be destroyed during the wait, so from here on it is reached only through the
  // reference, and a null ends the coroutine.
  MainPanel* p = self.get();
  if (!p) co_return;
  // A load overtaken by a newer one leaves the picture alone but still goes on to ShowUnlockBtn
  // below. That is harmless to repeat, since it only switches on what has been reached.
  if (p->touristIconLoads_.Holds(load) && p->touristIcon) {
    if (sprite) {
      p->touristIcon->SetSprite(sprite);
      p->touristIcon->SetNativeSize();
    } else if (!p->touristIconWarned_) {
      // One warning per panel is enough; the flag is not reset, so later missing pictures are not
      // logged.
      p->touristIconWarned_ = true;
      eng::Log::Warning("main screen: tourist picture not found: " + path);
    }
  }
  p->ShowUnlockBtn();
}

void MainPanel::UpdateRankingScore() {
  PlayerData* pd = Player();
  if (pd && pd->rankingData && rankingText) rankingText->text = std::to_string(pd->rankingData->rank);
}

void MainPanel::UpdateMapIconShow() {
  if (!childrenPlaygroundBtn || !AssetService::Instance().loader()) return;
  // Each map change renews the mark, which keeps a slow load for the previous map apart from the
  // one just requested. Unlike the tourist picture, the icon is requested at every call, without
  // comparing paths.
  eng::FireAndForget(LoadMapIcon(mapIconLoads_.Renew(this), MapIconPath(MainManager::Instance().currentMapIndex)),
                     "MainPanel map icon");
}

eng::Task<void> MainPanel::LoadMapIcon(eng::Fresh<MainPanel> self, std::string path) {
  auto sprite = co_await AssetService::Instance().GetAsset<eng::Sprite>(path);
  MainPanel* p = self.get();
  if (!p || !p->childrenPlaygroundBtn) co_return;
  // The icon is the picture on the map button itself, not a child of it.
  eng::Image* image = p->childrenPlaygroundBtn->gameObject()->GetComponent<eng::Image>();
  if (!image) co_return;
  if (sprite)
    image->SetSprite(sprite);
  else
    eng::Log::Warning("main screen: map icon not found: " + path);
}

// ------------------------------------------------------------------ per frame

void MainPanel::Update() {
  PlayerData* pd = Player();
  if (!pd || !inited_) return;
  if (pd->awardPopupData && awardText) {
    // Status 0 is the counting state; in any other state the countdown text is hidden and not
    // formatted.
    const bool counting = pd->awardPopupData->currentStatus == 0;
    ShowIfChanged(awardText, counting);
    if (counting) {
      char buf[16];
      progress::FormatMinutesSeconds(AwardSystem::Instance().OnCountDownTime, buf);
      // The formatted time changes far less often than the frame, so the label is written only
      // when its characters differ.
      if (awardText->text != buf) awardText->text = buf;
    }
  }
  auto& unlocks = ScoreUnlockSystem::Instance();
  // ShowUnlockBtn switches the supervision and sponsor buttons on as soon as their rows are
  // reached, whether or not there is an offer. The checks here have the last word: once unlocked,
  // each button follows its offer every frame. Before the unlock they are not touched here.
  if (unlocks.CheckUnlock(kSupervision)) ShowIfChanged(supervisionBtn, SupervisionSystem::Instance().IsOfferDue());
  if (unlocks.CheckUnlock(kSponsor) && pd->sponsorData) {
    // Runs before the status is read, so a change it makes to the record shows in the same frame.
    SponsorSystem::Instance().HandleData(pd->sponsorData->coolingStartTime);
    ShowIfChanged(sponsoredBtn, pd->sponsorData->status == 1);
  }
}

// ------------------------------------------------------------------ mini-game and income pops

void MainPanel::UpdateTransparency() {
  if (LevelController::Instance().levelFlag)
    SetTransparencyZero();
  else
    SetTransparencyOne();
}

void MainPanel::SetTransparencyZero() {
  // A hidden screen stays hidden; the next showing makes it opaque again.
  if (!canvasGroup || !isShow) return;
  // Alpha alone would leave invisible buttons that still take taps, so raycasts are switched off
  // as well. The object itself stays active, so its listeners and Update go on working during the
  // mini-game.
  canvasGroup->alpha = 0;
  canvasGroup->blocksRaycasts = false;
}

void MainPanel::SetTransparencyOne() {
  if (!canvasGroup || !isShow) return;
  canvasGroup->alpha = 1;
  canvasGroup->blocksRaycasts = true;
}

void MainPanel::PaperIncomeTextShow(int32_t num) { IncomePop(paperIncomeText, &MainPanel::paperPop_, num); }

void MainPanel::DiamondIncomeTextShow(int32_t num) { IncomePop(diamondIncomeText, &MainPanel::diamondPop_, num); }

// Fades the amount in over 1.5 seconds, holds it for 3, fades it out over 1.5 and then deactivates
// the text, so an undisturbed pop lasts 6 seconds. The handle is passed as a pointer to member:
// the banknote and diamond pops share this code but keep separate tweens, so neither cuts the
// other short.
void MainPanel::IncomePop(eng::Text* text, eng::TweenHandle MainPanel::*tween, int32_t num) {
  if (!text) return;
  text->gameObject()->SetActive(true);
  text->text = "+" + std::to_string(num);
  // A new income restarts its pop: an earlier fade-out must not hide the newer amount.
  (this->*tween).Kill();
  // The tween callbacks run long after this call returns, so they hold references that can be
  // tested instead of raw pointers; the text or the panel may be gone by then.
  eng::Ref<eng::Text> t(text);
  eng::Ref<MainPanel> self(this);
  // The fade begins at the text's present alpha, so an amount arriving halfway through a fade
  // carries on from there and does not blink.
  auto alpha = [t] { return t ? t->color.a : 0.0f; };
  auto setAlpha = [t](float a) {
    if (t) t->color.a = a;
  };
  this->*tween = eng::Tweens::To(alpha, setAlpha, 1.0f, kPopFadeSeconds).SetTarget(text).OnComplete([=] {
    MainPanel* p = self.get();
    if (!p) return;
    // The fade-out is stored in the same handle as the fade-in. The Kill at the next income
    // therefore stops the pop in whichever phase it is, including the hold.
    p->*tween = eng::Tweens::To(alpha, setAlpha, 0.0f, kPopFadeSeconds)
                    .SetDelay(kPopHoldSeconds)
                    .SetTarget(t.get())
                    .OnComplete([t] {
                      if (t) t->gameObject()->SetActive(false);
                    });
  });
}

// ------------------------------------------------------------------ buttons

void MainPanel::Open(PanelType type, PanelParameterPtr param) {
  AudioService::Instance().PlayDetached("UIButtonClick");
  UISystem::Instance().OpenPanelDetached(type, std::move(param));
}

void MainPanel::OpenWithScene(PanelType type) {
  // The per-map screens open on the map in front.
  sceneParameter->mapIndex = MainManager::Instance().currentMapIndex;
  Open(type, sceneParameter);
}

// Screens that need no map go straight to Open and are given a null parameter.
void MainPanel::OnSetBtnBeClick() { Open(PanelType::SettingPopup); }
void MainPanel::OnRankingBtnBeClick() { Open(PanelType::RankingPopup); }
void MainPanel::OnAchievementBtnBeClick() { Open(PanelType::AchievementPopup); }
void MainPanel::OnAwardBtnBeClick() { Open(PanelType::AwardPopup); }
void MainPanel::OnWelfareBtnBeClick() { Open(PanelType::WelfarePopup); }

void MainPanel::OnSponsoredBtnBeClick() {
  // From the main screen taking or closing the payout starts the cool-down.
  sponsorPopupParameter->isCoolingTime = true;
  Open(PanelType::SponsorPopup, sponsorPopupParameter);
}

void MainPanel::OnSupervisionBtnBeClick() { Open(PanelType::SupervisionPopup); }
void MainPanel::OnTrainingBtnBeClick() { OpenWithScene(PanelType::CultivatePopup); }
void MainPanel::OnLevelBtnBeClick() { Open(PanelType::LevelSelectPopup); }
void MainPanel::OnWelcomeBtnBeClick() { OpenWithScene(PanelType::HospitalityPopup); }
void MainPanel::OnBoothBtnBeClick() { OpenWithScene(PanelType::StallPopup); }

void MainPanel::OnDeviceBtnBeClick() {
  sceneParameter->mapIndex = MainManager::Instance().currentMapIndex;
  OpenDevicePopupFromMain();
}

void MainPanel::OnEmployeeBtnBeClick() { OpenWithScene(PanelType::EmployeePopup); }
void MainPanel::OnAdvertisingBtnBeClick() { OpenWithScene(PanelType::AdvertisingPopup); }
void MainPanel::OnEnvironmentBtnBeClick() { OpenWithScene(PanelType::AmbiencePopup); }
void MainPanel::OnChildrenPlaygroundBtnBeClick() { OpenMapPopupFromMain(); }
void MainPanel::OnPlusSignBtnBeClick() { Open(PanelType::DiamondGainPopup); }
void MainPanel::OnTouristBtnBeClick() { OpenTouristChartFromMain(); }

}  // namespace game
