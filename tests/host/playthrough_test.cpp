// A new local player plays the whole mission chain through the console alone: every next command
// is chosen from what the console printed, the mission strip's "前往" leads to the screen each
// mission needs, and between purchases the player lets time run, taking the income the screens
// offer. After every purchase, claim and map switch the main screen's counters say what the player
// data says.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/console.h"
#include "host/host_run.h"
#include "host/startup/host_api.h"

namespace {

// Hands the player's commands to the console one batch at a time, and the player what the console
// printed for them once it asks for more.
class ConsoleLine {
 public:
  ConsoleLine(const std::ostringstream& out, const std::ostringstream& err) : out_(out), err_(err) {}

  // The console's side: the next batch, or "" to end.
  std::string Next() {
    std::unique_lock lock(mu_);
    ++asked_;
    cv_.notify_all();
    cv_.wait(lock, [&] { return given_ == asked_; });
    return line_;
  }
  // The last `chars` the console printed.
  std::string Tail(size_t chars) {
    std::unique_lock lock(mu_);
    const std::string_view out = out_.view();
    return std::string(out.substr(out.size() > chars ? out.size() - chars : 0));
  }
  // The player's side: runs `commands` and returns what they printed (out, then err).
  std::pair<std::string, std::string> Say(const std::string& commands) {
    std::unique_lock lock(mu_);
    cv_.wait(lock, [&] { return asked_ > given_; });
    line_ = commands;
    ++given_;
    cv_.notify_all();
    if (commands.empty()) return {};
    cv_.wait(lock, [&] { return asked_ > given_; });
    const std::string_view out = out_.view(), err = err_.view();
    std::pair<std::string, std::string> said{std::string(out.substr(outSeen_)), std::string(err.substr(errSeen_))};
    outSeen_ = out.size();
    errSeen_ = err.size();
    return said;
  }

 private:
  const std::ostringstream& out_;
  const std::ostringstream& err_;
  std::mutex mu_;
  std::condition_variable cv_;
  long asked_ = 0, given_ = 0;
  std::string line_;
  size_t outSeen_ = 0, errSeen_ = 0;
};

struct Stuck {
  std::string why;
};

struct SeenStatus {
  long banknotes = 0, diamonds = 0, score = 0;
  int map = 0;
};

// The strip on the main screen.
struct Strip {
  bool shown = false, done = false;
  std::string name;
  long finished = 0, target = 0;
};

std::string Text(const std::string& dump, const std::string& name) {
  const std::regex re("\\n *" + name + " : RectTransform, Text\\[\"([^\"]*)\"\\]");
  std::smatch m;
  return std::regex_search(dump, m, re) ? m[1].str() : std::string();
}

// The plain figure of a price label ("<color=#ffffff>54</color>", "1.20万").
long Figure(const std::string& label) {
  static const std::regex tags("<[^>]*>");
  const std::string plain = std::regex_replace(label, tags, "");
  static const std::regex num(R"((\d+(?:\.\d+)?)(万)?)");
  std::smatch m;
  if (!std::regex_search(plain, m, num)) return -1;
  const double v = std::stod(m[1]);
  return static_cast<long>(m[2].matched ? v * 10000 : v);
}

// The last mission of the chain.
constexpr int kLastMission = 1113;

class PatientPlayer {
 public:
  explicit PatientPlayer(ConsoleLine& line) : line_(line) {}

  std::vector<std::string> claimed;  // mission ids in the order they were claimed
  std::vector<int> mapsUnlocked;        // at the end
  bool stripHiddenAtTheEnd = false;
  std::string errors;                // everything it printed on err
  double gameTime = 0;
  size_t counterChecks = 0;
  std::string stuck;                 // why the player gave up, if it did
  std::vector<std::pair<std::string, double>> missionTimes;  // each claim's game time

