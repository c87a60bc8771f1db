#pragma once
// Fixtures of the progression tests: an event log over the progression events, the logic-only
// fixture (tables and a new local player) and a started game on a pinned clock.
#include <map>
#include <string>
#include <vector>

#include "app/event_service.h"
#include "app/ui_system.h"
#include "economy/prop_item_system.h"
#include "economy_fixture.h"
#include "engine/clock.h"

namespace progress_test {

// Every raise of the progression events (no arguments), in order.
class EventLog {
 public:
  EventLog() {
    for (const char* n : Names()) {
      std::string name = n;
      game::EventService::Instance().Listen(n, this, "log", [this, name] { log.push_back(name); });
    }
  }
  ~EventLog() {
    if (!game::EventService::Exists()) return;
    for (const char* n : Names()) game::EventService::Instance().RemoveEvent<>(n, this, "log");
  }
  EventLog(const EventLog&) = delete;
  EventLog& operator=(const EventLog&) = delete;

  int Count(const std::string& name) const {
    int n = 0;
    for (const auto& e : log) n += e == name;
    return n;
  }
  void Clear() { log.clear(); }
  std::vector<std::string> log;

 private:
  static const std::vector<const char*>& Names() {
    static const std::vector<const char*> names = {
        game::Events::onCurrentMissionChange,  game::Events::CallAchievementRedDotUpdate,
        game::Events::onAchieveInfoChange,     game::Events::onReceivePrizeInfoChange,
        game::Events::CallAwardRedDotUpdate,   game::Events::onWelfareInfoChange,
        game::Events::CallWelfareRedDotUpdate, game::Events::onSuperviseInfoChange,
        game::Events::onSponsorInfoChange,     game::Events::onBaseResourceBankNoteNumChange,
        game::Events::onBaseResourceDiamondNumChange, game::Events::onBaseResourceScoreNumChange,
    };
    return names;
  }
};

// 2026-03-02 10:00:00 at UTC+8, a whole second.
constexpr int64_t kT0 = 1772416800000LL;

// The tables and a new local player made on the pinned clock; no scene.
class ProgressTest : public econ_test::EconomyTest {
 protected:
  ProgressTest() { createPlayer_ = false; }
  void SetUp() override {
    econ_test::EconomyTest::SetUp();
    eng::Clock::SetUtcOffsetMinutes(8 * 60);
    eng::Clock::SetUtcNowMs(kT0);
    game::DataManager::Instance().OnInit();
  }
};

// A started local game with the main screen open, on the pinned clock.
class ProgressGameTest : public econ_test::EconomyGameTest {
 protected:
  void SetUp() override {
    econ_test::EconomyGameTest::SetUp();
    StartScene();
    eng::Clock::SetUtcOffsetMinutes(8 * 60);
    eng::Clock::SetUtcNowMs(kT0);
    ASSERT_TRUE(StartUp()) << game::StartupError();
    Open(game::PanelType::MainPanel);
  }
  static void Open(game::PanelType type, game::PanelParameterPtr param = nullptr) {
    game::UISystem::Instance().OpenPanelDetached(type, std::move(param));
    ASSERT_TRUE(RunUntil([type] { return game::UISystem::Instance().CachedShown(type) != nullptr; }));
  }
  template <class T>
  static T* Panel(game::PanelType type) {
    return dynamic_cast<T*>(game::UISystem::Instance().GetDicPanel(type));
  }
  static bool Shown(const eng::Component* c) { return c && c->gameObject()->activeSelf(); }
  static bool Shown(const eng::GameObject* go) { return go && go->activeSelf(); }
  // Icons of a burst sitting on a counter icon of the main screen.
  static int IconsOn(const char* counterPath) {
    eng::Transform* t =
        game::UISystem::Instance().GetDicPanel(game::PanelType::MainPanel)->transform()->Find(counterPath);
    int n = 0;
    for (int i = 0; t && i < t->childCount(); ++i)
      n += t->GetChild(i)->gameObject()->GetComponent<game::PropFlyItem>() != nullptr;
    return n;
  }
  static eng::Vec3 MainRoot() {
    return game::UISystem::Instance().GetDicPanel(game::PanelType::MainPanel)->transform()->position();
  }
};

}  // namespace progress_test
