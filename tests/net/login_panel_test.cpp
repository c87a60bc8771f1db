// The login screen's device-identifier start: the login request and the three waiting masks on
// game time, with the server's answer (the session's loginFlag) arriving at different moments;
// and its age-rating tip.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/player_prefs.h"
#include "engine/audio.h"
#include "engine/ui_events.h"
#include "ui/tips.h"
#include "net/login_panel.h"
#include "net/login_system.h"
#include "net/my_socket_base.h"
#include "net/net_system.h"
#include "park/park_scene_fixture.h"
#include "pb_cs_login.pb.h"

using game::PanelType;

namespace {

// Login requests are caught at the sender's sink and collected in logins. Tests play the server by
// setting loginFlag and then stepping frames.
class LoginPanelTest : public parktest::ParkSceneTest {
 protected:
  void SetUp() override {
    ParkSceneTest::SetUp();
    // Set before StartGame, so the game is already on the device login when it comes up.
    game::GameSetting::loginType = game::LoginType::deviceUID;
    ASSERT_TRUE(StartGame());
    auto& net = game::NetSystem::Instance();
    net.socketBase.reset();  // no server: the requests are counted here
    net.sender.sink = [this](int32_t cmd, std::span<const uint8_t> body) {
      // Other commands also pass through the sink and are dropped; only 100 is parsed as a login.
      if (cmd != 100) return;
      pb_cs_login::ReqLogin m;
      ASSERT_TRUE(m.ParseFromArray(body.data(), static_cast<int>(body.size())));
      logins.push_back(m);
    };
  }
  // The cast result is dereferenced at once, so call this only while the login panel exists.
  static game::LoginPanel& Login() {
    return *dynamic_cast<game::LoginPanel*>(game::UISystem::Instance().GetDicPanel(PanelType::LoginPanel));
  }
  static bool Shown(PanelType t) { return game::UISystem::Instance().CachedShown(t) != nullptr; }
  // The masks shown now, as "L", "T" and "E".
  static std::string Masks() {
    std::string s;
    if (Shown(PanelType::LoginMaskPopup)) s += "L";
    if (Shown(PanelType::TipMaskPopup)) s += "T";
    if (Shown(PanelType::ExitMaskPopup)) s += "E";
    return s;
  }
  // The texts of the tips under the tip layer.
  static std::vector<std::string> TipTexts() {
    std::vector<game::TipText*> all;
    if (auto* layer = game::UISystem::Instance().CachedShown(PanelType::TipsPanel))
      layer->gameObject()->GetComponentsInChildren(all);
    std::vector<std::string> out;
    for (auto* t : all)
      if (t->gameObject()->activeSelf()) out.push_back(t->Lookup<eng::Text>("Text")->text);
    return out;
  }
  // One entry for each login request sent, in order; a resend adds another.
  std::vector<pb_cs_login::ReqLogin> logins;
};

// Times in seconds become frame numbers through this: 0.5 s is frame 32, 3 s is frame 192 and 6 s
// is frame 384.
constexpr int kPerSecond = 64;  // frames of kStep

TEST_F(LoginPanelTest, TheMasksFollowEachOtherUntilTheServerAnswers) {
  struct Case {
    const char* name;
    double answerAt;  // seconds after the press; < 0: never
    size_t logins;
    // The masks shown at 0.5, 2.5, 3.5, 5.5, 6.5 and 12 s.
    std::vector<std::string> masks;
  };
  // An answer at 1 s comes before the second request, hence one login. From 3 s on the T mask has
  // replaced L and a second login has gone out; the E mask after 6 s sends no more. The row
  // without an answer ends with E still showing, so it has to be last: the loop expects no mask at
  // the start of a row.
  const std::vector<Case> cases = {
      {"within 3 s", 1.0, 1, {"L", "", "", "", "", ""}},
      {"between 3 and 6 s", 4.0, 2, {"L", "L", "T", "", "", ""}},
      {"after 6 s", 8.0, 2, {"L", "L", "T", "T", "E", ""}},
      {"never", -1, 2, {"L", "L", "T", "T", "E", "E"}},
  };
  const std::vector<double> samples = {0.5, 2.5, 3.5, 5.5, 6.5, 12};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Masks(), "");
    logins.clear();
    // The row before left the flag set, which would count as an answer to this press.
    game::NetSystem::Instance().loginFlag = false;
    Login().startGameButton->Press();
    // The request goes out within Press itself, before any frame runs.
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].user(), game::PlayerPrefs::Instance().DeviceIdentifier());
    EXPECT_EQ(logins[0].isreconnect(), 0u);
    EXPECT_EQ(logins[0].sdkid(), pb_cs_login::Test);
    std::vector<std::string> seen;
    size_t next = 0;
    int hiddenAfter = -1;  // frames from the answer until no mask showed
    const int answerFrame = c.answerAt < 0 ? -1 : static_cast<int>(c.answerAt * kPerSecond);
    for (int f = 1; f <= 12 * kPerSecond; ++f) {
      // Set before the step, so the frame numbered f already sees the answer and a mask hidden in
      // it gives hiddenAfter 0.
      if (f == answerFrame) game::NetSystem::Instance().loginFlag = true;
      Steps(1);
      if (answerFrame > 0 && f >= answerFrame && hiddenAfter < 0 && Masks().empty()) hiddenAfter = f - answerFrame;
      if (next < samples.size() && f == static_cast<int>(samples[next] * kPerSecond)) {
        seen.push_back(Masks());
        ++next;
      }
    }
    EXPECT_EQ(seen, c.masks);
    EXPECT_EQ(logins.size(), c.logins);
    // The resend is an ordinary login too, not a reconnect.
    for (const auto& l : logins) EXPECT_EQ(l.isreconnect(), 0u);
    if (answerFrame > 0) {
      EXPECT_LE(hiddenAfter, 1) << "every shown mask hides within a frame of the answer";
    }
  }
}

