#include "ui/main_panel.h"

#include "app/asset_service.h"
#include "app/audio_service.h"
#include "app/event_service.h"
#include "app/game_setting.h"
#include "app/ui_system.h"
#include "config/config_service.h"
#include "economy/award_system.h"
#include "economy/main_manager.h"
#include "economy/mission_system.h"
#include "economy/progress_ui.h"
#include "economy/score_unlock_system.h"
#include "economy/supervision_system.h"
#include "engine/log.h"
#include "minigame/level_controller.h"
#include "park/device_popup.h"
#include "park/map_popup.h"
#include "park/touris_system.h"
#include "park/tourist_chart_popup.h"

namespace game {

namespace {

using progress::SetShown;

// Score-unlock row types that switch a button on.
enum UnlockType : int32_t {
  kRanking = 1, kWelfare = 2, kSponsor = 3, kAchievement = 4, kLevel = 5, kAward = 6, kBooth = 7,
  kSupervision = 8, kWelcome = 9, kMissionStrip = 11,
};

// Mission ids from which the four mission-gated buttons show.
constexpr int64_t kEmployeeFromMission = 1005;
constexpr int64_t kAdvertisingFromMission = 1008;
constexpr int64_t kEnvironmentFromMission = 1011;
constexpr int64_t kTrainingFromMission = 1087;

template <class T>
T* Find(const eng::Component* root, const char* path) {
  return progress::ChildComponent<T>(root, path);
}

eng::Transform* FindTransform(const eng::Component* root, const char* path) { return root->transform()->Find(path); }

// The listeners of plain events: event, operation name, handler.
struct PlainListener {
  const char* event;
  const char* op;
  void (MainPanel::*fn)();
};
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

void Bind(eng::Button* button, eng::Ref<MainPanel> self, void (MainPanel::*fn)()) {
  if (!button) return;
  button->onClick.AddListener([self, fn] {
    if (MainPanel* p = self.get()) (p->*fn)();
  });
}

void ShowIfChanged(const eng::Component* c, bool on) {
  if (c && c->gameObject()->activeSelf() != on) c->gameObject()->SetActive(on);
}

}  // namespace

// ------------------------------------------------------------------ creation

void MainPanel::OnInit() {
  BasePanel::OnInit();
  if (inited_) return;
  inited_ = true;
  versionText = Find<eng::Text>(this, "VersionText");
  setBtn = Find<eng::Button>(this, "SetBtn");
  rankingBtn = Find<eng::Button>(this, "RankingBtn");
  rankingText = Find<eng::Text>(this, "RankingBtn/RankingText");
  rankingRedDot = Find<eng::Image>(this, "RankingBtn/RedDot");
  achievementBtn = Find<eng::Button>(this, "AchievementBtn");
  awardBtn = Find<eng::Button>(this, "AwardBtn");
  awardText = Find<eng::Text>(this, "AwardBtn/AwardText");
  welfareBtn = Find<eng::Button>(this, "WelfareBtn");
  sponsoredBtn = Find<eng::Button>(this, "SponsoredBtn");
  supervisionBtn = Find<eng::Button>(this, "SupervisionBtn");
  trainingBtn = Find<eng::Button>(this, "TrainingBtn");
  levelBtn = Find<eng::Button>(this, "LevelBtn");
  welcomeBtn = Find<eng::Button>(this, "WelcomeBtn");
  welcomeRedDot = Find<eng::Image>(this, "WelcomeBtn/RedDot");
  boothBtn = Find<eng::Button>(this, "BoothBtn");
  boothRedDot = Find<eng::Image>(this, "BoothBtn/RedDot");
  deviceBtn = Find<eng::Button>(this, "DeviceBtn");
  deviceRedDot = Find<eng::Image>(this, "DeviceBtn/RedDot");
  employeeBtn = Find<eng::Button>(this, "EmployeeBtn");
  advertisingBtn = Find<eng::Button>(this, "AdvertisingBtn");
  advertisingRedDot = Find<eng::Image>(this, "AdvertisingBtn/RedDot");
  environmentBtn = Find<eng::Button>(this, "EnvironmentBtn");
  environmentRedDot = Find<eng::Image>(this, "EnvironmentBtn/RedDot");
  childrenPlaygroundBtn = Find<eng::Button>(this, "ChildrenPlaygroundBtn");
  mapIconRedDot = Find<eng::Image>(this, "ChildrenPlaygroundBtn/RedDot");
  diamondLabel = Find<eng::Image>(this, "DiamondResourceFrame");
  plusSignBtn = Find<eng::Button>(this, "DiamondResourceFrame/PlusSignBtn");
  touristBtn = Find<eng::Button>(this, "CustomerBottomFrame/TouristBtn");
  diamondText = Find<eng::Text>(this, "DiamondResourceFrame/DiamondText");
  bankNoteText = Find<eng::Text>(this, "BankNoteResourceFrame/BankNoteText");
  scoreText = Find<eng::Text>(this, "ScoreBg/ScoreText");
  touristIcon = Find<eng::Image>(this, "CustomerBottomFrame/CustomerIcon");
  mainPanelMissionArea = Find<MainPanelMissionArea>(this, "MissionArea");
  touristRedDot = FindTransform(this, "CustomerBottomFrame/TouristRedDot");
  achievementRedDot = FindTransform(this, "AchievementBtn/AchievementRedDot");
  awardRedDot = FindTransform(this, "AwardBtn/AwardRedDot");
  welfareRedDot = FindTransform(this, "WelfareBtn/WelfareRedDot");
  levelRedDot = FindTransform(this, "LevelBtn/LevelRedDot");
  employeeRedDot = FindTransform(this, "EmployeeBtn/EmployeeRedDot");
  paperIncomeText = Find<eng::Text>(this, "PaperIncomeText");
  diamondIncomeText = Find<eng::Text>(this, "DiamondIncomeText");

  eng::Ref<MainPanel> self(this);
  Bind(setBtn, self, &MainPanel::OnSetBtnBeClick);
  Bind(rankingBtn, self, &MainPanel::OnRankingBtnBeClick);
  Bind(achievementBtn, self, &MainPanel::OnAchievementBtnBeClick);
  Bind(awardBtn, self, &MainPanel::OnAwardBtnBeClick);
  Bind(welfareBtn, self, &MainPanel::OnWelfareBtnBeClick);
  Bind(sponsoredBtn, self, &MainPanel::OnSponsoredBtnBeClick);
  Bind(supervisionBtn, self, &MainPanel::OnSupervisionBtnBeClick);
  Bind(trainingBtn, self, &MainPanel::OnTrainingBtnBeClick);
  Bind(levelBtn, self, &MainPanel::OnLevelBtnBeClick);
  Bind(welcomeBtn, self, &MainPanel::OnWelcomeBtnBeClick);
  Bind(boothBtn, self, &MainPanel::OnBoothBtnBeClick);
  Bind(deviceBtn, self, &MainPanel::OnDeviceBtnBeClick);
  Bind(employeeBtn, self, &MainPanel::OnEmployeeBtnBeClick);
  Bind(advertisingBtn, self, &MainPanel::OnAdvertisingBtnBeClick);
  Bind(environmentBtn, self, &MainPanel::OnEnvironmentBtnBeClick);
  Bind(childrenPlaygroundBtn, self, &MainPanel::OnChildrenPlaygroundBtnBeClick);
  if (diamondLabel) Bind(diamondLabel->gameObject()->GetComponent<eng::Button>(), self, &MainPanel::OnPlusSignBtnBeClick);
  Bind(plusSignBtn, self, &MainPanel::OnPlusSignBtnBeClick);
  Bind(touristBtn, self, &MainPanel::OnTouristBtnBeClick);
  if (sponsoredBtn) sponsoredHomeX_ = sponsoredBtn->transform()->localPosition().x;
  if (supervisionBtn) supervisionHomeX_ = supervisionBtn->transform()->localPosition().x;

  SetShown(paperIncomeText, false);
  SetShown(diamondIncomeText, false);

  // The strip listens to mission changes before the screen does, so it redraws first.
  if (mainPanelMissionArea) {
    mainPanelMissionArea->OnInit();
    mainPanelMissionArea->UpdateShow();
  }

  auto& bus = EventService::Instance();
  for (const PlainListener& l : kPlainListeners) {
    auto fn = l.fn;
    bus.Listen(l.event, this, l.op, [self, fn] {
      if (MainPanel* p = self.get()) (p->*fn)();
    });
  }
  for (const IntListener& l : kIntListeners) {
    auto fn = l.fn;
    bus.Listen(l.event, this, l.op, [self, fn](int32_t n) {
      if (MainPanel* p = self.get()) (p->*fn)(n);
    });
  }
}

void MainPanel::OnDestroy() {
  if (!inited_ || !EventService::Exists()) return;
  auto& bus = EventService::Instance();
  for (const PlainListener& l : kPlainListeners) bus.RemoveEvent<>(l.event, this, l.op);
  for (const IntListener& l : kIntListeners) bus.RemoveEvent<int32_t>(l.event, this, l.op);
}

// ------------------------------------------------------------------ showing

void MainPanel::ShowPanel(const PanelParameterPtr& param) {
  VersionShow();
  PlayPingPongAnimation();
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
    t->SetLocalPosition({homeX, p.y, p.z});
    handle = eng::Tweens::LocalMoveX(t, homeX - kBobDistance, kBobSeconds)
                 .SetEase(eng::Ease::Linear)
                 .SetLoops(-1, eng::LoopType::Yoyo);
  };
  bob(sponsoredBtn, sponsoredHomeX_, sponsoredBob_);
  bob(supervisionBtn, supervisionHomeX_, supervisionBob_);
}

