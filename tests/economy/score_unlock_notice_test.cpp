/*
 * Checks which features a score unlocks, and how queued notices scroll across the banner. The
 * unlock tests replace the loaded table with small ones, set the score and compare CheckUnlock
 * with the list of reached rows. The notice tests start the game, queue texts through AddContent
 * and step frames while reading the popup's text and position. The banner is shrunk before each
 * scrolling run so that a notice crosses in about a second of frames.
 */
#include "app/ui_system.h"
#include "economy/notice_popup.h"
#include "economy/notice_system.h"
#include "economy/score_unlock_system.h"
#include "economy_fixture.h"
#include "engine/log.h"

using econ_test::EconomyGameTest;
using econ_test::EconomyTest;
using econ_test::Res;
using game::NoticePopup;
using game::NoticeSystem;
using game::ScoreUnlockSystem;

// The two queries use the table differently. CheckUnlock(type) looks only at the first row of that
// type, while the reached list holds each row whose needScore is at most the score. With rows a
// (50) and b (5) of type 3 and a score of 10, b is reached but type 3 stays locked.
TEST_F(EconomyTest, ScoreUnlocksFollowTheFirstRowOfATypeAndTheReachedRows) {
  struct Row {
    const char* id;
    int32_t needScore, unlockType;
  };
  struct Case {
    const char* what;
    std::vector<Row> rows;
    int32_t score;
    std::vector<std::pair<int32_t, bool>> checks;  // type, unlocked
    std::vector<std::string> reached;
  };
  const std::vector<Case> cases = {
      {"two types", {{"1", 10, 1}, {"2", 30, 2}}, 20, {{1, true}, {2, false}, {4, false}}, {"1"}},
      {"a later row of a type does not decide", {{"a", 50, 3}, {"b", 5, 3}}, 10, {{3, false}}, {"b"}},
      {"the first row decides once reached", {{"a", 50, 3}, {"b", 5, 3}}, 50, {{3, true}}, {"a", "b"}},
      {"exactly the needed score", {{"1", 30, 2}}, 30, {{2, true}}, {"1"}},
      {"an empty table", {}, 1000, {{1, false}, {11, false}}, {}},
  };
  auto& sys = ScoreUnlockSystem::Instance();
  sys.InitSystem();
  // The address is kept to show that later calls return the same list. A caller holding the
  // reference will see its contents change with the next call.
  const auto* list = &sys.GetScoreUnlockConfigDataList();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // InitSystem has filled the table with the shipped rows, so it is emptied before each case
    // gets its own.
    sys.scoreUnlockConfigDataList.clear();
    for (const auto& r : c.rows) {
      game::config::ScoreUnlockConfigData row;
      row.id = r.id;
      row.needScore = r.needScore;
      row.unlockType = r.unlockType;
      sys.scoreUnlockConfigDataList.push_back(row);
    }
    // The score is set after InitSystem and read at each query, so no refresh call is needed
    // between changing it and asking.
    Res().scoreNum = c.score;
    for (auto [type, unlocked] : c.checks) EXPECT_EQ(sys.CheckUnlock(type), unlocked) << "type " << type;
    const auto& reached = sys.GetScoreUnlockConfigDataList();
    EXPECT_EQ(&reached, list) << "one list, rebuilt in place";
    std::vector<std::string> ids;
    // The list holds pointers to rows, so the ids are copied out for the comparison.
    for (const auto* r : reached) ids.push_back(r->id);
    EXPECT_EQ(ids, c.reached);
  }
}

// Type 11 is open without the test setting a score. Type 5 is locked at that same starting score
// and open at 80.
TEST_F(EconomyTest, TheShippedScoreUnlocksOpenTheMissionStripAtOnce) {
  auto& sys = ScoreUnlockSystem::Instance();
  sys.InitSystem();
  EXPECT_TRUE(sys.CheckUnlock(11));
  EXPECT_FALSE(sys.CheckUnlock(5));
  Res().scoreNum = 80;
  EXPECT_TRUE(sys.CheckUnlock(5));
}

// ------------------------------------------------------------------ the notice banner