TEST_F(LoginPanelTest, StartAgainHidesTheLastMaskAndRestartsTheTimeline) {
  Login().startGameButton->Press();
  // 7 s is past the 6 s at which the last mask appears, and both requests have been sent by then.
  Steps(7 * kPerSecond);
  ASSERT_EQ(Masks(), "E");
  ASSERT_EQ(logins.size(), 2u);
  Steps(10 * kPerSecond);
  EXPECT_EQ(Masks(), "E") << "the last mask has no timer";
  Login().startGameButton->Press();
  EXPECT_EQ(logins.size(), 3u);
  Steps(1);
  EXPECT_EQ(Masks(), "L");
  // With the single step above this is frame 193, just past the change at 3 s; the next three
  // seconds end at frame 385, just past the one at 6 s.
  Steps(3 * kPerSecond);
  EXPECT_EQ(Masks(), "T");
  EXPECT_EQ(logins.size(), 4u);
  Steps(3 * kPerSecond);
  EXPECT_EQ(Masks(), "E");
}

TEST_F(LoginPanelTest, AFailedLoginShowsItsMessageAndTheMaskKeepsItsTimeline) {
  // A provider that refuses each login with a message, which the tip must repeat word for word.
  struct Failing : game::ILoginInterface {
    game::ApiResponse Login() override { return game::ApiResponse::Failed("7", "服务器维护中"); }
  };
  struct Case {
    const char* name;
    std::function<void()> install;
    std::string tip;
  };
  // With no provider installed there is no response to quote, so a general text is expected
  // instead.
  const std::vector<Case> cases = {
      {"failure", [] { game::LoginSystem::Instance().loginSystem = std::make_unique<Failing>(); }, "服务器维护中"},
      {"no provider", [] { game::LoginSystem::Instance().loginSystem.reset(); }, "请求异常"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.install();
    Login().startGameButton->Press();
    Steps(2);
    EXPECT_EQ(Masks(), "L");
    const auto tips = TipTexts();
    EXPECT_NE(std::find(tips.begin(), tips.end(), c.tip), tips.end()) << c.tip;
    // The failure does not stop the masks: they still run on to the last one, as if the server had
    // stayed silent.
    Steps(7 * kPerSecond);
    EXPECT_EQ(Masks(), "E");
    Login().startGameButton->Press();  // hides the last mask; the timeline starts again
    Steps(1);
    game::NetSystem::Instance().loginFlag = true;
    Steps(2);
    EXPECT_EQ(Masks(), "");
    // Cleared so that the next row does not start as already answered.
    game::NetSystem::Instance().loginFlag = false;
  }
}

TEST_F(LoginPanelTest, TheAgeRatingButtonOpensItsTipAndTheTipsCloseButtonHidesItBothSilently) {
  // Counted before the first tap, so the comparison after closing covers both buttons.
  const size_t sounds = eng::AudioLog::Entries().size();
  ASSERT_TRUE(eng::EventSystem::TapPath("GameController/Canvas/LoginPanel/AgeAppropriateButton").pressed);
  ASSERT_TRUE(RunUntil([] { return Shown(PanelType::AgeAppropriateTipPopup); }));
  auto* tip = dynamic_cast<game::AgeAppropriateTipPopup*>(game::UISystem::Instance().GetDicPanel(PanelType::AgeAppropriateTipPopup));
  // Stops here if the panel is missing, as the lines below dereference it.
  ASSERT_TRUE(tip && tip->closeBtn);
  EXPECT_EQ(tip->closeBtn->gameObject()->name(), "CloseButton");
  Steps(kPerSecond);  // the pop-in
  ASSERT_TRUE(eng::EventSystem::TapPath("GameController/Canvas/AgeAppropriateTipPopup/CloseButton").pressed);
  ASSERT_TRUE(RunUntil([] { return !Shown(PanelType::AgeAppropriateTipPopup); }));
  EXPECT_TRUE(Shown(PanelType::LoginPanel));
  EXPECT_EQ(eng::AudioLog::Entries().size(), sounds) << "neither button plays a sound";
  // Opening and closing the tip must not start a login.
  EXPECT_TRUE(logins.empty());
  // Opened again, the one kept panel shows.
  ASSERT_TRUE(eng::EventSystem::TapPath("GameController/Canvas/LoginPanel/AgeAppropriateButton").pressed);
  ASSERT_TRUE(RunUntil([] { return Shown(PanelType::AgeAppropriateTipPopup); }));
  // The same pointer as before: hiding kept the panel, and opening it again did not build another.
  EXPECT_EQ(game::UISystem::Instance().GetDicPanel(PanelType::AgeAppropriateTipPopup), tip);
}

}  // namespace