void MainPanel::CloseAllUnlockBtn() {
  if (!GameSetting::openLevel) SetShown(levelBtn, false);
  if (!GameSetting::openIconUnlock) return;
  for (eng::Button* b : {rankingBtn, achievementBtn, awardBtn, welfareBtn, sponsoredBtn, supervisionBtn, trainingBtn,
                         levelBtn, welcomeBtn, boothBtn, employeeBtn, advertisingBtn, environmentBtn})
    SetShown(b, false);
  SetShown(mainPanelMissionArea, false);
}

void MainPanel::ShowUnlockBtn() {
  if (!GameSetting::openIconUnlock) return;
  PlayerData* pd = progress::Player();
  const MissionData* mission = pd ? pd->missionData.get() : nullptr;
  for (const config::ScoreUnlockConfigData* row : ScoreUnlockSystem::Instance().GetScoreUnlockConfigDataList()) {
    switch (row->unlockType) {
      case kRanking: SetShown(rankingBtn, true); break;
      case kWelfare: SetShown(welfareBtn, true); break;
      case kSponsor: SetShown(sponsoredBtn, true); break;
      case kAchievement: SetShown(achievementBtn, true); break;
      case kLevel:
        if (GameSetting::openLevel) SetShown(levelBtn, true);
        break;
      case kAward: SetShown(awardBtn, true); break;
      case kBooth: SetShown(boothBtn, true); break;
      case kSupervision: SetShown(supervisionBtn, true); break;
      case kWelcome: SetShown(welcomeBtn, true); break;
      case kMissionStrip:
        if (mission && mission->type != 0) SetShown(mainPanelMissionArea, true);
        break;
      default: break;
    }
  }
  if (!mission) return;
  const auto id = MissionSystem::ParseMissionId(mission->currentID);
  if (!id) return;
  if (*id >= kEmployeeFromMission) SetShown(employeeBtn, true);
  if (*id >= kAdvertisingFromMission) SetShown(advertisingBtn, true);
  if (*id >= kEnvironmentFromMission) SetShown(environmentBtn, true);
  if (*id >= kTrainingFromMission) SetShown(trainingBtn, true);
}