namespace {
class NoticeTest : public EconomyGameTest {
 protected:
  void SetUp() override {
    EconomyGameTest::SetUp();
    StartScene();
    ASSERT_TRUE(StartUp()) << game::StartupError();
  }
  // Returns null until the panel has been created, which is why the waits test the pointer before
  // isShow.
  static NoticePopup* Popup() {
    return game::UISystem::Panel<NoticePopup>(game::PanelType::NoticePopup);
  }
  // A banner 2 units wide and a text 1 unit wide, the text just right of the banner: one notice
  // crosses in about 60 frames.
  static void ShrinkBanner(NoticePopup* p) {
    // The text has to travel the banner's width plus its own, 2 + 1 = 3 units, before it has left.
    // At about 60 frames that is roughly 0.05 units a frame.
    p->background->rectTransform()->SetSizeDelta({2, 64});
    p->text->rectTransform()->SetSizeDelta({1, 50});
    const eng::Rect b = NoticePopup::GetBounds(p->background->rectTransform());
    const eng::Vec3 at = p->text->transform()->position();
    // 0.5 is half the text's width, so its left edge starts on the banner's right edge. y and z
    // are kept.
    p->text->transform()->SetPosition({b.xMax() + 0.5f, at.y, at.z});
  }
};
}  // namespace

TEST_F(NoticeTest, QueuedNoticesCrossTheBannerOnceEachInOrderThenTheBannerHides) {
  auto& notices = NoticeSystem::Instance();
  notices.AddContent("A");
  notices.AddContent("B");
  notices.AddContent("C");
  // The first notice has to wait for the popup to be opened. By the time isShow is true, its text
  // is already set.
  ASSERT_TRUE(RunUntil([] { return Popup() && Popup()->isShow; }));
  NoticePopup* p = Popup();
  EXPECT_EQ(p->text->text, "A");
  ShrinkBanner(p);

  std::vector<std::pair<std::string, int>> turns;  // text, frames on show
  // Both stay -1 if the event never comes. The final comparison then fails, because -1 is not -1 +
  // 1.
  int hideFrame = -1, emptyFrame = -1;
  for (int frame = 0; frame < 1000; ++frame) {
    if (!p->isShow) {
      hideFrame = frame;
      break;
    }
    // A notice stays in contentList while it crosses, so the list becomes empty only when the last
    // one has left. Frames after that are not counted as part of C's turn.
    if (emptyFrame < 0 && notices.contentList.empty()) emptyFrame = frame;
    if (emptyFrame < 0) {
      // A new turn begins when the text changes. Two equal notices in a row would be merged into
      // one turn, so the test uses three different texts.
      if (turns.empty() || turns.back().first != p->text->text) turns.emplace_back(p->text->text, 0);
      ++turns.back().second;
    }
    Frames(1);
  }
  ASSERT_EQ(turns.size(), 3u);
  EXPECT_EQ(turns[0].first, "A");
  EXPECT_EQ(turns[1].first, "B");
  EXPECT_EQ(turns[2].first, "C");
  for (auto& [text, frames] : turns) {
    // The range allows for a frame or so of difference at the start and end of a turn.
    EXPECT_GE(frames, 59) << text;
    EXPECT_LE(frames, 62) << text;
  }
  EXPECT_EQ(hideFrame, emptyFrame + 1) << "the banner hides on the frame after the last notice left";
  // The text waits at the banner's right edge for the next notice.
  const eng::Rect b = NoticePopup::GetBounds(p->background->rectTransform());
  EXPECT_NEAR(NoticePopup::GetBounds(p->text->rectTransform()).xMin(), b.xMax(), 1e-3);
}

TEST_F(NoticeTest, AnEmptyNoticeKeepsTheTextAndAHiddenBannerShowsAgain) {
  auto& notices = NoticeSystem::Instance();
  notices.AddContent("A");
  ASSERT_TRUE(RunUntil([] { return Popup() && Popup()->isShow; }));
  NoticePopup* p = Popup();
  ShrinkBanner(p);
  eng::Log::StartCapture();
  notices.AddContent("");
  notices.AddContent("B");
  std::vector<std::string> shown;
  ASSERT_TRUE(RunUntil(
      [&] {
        // The predicate also records the text whenever it changes. The empty notice leaves "A" in
        // place, so it adds no entry of its own, and only the log shows that it was handled.
        if (shown.empty() || shown.back() != p->text->text) shown.push_back(p->text->text);
        return !p->isShow;
      },
      1000));
  eng::Log::StopCapture();
  EXPECT_EQ(shown, (std::vector<std::string>{"A", "B"})) << "the empty notice took its turn under the old text";
  EXPECT_TRUE(eng::Log::Contains("公告内容为空"));

  // This is where B left the text, and it is read before D is queued. The popup already exists
  // now, so AddContent shows it within the call, with no wait as for A.
  const float startX = p->text->transform()->position().x;
  notices.AddContent("D");
  EXPECT_TRUE(p->isShow) << "a cached banner shows again at once";
  EXPECT_EQ(p->text->text, "D");
  Frames(1);
  // One frame moves the text left by one step from startX, so showing the banner again does not
  // reset the position.
  EXPECT_NEAR(p->text->transform()->position().x, startX - NoticePopup::kStepPerFrame, 1e-4)
      << "it scrolls on from where the last notice left it";
}