  void Play() {
    try {
      Say(std::string(host_test::kEnter));
      gameTime += 2;
      Counters("entered");
      PlayMissions();
      const nlohmann::json last = State();
      for (const auto& m : last["mapDatas"])
        if (m["isUnlock"] == true) mapsUnlocked.push_back(m["mapIndex"].get<int>());
      stripHiddenAtTheEnd = !ReadStrip().shown;
    } catch (const Stuck& s) {
      stuck = s.why;
    }
    line_.Say("");
  }

 private:
  std::string Say(const std::string& commands) {
    auto [out, err] = line_.Say(commands);
    errors += err;
    return out;
  }

  [[noreturn]] void GiveUp(const std::string& why) {
    throw Stuck{why + " (mission " + mission_ + ", game time " + std::to_string(static_cast<long>(gameTime)) +
                " s)\n" + line_.Tail(3000)};
  }

  SeenStatus ReadStatus() {
    static const std::regex re(R"(banknotes (-?\d+), diamonds (-?\d+), score (-?\d+), map (\d+))");
    const std::string out = Say("status\n");
    std::smatch m;
    if (!std::regex_search(out, m, re)) GiveUp("no status line");
    return {std::stol(m[1]), std::stol(m[2]), std::stol(m[3]), std::stoi(m[4])};
  }

  nlohmann::json State() {
    const std::string out = Say("state\n");
    nlohmann::json s = host_test::LastState(out);
    if (!s.is_object()) GiveUp("no player data");
    return s;
  }

  // The main screen's counters against the player data, right now.
  void Counters(const std::string& after) {
    const std::string out = Say("dump BankNoteResourceFrame/BankNoteText\ndump DiamondText\ndump ScoreText\nstate\n");
    const host_test::CounterCheck check = host_test::CheckCountersAgainstThePlayerData(out);
    ++counterChecks;
    if (check.times != 1 || !check.mismatches.empty())
      GiveUp("the counters after " + after + " differ from the player data: " +
             (check.mismatches.empty() ? std::string("not shown") : check.mismatches.front()));
  }

  std::vector<std::string> Screens() {
    std::istringstream lines(Say("screens\n"));
    std::vector<std::string> names;
    // A tip fades by itself, a notice runs across the top, and the arrow to an incident outside
    // the view covers nothing.
    for (std::string l; std::getline(lines, l);)
      if (l != "TipsPanel" && l != "GameEventTempPopup" && l != "NoticePopup") names.push_back(l);
    return names;
  }

  // Closes every screen over the main one.
  void BackToMain() {
    for (int i = 0; i < 8; ++i) {
      const auto screens = Screens();
      if (screens.empty() || screens.front() == "MainPanel") return;
      const std::string top = screens.front();
      // The way a screen was closed before, while its button is there (listing the controls
      // takes the console long).
      auto known = closeOf_.find(top);
      if (known != closeOf_.end()) {
        const std::string d = Say("dump " + known->second + "\n");
        if (d.find(" : ") != std::string::npos && d.substr(0, d.find('\n', d.find('\n') + 1)).find("(inactive)") == std::string::npos) {
          Tap(known->second);
          continue;
        }
      }
      const std::string controls = Say("controls\n");
      static const std::regex close(R"((?:^|\n)((?:\S*/)?(?:CloseButton|CloseBtn|ClosetBtn|ConfirmBtn|ConfirmButton|ExitBtn))  button)");
      std::smatch m;
      if (std::regex_search(controls, m, close)) {
        const std::string said = Say("tap " + m[1].str() + "\nadvance 1\n");
        gameTime += 1;
        static const std::regex tapped(R"(^tapped (\S+)\n)");
        std::smatch t;
        if (std::regex_search(said, t, tapped) && t[1].str().find("/" + top + "/") != std::string::npos) closeOf_[top] = t[1];
      } else {
        Say("advance 1\n");
        gameTime += 1;
      }
    }
    GiveUp("cannot get back to the main screen");
  }