// ------------------------------------------------------------------ counters and icons

std::string MainPanel::FormatBankNote(int32_t num) {
  if (num < 100000) return std::to_string(num);
  return std::to_string(num / 10000) + ".00万";
}

const std::string* MainPanel::NextTouristSprite() {
  PlayerData* pd = progress::Player();
  const auto* table = ConfigService::Exists() ? ConfigService::Instance().touristConfig.get() : nullptr;
  if (!pd || !table || table->GetDataList().empty()) return nullptr;
  const auto& rows = table->GetDataList();
  if (pd->tourisDatas.size() >= rows.size()) return &rows.back().sprite;
  size_t listed = 0;
  for (const auto& t : pd->tourisDatas)
    if (t && t->notShowList == 0) ++listed;
  const auto& normal = TourisSystem::Instance().normalTouristConfigDatas;
  return listed < normal.size() ? &normal[listed]->sprite : nullptr;
}

std::string MainPanel::MapIconPath(int32_t mapIndex) {
  return kMapIconPrefix + std::to_string(mapIndex) + "Icon.png";
}

void MainPanel::UpdateShow() {
  PlayerData* pd = progress::Player();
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
    touristIconPath_ = *sprite;
    eng::FireAndForget(LoadTouristIcon(eng::Ref<MainPanel>(this), *sprite, ++touristIconVersion_),
                       "MainPanel tourist icon");
    return;
  }
  ShowUnlockBtn();
}

eng::Task<void> MainPanel::LoadTouristIcon(eng::Ref<MainPanel> self, std::string path, int version) {
  auto sprite = co_await AssetService::Instance().GetAsset<eng::Sprite>(path);
  MainPanel* p = self.get();
  if (!p) co_return;
  if (version == p->touristIconVersion_ && p->touristIcon) {
    if (sprite) {
      p->touristIcon->SetSprite(sprite);
      p->touristIcon->SetNativeSize();
    } else if (!p->touristIconWarned_) {
      p->touristIconWarned_ = true;
      eng::Log::Warning("main screen: tourist picture not found: " + path);
    }
  }
  p->ShowUnlockBtn();
}

void MainPanel::UpdateRankingScore() {
  PlayerData* pd = progress::Player();
  if (pd && pd->rankingData && rankingText) rankingText->text = std::to_string(pd->rankingData->rank);
}

void MainPanel::UpdateMapIconShow() {
  if (!childrenPlaygroundBtn || !AssetService::Instance().loader()) return;
  eng::FireAndForget(LoadMapIcon(eng::Ref<MainPanel>(this), MapIconPath(MainManager::Instance().currentMapIndex),
                                 ++mapIconVersion_),
                     "MainPanel map icon");
}

eng::Task<void> MainPanel::LoadMapIcon(eng::Ref<MainPanel> self, std::string path, int version) {
  auto sprite = co_await AssetService::Instance().GetAsset<eng::Sprite>(path);
  MainPanel* p = self.get();
  if (!p || version != p->mapIconVersion_ || !p->childrenPlaygroundBtn) co_return;
  eng::Image* image = p->childrenPlaygroundBtn->gameObject()->GetComponent<eng::Image>();
  if (!image) co_return;
  if (sprite)
    image->SetSprite(sprite);
  else
    eng::Log::Warning("main screen: map icon not found: " + path);
}

// ------------------------------------------------------------------ per frame

void MainPanel::Update() {
  PlayerData* pd = progress::Player();
  if (!pd || !inited_) return;
  if (pd->awardPopupData && awardText) {
    const bool counting = pd->awardPopupData->currentStatus == 0;
    ShowIfChanged(awardText, counting);
    if (counting) {
      char buf[16];
      progress::FormatMinutesSeconds(AwardSystem::Instance().OnCountDownTime, buf);
      if (awardText->text != buf) awardText->text = buf;
    }
  }
  auto& unlocks = ScoreUnlockSystem::Instance();
  if (unlocks.CheckUnlock(kSupervision)) ShowIfChanged(supervisionBtn, SupervisionSystem::Instance().IsOfferDue());
  if (unlocks.CheckUnlock(kSponsor) && pd->sponsorData) {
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

void MainPanel::IncomePop(eng::Text* text, eng::TweenHandle MainPanel::*tween, int32_t num) {
  if (!text) return;
  text->gameObject()->SetActive(true);
  text->text = "+" + std::to_string(num);
  // A new income restarts its pop: an earlier fade-out must not hide the newer amount.
  (this->*tween).Kill();
  eng::Ref<eng::Text> t(text);
  eng::Ref<MainPanel> self(this);
  auto alpha = [t] { return t ? t->color.a : 0.0f; };
  auto setAlpha = [t](float a) {
    if (t) t->color.a = a;
  };
  this->*tween = eng::Tweens::To(alpha, setAlpha, 1.0f, kPopFadeSeconds).SetTarget(text).OnComplete([=] {
    MainPanel* p = self.get();
    if (!p) return;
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