  Strip ReadStrip() {
    const std::string d = Say("dump " + host_test::kMain + "MissionArea\n");
    Strip s;
    s.shown = d.find("MissionArea (inactive)") == std::string::npos && d.find("MissionArea : ") != std::string::npos;
    s.name = Text(d, "MissionNameText");
    s.done = d.find(" FinishButton : ") != std::string::npos;
    s.finished = Figure(Text(d, "FinishedNumText"));
    s.target = Figure(Text(d, "TargetNumText"));
    return s;
  }

  std::string CurrentMissionId() {
    const auto s = State();
    return s["missionData"]["currentID"].get<std::string>();
  }

  // Lets `seconds` of game time run, taking the income that shows on the way; learns how fast the
  // banknotes come in.
  void Wait(double seconds) {
    while (seconds > 0) {
      const double step = std::min(seconds, 60.0);
      const long before = ReadStatus().banknotes;
      Say("advance " + std::to_string(step) + "\n");
      gameTime += step;
      seconds -= step;
      const long after = ReadStatus().banknotes;
      if (step >= 20 && after >= before) rate_ = std::max(1.0, (after - before) / step);
      TakeIncome();
    }
  }
  // Waits about as long as `banknotes` more take to come in.
  void WaitForBanknotes(long banknotes) {
    Wait(std::clamp(banknotes / rate_ + 1, 15.0, 600.0));
  }

  // Takes what the main screen offers: the park's objects a touch reaches in the view (incident
  // markers, stall and board bubbles; the arrow to a marker outside the view brings it in), the
  // sponsor's payout and the welfare boosts.
  void TakeIncome() {
    std::string controls = Say("controls\n");
    if (controls.find("GameEventTempPopup/GameEventButton  button") != std::string::npos &&
        controls.find("  world (outside the view") != std::string::npos) {
      Tap("GameEventTempPopup/GameEventButton", 1.5);
      controls = Say("controls\n");
    }
    static const std::regex world(R"((?:^|\n)(\S+)  world\n)");
    std::vector<std::string> taps;
    for (auto it = std::sregex_iterator(controls.begin(), controls.end(), world); it != std::sregex_iterator(); ++it)
      taps.push_back((*it)[1]);
    for (const auto& t : taps) Tap(t, 0.5);
    if (controls.find("\nSponsoredBtn  button") != std::string::npos) {
      Tap(host_test::kMain + "SponsoredBtn");
      if (Top() == "SponsorPopup") TakeSponsor();
      BackToMain();
    }
    if (gameTime >= nextContracts_ && controls.find("\nAdvertisingBtn  button") != std::string::npos) {
      nextContracts_ = gameTime + 150;
      if (SignContracts()) Counters("signing a contract");
    }
    if (gameTime >= nextBoost_ && controls.find("\nWelfareBtn  button") != std::string::npos) {
      nextBoost_ = gameTime + 540;
      Tap(host_test::kMain + "WelfareBtn");
      for (const char* ad : {"IncomeDoubleAdsBtn", "GateAccelerateAdsBtn"}) {
        const auto cs = Controls();
        if (const Control* c = Find(cs, ad)) Tap(c->path);
      }
      BackToMain();
    }
    if (!taps.empty()) Counters("taking the park's income");
  }

  void PlayMissions() {
    mission_ = CurrentMissionId();
    double lastMove = gameTime;
    std::string lastKey;
    for (;;) {
      BackToMain();
      const Strip strip = ReadStrip();
      if (!strip.shown) return;  // every mission done
      const std::string key = strip.name + " " + std::to_string(strip.finished) + "/" + std::to_string(strip.target);
      if (key != lastKey) {
        lastKey = key;
        lastMove = gameTime;
      }
      if (gameTime - lastMove > kMissionBudget) GiveUp("no progress for an hour of game time");
      if (gameTime > kGameTimeBudget) GiveUp("the whole chain's game time is used up");
      if (strip.done) {
        mission_ = CurrentMissionId();
        Tap(host_test::kMain + "MissionArea/FinishButton");
        const std::string next = CurrentMissionId();
        if (next == mission_) GiveUp("the claim did not move the mission on");
        claimed.push_back(mission_);
        missionTimes.emplace_back(mission_, gameTime);
        Counters("claiming " + mission_);
        mission_ = next;
        continue;
      }
      Work(strip);
    }
  }

  struct Control {
    std::string path, label;
  };
  std::vector<Control> Controls() {
    const std::string out = Say("controls\n");
    static const std::regex re(R"re((?:^|\n)(\S+)  (?:button|toggle|control)(?: "([^"]*)")?)re");
    std::vector<Control> all;
    for (auto it = std::sregex_iterator(out.begin(), out.end(), re); it != std::sregex_iterator(); ++it)
      all.push_back({(*it)[1], (*it)[2]});
    return all;
  }
  static const Control* Find(const std::vector<Control>& cs, const std::string& tail) {
    for (const auto& c : cs)
      if (c.path == tail || (c.path.size() > tail.size() && c.path.compare(c.path.size() - tail.size(), tail.size(), tail) == 0 &&
                             c.path[c.path.size() - tail.size() - 1] == '/'))
        return &c;
    return nullptr;
  }
  std::string Top() {
    const auto s = Screens();
    return s.empty() ? "" : s.front();
  }
  void Tap(const std::string& path, double after = 1) {
    Say("tap " + path + "\nadvance " + std::to_string(after) + "\n");
    gameTime += after;
  }
  // Taps `path`, then the confirmation a screen opened over it asks for.
  void TapAndConfirm(const std::string& path) {
    const std::string before = Top();
    Tap(path);
    for (int i = 0; i < 2 && Top() != before; ++i) {
      const auto cs = Controls();
      const Control* c = nullptr;
      for (const char* ok : {"ConfirmBtn", "ConfirmButton", "UnlockButton", "GetButton"})
        if (!c) c = Find(cs, ok);
      if (!c) return;
      Tap(c->path);
    }
  }

  // The lines of the object `name` in a dump, its children with it; empty when it is not there.
  static std::string Block(const std::string& dump, const std::string& name) {
    const std::regex head("(?:^|\\n)( *)" + name + "( : | \\(inactive\\))");
    std::smatch m;
    if (!std::regex_search(dump, m, head)) return {};
    const size_t indent = m[1].length();
    size_t at = static_cast<size_t>(m.position(0)) + (dump[m.position(0)] == '\n' ? 1 : 0);
    size_t end = dump.find('\n', at);
    while (end != std::string::npos && end + 1 < dump.size()) {
      size_t spaces = 0;
      while (end + 1 + spaces < dump.size() && dump[end + 1 + spaces] == ' ') ++spaces;
      if (spaces <= indent) break;
      end = dump.find('\n', end + 1);
    }
    return dump.substr(at, end == std::string::npos ? std::string::npos : end - at);
  }
  static bool Active(const std::string& block) {
    return !block.empty() && block.substr(0, block.find('\n')).find("(inactive)") == std::string::npos;
  }
  // The row (`prefix` and its number) whose text says `name`, in a list's dump.
  static std::string RowNamed(const std::string& dump, const std::string& prefix, const std::string& name) {
    const size_t at = dump.find("Text[\"" + name + "\"]");
    if (at == std::string::npos) return {};
    const std::regex row("\\n *(" + prefix + "\\d+)( : | \\(inactive\\))");
    std::string found;
    const std::string before = dump.substr(0, at);
    for (auto it = std::sregex_iterator(before.begin(), before.end(), row); it != std::sregex_iterator(); ++it) found = (*it)[1];
    return found;
  }
  static std::string Bracketed(const std::string& mission) {
    const size_t a = mission.find('['), b = mission.find(']');
    return a == std::string::npos || b == std::string::npos ? std::string() : mission.substr(a + 1, b - a - 1);
  }

  // One try at the current mission from the screen its "前往" opens; waits when nothing can be done.
  void Work(const Strip& strip) {
    const SeenStatus before = ReadStatus();
    short_ = 0;
    Tap(host_test::kMain + "MissionArea/UnFinishButton");
    const std::string top = Top();
    const std::string& name = strip.name;
    bool acted = false;
    if (top == "DevicePopup") acted = BuyDevice();
    else if (top == "MapPopup") acted = OpenMap();
    else if (top == "TouristChartPopup") acted = name.find("游客总等级") != std::string::npos ? UpgradeTourist() : UnlockTourist(Bracketed(name));
    else if (top == "EmployeePopup") acted = RaiseEmployee(Bracketed(name));
    else if (top == "AdvertisingPopup") acted = SignContracts();
    else if (top == "AmbiencePopup") acted = RaiseAmbience(Bracketed(name));
    else if (top == "SponsorPopup") acted = TakeSponsor();
    else if (top == "LevelSelectPopup") acted = PlayLevel();
    else if (top == "CultivatePopup") acted = Train();
    BackToMain();
    const SeenStatus after = ReadStatus();
    // A purchase, a claim's reward seen on the way, or a map switch.
    if (after.banknotes != before.banknotes || after.diamonds != before.diamonds || after.map != before.map)
      Counters(top + " for " + name);
    if (!acted) {
      if (short_ > 0) WaitForBanknotes(short_);
      else Wait(60);
    }
  }

  // The device screen: the shown upgrade button, when the price is in hand.
  bool BuyDevice() {
    const auto cs = Controls();
    const Control* up = Find(cs, "UpgradeButton");
    if (!up) return false;
    const long price = Figure(up->label);
    const SeenStatus now = ReadStatus();
    if (price < 0 || now.banknotes < price) {
      short_ = price - now.banknotes;
      return false;
    }
    TapAndConfirm(up->path);
    return true;
  }

  // A device on the shown map, for the score.
  bool RaiseScore() {
    BackToMain();
    Tap(host_test::kMain + "DeviceBtn");
    return BuyDevice();
  }

  // The map screen: the first map not yet open, once the score it asks for is reached.
  bool OpenMap() {
    const std::string d = Say("dump GameController/Canvas/MapPopup\n");
    const SeenStatus now = ReadStatus();
    for (int map = 2; map <= 4; ++map) {
      const std::string name = "Scene0" + std::to_string(map);
      const std::string scene = Block(d, name);
      if (scene.find(name + "Enabled") != std::string::npos) continue;
      const std::string need = Block(scene, "UnlockScore");
      if (Active(need) && now.score < Figure(Text(need, "Text"))) return RaiseScore();
      TapAndConfirm("GameController/Canvas/MapPopup/" + name + "/SceneButton");
      Wait(3);
      return true;
    }
    return false;
  }

  static constexpr const char* kChart = "GameController/Canvas/TouristChartPopup/MainArea/ScrollView/Viewport/Content/";

  bool UnlockTourist(const std::string& name) {
    const std::string d = Say(std::string("dump ") + kChart + "\n");
    const std::string row = RowNamed(d, "TouristDetail", name);
    if (row.empty()) return false;
    const std::string unlock = Block(Block(d, row), "UnlockArea");
    if (Active(Block(unlock, "UnlockBtn"))) {
      TapAndConfirm(kChart + row + "/UnlockArea/UnlockBtn");
      Wait(2);
      return true;
    }
    return RaiseScore();
  }

  // The cheapest tourist upgrade the diamonds pay for.
  bool UpgradeTourist() {
    const std::string d = Say(std::string("dump ") + kChart + "\n");
    const SeenStatus now = ReadStatus();
    static const std::regex row(R"(\n *(TouristDetail\d+) : )");
    std::string best;
    long bestPrice = 0;
    for (auto it = std::sregex_iterator(d.begin(), d.end(), row); it != std::sregex_iterator(); ++it) {
      const std::string up = Block(Block(d, (*it)[1]), "UpgradeArea");
      if (!Active(up) || !Active(Block(up, "UpgradeBtn"))) continue;
      const long price = Figure(Text(up, "NeedDiamondText"));
      if (price >= 0 && price <= now.diamonds && (best.empty() || price < bestPrice)) best = (*it)[1], bestPrice = price;
    }
    if (best.empty()) return false;
    Tap(kChart + best + "/UpgradeArea/UpgradeBtn");
    return true;
  }

  bool RaiseEmployee(const std::string& name) {
    const std::string list = "GameController/Canvas/EmployeePopup/MainArea/EmployeeScrollView/Viewport/Content/";
    const std::string d = Say("dump " + list + "\n");
    const std::string row = RowNamed(d, "EmployeeDetail", name);
    if (row.empty()) return false;
    const std::string r = Block(d, row);
    const std::string unlock = Block(r, "UnlockArea"), up = Block(r, "UpgradeArea");
    if (Active(unlock) && Active(Block(unlock, "UnlockBtn"))) {
      TapAndConfirm(list + row + "/UnlockArea/UnlockBtn");
      return true;
    }
    if (Active(up) && Active(Block(up, "UpgradeBtn"))) {
      const long price = Figure(Text(up, "NeedDiamondText"));
      if (price > ReadStatus().diamonds) return false;
      Tap(list + row + "/UpgradeArea/UpgradeBtn");
      return true;
    }
    if (Active(unlock)) return RaiseScore();
    return false;
  }

  // The advertising screen, from the main one: on every open map's tab, the boards the score
  // unlocks, then the shortest contract offered when none runs. Whether one was signed.
  bool SignContracts() {
    BackToMain();
    Tap(host_test::kMain + "AdvertisingBtn");
    if (Top() != "AdvertisingPopup") return false;
    const std::string tabs = Say("dump GameController/Canvas/AdvertisingPopup/SceneTabScrollView\n");
    const std::string tabPath = "GameController/Canvas/AdvertisingPopup/SceneTabScrollView/Viewport/Content/SceneTab";
    bool signed_ = false;
    for (int map = 1; map <= 4; ++map) {
      const std::string tab = Block(tabs, "SceneTab" + std::to_string(map));
      if (tab.empty() || tab.find("SceneUnavailable") != std::string::npos) continue;
      auto open = [&] {
        if (Top() != "AdvertisingPopup") {
          BackToMain();
          Tap(host_test::kMain + "AdvertisingBtn");
        }
        Tap(tabPath + std::to_string(map) + "/Button", 0.5);
        return Top() == "AdvertisingPopup";
      };
      if (!open()) break;
      for (int boards = 0; boards < 4; ++boards) {
        const auto cs = Controls();
        const Control* c = Find(cs, "UnlockButton");
        if (!c) break;
        Tap(c->path);
        if (Top() != "AdvertisingUnlockPopup") break;
        const auto confirm = Controls();
        if (const Control* ok = Find(confirm, "ConfirmButton")) Tap(ok->path);
        if (!open()) break;
      }
      if (!open()) break;
      const auto cs = Controls();
      const Control* view = Find(cs, "ViewButton");
      if (!view) continue;
      Tap(view->path);
      if (Top() != "AdvertisingInvestmentPopup") {
        BackToMain();
        Tap(host_test::kMain + "AdvertisingBtn");
        continue;
      }
      for (int refresh = 0;; ++refresh) {
        const std::string offers = Say("dump GameController/Canvas/AdvertisingInvestmentPopup/ScrollView/Viewport/Content\n");
        static const std::regex item(R"(\n *(AdvertisingInvestmentItem\d+) : )");
        std::string best;
        long minutes = 0;
        for (auto it = std::sregex_iterator(offers.begin(), offers.end(), item); it != std::sregex_iterator(); ++it) {
          const std::string row = Block(offers, (*it)[1]);
          if (!Active(Block(row, "ContractButton"))) continue;
          const long m = Figure(Text(row, "ContractValue"));
          if (m > 0 && (best.empty() || m < minutes)) best = (*it)[1], minutes = m;
        }
        if (best.empty()) break;
        const auto here = Controls();
        if (minutes > 10 && refresh < 2 && Find(here, "AdButton")) {
          Tap(Find(here, "AdButton")->path);
          continue;
        }
        Tap("GameController/Canvas/AdvertisingInvestmentPopup/ScrollView/Viewport/Content/" + best + "/ContractButton");
        signed_ |= Top() != "AdvertisingInvestmentPopup";
        break;
      }
      if (Top() == "AdvertisingInvestmentPopup") {
        const auto here = Controls();
        if (const Control* close = Find(here, "AdvertisingInvestmentPopup/CloseButton")) Tap(close->path);
      }
    }
    BackToMain();
    return signed_;
  }

  bool RaiseAmbience(const std::string& name) {
    const std::string list = "GameController/Canvas/AmbiencePopup/DataScrollView/Viewport/Content/";
    const std::string d = Say("dump " + list + "\n");
    const std::string row = RowNamed(d, "AmbienceItem", name);
    if (row.empty()) return false;
    const std::string r = Block(d, row);
    const std::string unlock = Block(r, "UnlockPanel"), up = Block(r, "UpgradePanel");
    if (Active(unlock) && Active(Block(unlock, "Button"))) {
      TapAndConfirm(list + row + "/UnlockPanel/Button");
      return true;
    }
    if (Active(up) && Active(Block(up, "Button"))) {
      const long price = Figure(Text(Block(up, "Content"), "Text"));
      const long have = ReadStatus().banknotes;
      if (price > have) {
        short_ = price - have;
        return false;
      }
      Tap(list + row + "/UpgradePanel/Button");
      return true;
    }
    if (Active(unlock)) return RaiseScore();
    return false;
  }

  // The mini-game: the open level with props still to find, then each prop of the picture, found
  // with the magnifier where the level has one, else by a press (at most one a second), the
  // balloon sent off first.
  bool PlayLevel() {
    const std::string list = "GameController/Canvas/LevelSelectPopup/ScrollView/Viewport/Content/";
    const std::string cards = Say("dump " + list + "\n");
    static const std::regex card(R"(\n *(LevelSelectDetail\d+) : )"), progress(R"((\d+)\D*/(\d+))");
    std::string pick;
    for (auto it = std::sregex_iterator(cards.begin(), cards.end(), card); it != std::sregex_iterator(); ++it) {
      const std::string area = Block(Block(cards, (*it)[1]), "ChallengeArea");
      if (!Active(area) || !Active(Block(area, "ChallengeBtn"))) continue;
      static const std::regex tags("<[^>]*>");
      const std::string shown = std::regex_replace(Text(area, "ProgressText"), tags, "");
      std::smatch m;
      if (std::regex_search(shown, m, progress) && std::stol(m[1]) < std::stol(m[2])) pick = (*it)[1];
    }
    if (pick.empty()) return false;
    Tap(list + pick + "/ChallengeArea/ChallengeBtn");
    if (Top() != "LevelPopup") return false;
    const std::string d = Say("dump LevelScene\n");
    static const std::regex level(R"(\n +(Level(?:One|Two|Three|Four)) : )"), prop(R"(\n *(Prop\d+) : )");
    std::smatch m;
    if (!std::regex_search(d, m, level)) return false;
    const std::string picture = "LevelScene/" + m[1].str() + "/";
    const bool magnifier = d.find("Magnifier") != std::string::npos;
    if (!magnifier && d.find(" Balloon : ") != std::string::npos) {
      Say("press " + picture + "Bg/Balloon 0\nadvance 5\n");
      gameTime += 5;
    }
    for (auto it = std::sregex_iterator(d.begin(), d.end(), prop); it != std::sregex_iterator(); ++it) {
      if (magnifier)
        Say("press " + picture + "Magnifier/Magnifier " + picture + "Bg/DisplayImage/HideImage/" + (*it)[1].str() +
            " 0.5\nadvance 0.3\npress " + picture + "Magnifier/Magnifier 0\nadvance 0.6\n");
      else
        Say("press " + picture + "Bg/" + (*it)[1].str() + " 0\nadvance 1.1\n");
      gameTime += magnifier ? 1.4 : 1.1;
    }
    Say("advance 2\n");
    gameTime += 2;
    return true;
  }

  // Training: the first hired employee's training screen, on the first map's tab that has one, and
  // the ad that makes all four entries S.
  bool Train() {
    std::vector<Control> cs = Controls();
    const Control* row = nullptr;
    for (int map = 1; map <= 4; ++map) {
      for (const auto& c : cs)
        if (!row && c.path.find("CultivateBtn") != std::string::npos) row = &c;
      if (row) break;
      const Control* tab = Find(cs, "SceneTab" + std::to_string(map) + "/Button");
      if (!tab) return false;
      Tap(tab->path, 0.5);
      cs = Controls();
    }
    if (!row) return false;
    Tap(row->path);
    const auto sub = Controls();
    if (const Control* all = Find(sub, "CultivateFullLevelBtn")) {
      Tap(all->path);
      return true;
    }
    return false;
  }

  bool TakeSponsor() {
    const auto cs = Controls();
    if (const Control* c = Find(cs, "GetButton")) {
      Tap(c->path);
      return true;
    }
    return false;
  }

  static constexpr double kMissionBudget = 3600, kGameTimeBudget = 12 * 3600;
  ConsoleLine& line_;
  std::string mission_;
  std::map<std::string, std::string> closeOf_;  // screen: the full path of the button that closed it
  double nextBoost_ = 0, nextContracts_ = 0;
  double rate_ = 1;   // banknotes a second, as last seen
  long short_ = 0;    // the banknotes the last try lacked
};

TEST(PlaythroughTest, ANewPlayerClaimsEveryMissionThroughTheScreensWithAllFourMapsOpen) {
  game::ResetGameForTests();
  std::ostringstream out, err;
  ConsoleLine line(out, err);
  PatientPlayer player(line);
  host_test::Typist typist([&] { return line.Next(); });
  std::istream in(&typist);
  std::thread playing([&] { player.Play(); });
  const int code = host::Main({"--script", "-", "--save-path", ":memory:", "--open-guide", "0", "--fps", "30", "--seed", "7"},
                              in, out, err);
  playing.join();
  if (const char* keep = std::getenv("PLAYTHROUGH_LOG")) std::ofstream(keep) << out.str() << "\n---- err\n" << err.str();
  game::ResetGameForTests();
  std::string times;
  for (const auto& [id, t] : player.missionTimes) times += id + " at " + std::to_string(static_cast<long>(t)) + " s\n";
  ASSERT_TRUE(player.stuck.empty()) << player.stuck << "\nclaimed so far:\n" << times;
  EXPECT_EQ(code, 0);
  std::vector<std::string> expected;
  for (int id = 1001; id <= kLastMission; ++id) expected.push_back(std::to_string(id));
  EXPECT_EQ(player.claimed, expected) << times;
  EXPECT_EQ(player.mapsUnlocked, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_TRUE(player.stripHiddenAtTheEnd);
  EXPECT_GT(player.counterChecks, expected.size()) << "the counters were compared after every claim and purchase";
  EXPECT_EQ(player.errors.find("error"), std::string::npos) << player.errors;
  // The game time it took, for whoever tunes the tables.
  std::cout << "game time " << static_cast<long>(player.gameTime) << " s; claims:\n" << times;
}

}  // namespace
