// The device screen, its rows, cards, scrolling and map tabs, and the device confirm popup.
#include <gtest/gtest.h>

#include "app/event_service.h"
#include "app/pool_service.h"
#include "economy/main_manager.h"
#include "park/device_popup.h"
#include "park/device_unlock_popup.h"
#include "park/popup_fixture.h"
#include "tutorial/guide_system.h"
#include "park/scene_tab.h"

using game::DeviceChannel;
using game::DeviceItem;
using game::DevicePopup;
using game::DeviceUnlockPopup;
using game::PanelType;
using game::SceneTab;

namespace {

// Opens the device screen on a chosen map and reads its rows, cards and tabs back from the live
// object tree, so the checks see what a rebuild really left behind.
class DeviceScreenTest : public popup_test::PopupTest {
 protected:
  static DevicePopup* OpenOn(int32_t map) {
    return OpenOnMap<DevicePopup>(PanelType::DevicePopup, map);
  }
  // Keeps the order of the children, so index 0 is the gate's first device. A null row or one
  // without content gives an empty list, and children that are not cards are skipped.
  static std::vector<DeviceItem*> Cards(DeviceChannel* row) {
    std::vector<DeviceItem*> out;
    for (int i = 0; row && row->dataContent && i < row->dataContent->childCount(); ++i)
      if (auto* c = row->dataContent->GetChild(i)->gameObject()->GetComponent<DeviceItem>()) out.push_back(c);
    return out;
  }
  static std::vector<SceneTab*> Tabs(DevicePopup* p) {
    std::vector<SceneTab*> out;
    for (int i = 0; i < p->sceneTabContent->childCount(); ++i)
      if (auto* t = p->sceneTabContent->GetChild(i)->gameObject()->GetComponent<SceneTab>()) out.push_back(t);
    return out;
  }
  // The card that carries the purchase button, or null.
  static DeviceItem* NextCard(DeviceChannel* row) {
    for (DeviceItem* c : Cards(row))
      if (Active(c->upgradeButton)) return c;
    return nullptr;
  }
  // Empties the balance and then adds n, going through the manager instead of writing the field,
  // so that the screen is told about the change.
  static void SetBanknotes(int32_t n) {
    auto& mm = game::MainManager::Instance();
    mm.ReduceBankNoteNum(Res().bankNoteNum);
    mm.AddBankNoteNum(n);
  }
};

}  // namespace

TEST_F(DeviceScreenTest, PricesAreWhiteWhenTheBanknotesCoverThemAndEveryChangeRecoloursEveryCard) {
  Start();
  game::GateSystem::SetGateToLv(*Gate(1, 2), 3);
  DevicePopup* popup = OpenOn(1);
  auto rows = popup->Channels();
  ASSERT_EQ(rows.size(), 2u);
  DeviceItem* next = NextCard(rows[0]);
  ASSERT_NE(next, nullptr);
  // Read once and kept through the loop, as is the card itself. That works because a change of
  // banknotes recolours the cards in place and does not rebuild them.
  const int32_t price = next->_itemData->upgradePrice;
  ASSERT_EQ(next->_itemData->gateLv, 2);

  struct Case {
    int32_t banknotes;
    const char* colour;
    PanelType opens;
  };
  // The limit is inclusive: with exactly the price the text is white and the confirm popup opens,
  // while one note less turns it red and leads to the sponsor popup.
  const Case cases[] = {{price, "#ffffff", PanelType::DeviceUnlockPopup},
                        {price - 1, "#b80909", PanelType::SponsorPopup},
                        {price + 1000, "#ffffff", PanelType::DeviceUnlockPopup}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.banknotes);
    SetBanknotes(c.banknotes);
    EXPECT_EQ(next->upgradePriceText->text,
              "<color=" + std::string(c.colour) + ">" + std::to_string(price) + "</color>");
    // Every price of every row follows the change at once.
    for (DeviceChannel* row : rows)
      for (DeviceItem* card : Cards(row))
        EXPECT_EQ(card->upgradePriceText->text,
                  DeviceItem::PriceText(card->_itemData->upgradePrice, c.banknotes >= card->_itemData->upgradePrice));
    ASSERT_TRUE(next->upgradeButton->Press());
    ASSERT_TRUE(RunUntil([&] { return Shown(c.opens); }));
    // The other popup must stay away, so a press cannot open both.
    EXPECT_FALSE(Shown(c.opens == PanelType::SponsorPopup ? PanelType::DeviceUnlockPopup : PanelType::SponsorPopup));
    // Closed before the next case, or its Shown() check would be met by this case's panel.
    game::UISystem::Instance().ClosePanel(c.opens);
    Seconds(0.5f);
  }
}

TEST_F(DeviceScreenTest, ARowsStripRestsAtTheTablePositionOfItsGatesLevel) {
  Start();
  struct Case {
    int32_t level;
    float position;
  };
  // The position moves right as the level rises, is at the end for 6 and 7, and returns to 0 at
  // level 8, when no device is left to buy.
  const Case cases[] = {{0, 0}, {1, 0}, {2, 0.3f}, {3, 0.5f}, {4, 0.7f}, {5, 0.9f}, {6, 1}, {7, 1}, {8, 0}};
  DevicePopup* popup = OpenOn(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    auto gate = Gate(1, 2);
    // Clears the bought marks of the case before, so each level is built up from an unbought gate.
    for (auto& d : gate->deviceItemDatas) d->status = 0;
    game::GateSystem::SetGateToLv(*gate, c.level);
    // SetData finishes over several frames; the second that follows leaves time for loading and
    // for the strip to come to rest.
    eng::FireAndForget(popup->SetData(1), "test rebuild");
    Seconds(1);
    auto rows = popup->Channels();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_NEAR(rows[1]->navigation->scrollRect->horizontalNormalizedPosition(), c.position, 1e-3);
    auto cards = Cards(rows[1]);
    ASSERT_EQ(cards.size(), 8u);
    for (DeviceItem* card : cards) {
      const int32_t n = card->_itemData->gateLv;
      // At level 2, devices 1 and 2 show as unlocked, device 3 has the button, and 3 to 8 are
      // masked. At level 8 no card matches, so the button is nowhere.
      EXPECT_EQ(Active(card->upgradeButton), n == c.level + 1) << "device " << n;
      EXPECT_EQ(Active(card->unlockedButton), n <= c.level) << "device " << n;
      EXPECT_EQ(Active(card->itemMask), n > c.level) << "device " << n;
    }
    // The row list always comes to rest at its bottom end.
    EXPECT_NEAR(popup->navigation->scrollRect->verticalNormalizedPosition(), 0, 1e-3);
  }
}

TEST_F(DeviceScreenTest, OnlyOpenedGatesGetRowsAndTheFirstDeviceOfTheFirstMapIsAlwaysBought) {
  Start();
  // Takes the mark away from a device that counts as bought, to see that building the screen puts
  // it back.
  Gate(1, 1)->deviceItemDatas[0]->status = 0;
  // Gate 3 is opened while gate 2 stays closed, so the rows must skip a gate and not just stop at
  // the first closed one.
  game::GateSystem::SetGateToLv(*Gate(1, 3), 0);
  DevicePopup* popup = OpenOn(1);
  auto rows = popup->Channels();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]->channelName->text, Gate(1, 1)->name);
  EXPECT_EQ(rows[1]->channelName->text, Gate(1, 3)->name);
  EXPECT_EQ(Gate(1, 1)->deviceItemDatas[0]->status, 1) << "the record is marked bought";
  DeviceItem* first = Cards(rows[0])[0];
  EXPECT_TRUE(Active(first->unlockedButton));
  EXPECT_FALSE(Active(first->upgradeButton));
  EXPECT_FALSE(first->unlockedButton->IsInteractable());
  // Gate 3 just opened: its first device is the one to buy.
  EXPECT_EQ(NextCard(rows[1]), Cards(rows[1])[0]);
  EXPECT_EQ(first->itemName->text, Gate(1, 1)->deviceItemDatas[0]->itemName);
  EXPECT_EQ(first->itemImage->spritePath(), Gate(1, 1)->deviceItemDatas[0]->itemImage);
  // Counts from 0, whereas SetData and the data's own mapIndex count from 1.
  EXPECT_EQ(popup->mapIndex, 0) << "after a build: the shown map's place in the list";
}

TEST_F(DeviceScreenTest, ARebuildWhileAnEarlierOneIsLoadingShowsOnlyTheLatestMap) {
  Start();
  Map(2)->isUnlock = true;
  game::GateSystem::SetGateToLv(*Gate(2, 1), 2);
  game::GateSystem::SetGateToLv(*Gate(2, 2), 0);
  // Gives map 1 three open gates against two on map 2, so rows left over from the wrong map would
  // show in the count as well as in their data.
  game::GateSystem::SetGateToLv(*Gate(1, 2), 0);
  game::GateSystem::SetGateToLv(*Gate(1, 3), 0);
  DevicePopup* popup = OpenOn(1);
  // Three quick switches: 1 -> 2 -> 1 -> 2, each before the previous one has loaded anything.
  eng::FireAndForget(popup->SetData(1), "test");
  // Lets the first rebuild begin; the next two calls then come in the same frame, before either
  // can finish.
  Frames(1);
  eng::FireAndForget(popup->SetData(1), "test");
  eng::FireAndForget(popup->SetData(2), "test");
  Seconds(1.5f);
  auto rows = popup->Channels();
  ASSERT_EQ(rows.size(), 2u);
  for (DeviceChannel* row : rows) {
    EXPECT_EQ(row->gateData->mapIndex, 2);
    ASSERT_EQ(Cards(row).size(), 8u);
    for (DeviceItem* card : Cards(row)) EXPECT_EQ(card->_itemData->mapIndex, 2);
  }
  // Four tabs and not a multiple of four: a rebuild that was overtaken must not add its own set.
  EXPECT_EQ(Tabs(popup).size(), 4u);
}

TEST_F(DeviceScreenTest, TabsShowTheirMapsStateSwitchTheScreenAndIgnoreLockedMaps) {
  Start();
  Map(2)->isUnlock = true;
  game::GateSystem::SetGateToLv(*Gate(2, 1), 0);
  DevicePopup* popup = OpenOn(1);
  auto tabs = Tabs(popup);
  ASSERT_EQ(tabs.size(), 4u);
  // Map 1 is shown, map 2 is open but not shown, and maps 3 and 4 are locked.
  const char* arts[] = {SceneTab::kSelectedArt, SceneTab::kUnselectedArt, SceneTab::kUnavailableArt,
                        SceneTab::kUnavailableArt};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(tabs[i]->buttonImage->spritePath(), arts[i]) << "tab " << i + 1;
    EXPECT_EQ(tabs[i]->name->text, Map(i + 1)->name);
  }

  // A locked map's tab: no sound, no rebuild.
  Seconds(2);
  MarkSounds();
  // Press() succeeds although the map is locked: the button stays pressable, and the refusal
  // happens in what the press does.
  ASSERT_TRUE(tabs[2]->button->Press());
  Seconds(1);
  EXPECT_TRUE(Sounds().empty());
  EXPECT_EQ(popup->Channels()[0]->gateData->mapIndex, 1);

  ASSERT_TRUE(tabs[1]->button->Press());
  Seconds(1);
  EXPECT_EQ(Sounds(), std::vector<std::string>{"UIButtonClick"});
  ASSERT_EQ(popup->Channels().size(), 1u);
  EXPECT_EQ(popup->Channels()[0]->gateData->mapIndex, 2);
  // Fetched again because switching maps rebuilds the screen, and the old pointers may no longer
  // be valid.
  tabs = Tabs(popup);
  EXPECT_EQ(tabs[0]->buttonImage->spritePath(), SceneTab::kUnselectedArt);
  EXPECT_EQ(tabs[1]->buttonImage->spritePath(), SceneTab::kSelectedArt);
}

TEST_F(DeviceScreenTest, ADevicesTabShowsItsDotWhileAnOpenedGateHasAnAffordableDevice) {
  Start();
  DevicePopup* popup = OpenOn(1);
  SceneTab* tab = Tabs(popup)[0];
  // Gate 1 stands at level 1, so index 1 is the device on sale, and its price alone decides the
  // dot here.
  const int32_t price = Gate(1, 1)->deviceItemDatas[1]->upgradePrice;
  struct Case {
    int32_t banknotes;
    bool dot;
  };
  // The dot goes on, off and on again, so a dot that only ever appears or only ever disappears
  // would fail.
  for (const Case c : {Case{price, true}, Case{price - 1, false}, Case{price + 5, true}}) {
    SCOPED_TRACE(c.banknotes);
    SetBanknotes(c.banknotes);  // raises CallCommonMapRedDotUpdate
    // No frame runs in between: the dot has to follow within the call that changed the balance.
    EXPECT_EQ(Active(tab->redDot), c.dot);
  }
  // A locked map never shows one, whatever its gates hold.
  game::GateSystem::SetGateToLv(*Gate(3, 1), 0);
  // A device of map 3 is on sale and easily paid for, so only the lock can keep the dot away. The
  // rule and the tab itself are both asked.
  SetBanknotes(1000000);
  EXPECT_FALSE(SceneTab::DeviceRedDot(*Map(3), Map(3)->isUnlock));
  EXPECT_FALSE(Active(Tabs(popup)[2]->redDot));
}

TEST_F(DeviceScreenTest, ATabAppliesItsOwnFeaturesRuleToItsMapAlone) {
  Start();
  DevicePopup* popup = OpenOn(1);
  SceneTab* tab = Tabs(popup)[0];
  SetBanknotes(0);  // no device dot can interfere
  auto post = std::make_shared<game::HospitalityData>();
  post->id = "1001";
  post->status = 3;  // hours run out: the dot shows whatever the score
  // The map shares this record with the test, so the later change of post->status reaches the tab
  // without another assignment.
  Map(1)->hospitalityDatas = {post};
  Map(1)->ambienceDatas.clear();
  struct Case {
    game::SceneTabType type;
    bool dot;
  };
  // One post that calls for a dot is present throughout, so a type that looked at another
  // feature's data would light up by mistake.
  for (const Case c : {Case{game::SceneTabType::Hospitality, true}, Case{game::SceneTabType::Ambience, false},
                       Case{game::SceneTabType::Cultivate, false}, Case{game::SceneTabType::Null, false},
                       Case{game::SceneTabType::Device, false}}) {
    SCOPED_TRACE(static_cast<int>(c.type));
    // The same tab is given a new type each time, so a dot left on by the Hospitality case has to
    // be switched off again.
    tab->SetData(c.type, Map(1), 1);
    Seconds(0.2f);
    EXPECT_EQ(Active(tab->redDot), c.dot);
  }
  post->status = 4;  // completed posts never show one
  tab->SetData(game::SceneTabType::Hospitality, Map(1), 1);
  Seconds(0.2f);
  EXPECT_FALSE(Active(tab->redDot));
}

TEST_F(DeviceScreenTest, TheEndOfARowsScrollHandsTheFirstSetFlagToItsTutorialStep) {
  // The step templates are written into a copy of the assets, which leaves the originals
  // untouched.
  std::string root = CopyAssets();
  for (int step : {4, 8, 11}) WriteTemplate(root, StepPath(step), "Step" + std::to_string(step));
  Start(root);
  // The tutorial steps in only at this value here; the confirm popup's test below shows that 3
  // spawns nothing.
  Player().guideData->firstEnterGameGuide = 2;
  auto& guide = game::GuideSystem::Instance();
  // Both flags are set on purpose: step 8 comes before 11, so it is taken and 11 waits for a later
  // scroll.
  guide.firstGuide8Flag = guide.firstGuide11Flag = true;
  guide.guideMaskFlag = true;
  eng::GameObject* handedOff = eng::GameObject::Create("Step7");
  // Plays the step now on display. Handing over has to remove it, as the two last checks confirm.
  guide.currentGuideObj = handedOff;
  OpenOn(1);
  Seconds(1);
  EXPECT_FALSE(guide.firstGuide8Flag);
  EXPECT_TRUE(guide.firstGuide11Flag) << "only the first flag set is taken";
  EXPECT_FALSE(guide.guideMaskFlag);
  eng::GameObject* canvas = eng::GameObject::Find("Canvas");
  ASSERT_NE(canvas, nullptr);
  EXPECT_NE(canvas->transform()->Find("Step8"), nullptr);
  EXPECT_EQ(canvas->transform()->Find("Step11"), nullptr);
  EXPECT_FALSE(guide.currentGuideObj);
  EXPECT_EQ(eng::GameObject::FindAny("Step7"), nullptr);
}

// ------------------------------------------------------------------ the confirm popup

namespace {
class DeviceConfirmTest : public DeviceScreenTest {
 protected:
  // Opens the confirm popup straight from a device record, without a press on a card, so a test
  // can choose a device whether or not the screen offers it.
  static DeviceUnlockPopup* Confirm(std::shared_ptr<game::DeviceItemData> d) {
    auto p = std::make_shared<game::DeviceUnlockPopupParameter>();
    p->itemData = std::move(d);
    return Open<DeviceUnlockPopup>(PanelType::DeviceUnlockPopup, p, 0.5f);
  }
};
}  // namespace

TEST_F(DeviceConfirmTest, TheEighthDeviceOfAGateOpensTheNextBuysClosesBothScreensAndTellsTheScore) {
  Start();
  auto gate2 = Gate(1, 2);
  // With seven bought, the eighth is next and completes the gate, which is the purchase that opens
  // gate 3.
  game::GateSystem::SetGateToLv(*gate2, 7);
  auto device8 = gate2->deviceItemDatas[7];
  // The 10 extra notes make the deduction visible: exactly 10 must be left afterwards.
  SetBanknotes(device8->upgradePrice + 10);
  const int32_t score = Res().scoreNum;
  OpenOn(1);
  DeviceUnlockPopup* popup = Confirm(device8);
  EXPECT_EQ(popup->score->text, "评分+5");
  EXPECT_EQ(popup->balance->text, std::to_string(device8->upgradePrice));
  EXPECT_EQ(popup->itemName->text, device8->itemName);
  EXPECT_EQ(popup->itemImage->spritePath(), device8->itemImage);

  Seconds(2);
  MarkSounds();
  // Removes an earlier tip, so the text checked below can only come from this purchase.
  ClearTip();
  ASSERT_TRUE(popup->unlockButton->Press());
  Seconds(0.5f);
  auto gate3 = Gate(1, 3);
  EXPECT_EQ(gate3->status, 1);
  // Opened but empty: status 1 with level 0 means that none of its devices has been bought.
  EXPECT_EQ(gate3->level, 0);
  EXPECT_EQ(gate2->level, 8);
  EXPECT_EQ(device8->status, 1);
  EXPECT_EQ(Res().bankNoteNum, 10);
  EXPECT_EQ(Res().scoreNum, score + 5);
  EXPECT_FALSE(Shown(PanelType::DeviceUnlockPopup));
  EXPECT_FALSE(Shown(PanelType::DevicePopup));
  EXPECT_EQ(LastTip(), "评分 +5");
  // The order counts: the click sounds first, then the unlock.
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"UIButtonClick", "UnlockSystemSound"}));
}

TEST_F(DeviceConfirmTest, ClosingBuysNothingAndLeavesTheDeviceScreenOpen) {
  Start();
  auto device = Gate(1, 1)->deviceItemDatas[1];
  const int32_t notes = Res().bankNoteNum;
  OpenOn(1);
  DeviceUnlockPopup* popup = Confirm(device);
  ASSERT_TRUE(popup->closeButton->Press());
  Seconds(0.5f);
  EXPECT_FALSE(Shown(PanelType::DeviceUnlockPopup));
  // Closing takes away the confirm popup alone, unlike a purchase, which closes the device screen
  // too.
  EXPECT_TRUE(Shown(PanelType::DevicePopup));
  EXPECT_EQ(device->status, 0);
  EXPECT_EQ(Gate(1, 1)->level, 1);
  EXPECT_EQ(Res().bankNoteNum, notes);
}

TEST_F(DeviceConfirmTest, APurchaseRefusedAfterTheBanknotesFellOpensClosesAndShowsNothing) {
  Start();
  auto gate2 = Gate(1, 2);
  game::GateSystem::SetGateToLv(*gate2, 7);
  auto device8 = gate2->deviceItemDatas[7];
  SetBanknotes(device8->upgradePrice);
  OpenOn(1);
  DeviceUnlockPopup* popup = Confirm(device8);
  // One note is taken away after the popup opened, so the shortage can be noticed only when the
  // purchase itself is tried.
  SetBanknotes(device8->upgradePrice - 1);
  const int32_t score = Res().scoreNum;
  Seconds(2);
  MarkSounds();
  ClearTip();
  ASSERT_TRUE(popup->unlockButton->Press());
  Seconds(0.5f);
  // Opening the next gate belongs to a purchase that went through; done beforehand, it would leave
  // gate 3 open with nothing paid.
  EXPECT_EQ(Gate(1, 3)->status, 0) << "the next gate stays closed";
  EXPECT_EQ(gate2->level, 7);
  EXPECT_EQ(device8->status, 0);
  EXPECT_EQ(Res().bankNoteNum, device8->upgradePrice - 1);
  EXPECT_EQ(Res().scoreNum, score);
  EXPECT_TRUE(Shown(PanelType::DeviceUnlockPopup));
  EXPECT_TRUE(Shown(PanelType::DevicePopup));
  EXPECT_EQ(LastTip(), "");
  // The click still sounds because the press was accepted; the missing unlock sound is what marks
  // the refusal.
  EXPECT_EQ(Sounds(), std::vector<std::string>{"UIButtonClick"});
}

TEST_F(DeviceConfirmTest, ShowingTheConfirmHandsTheFirstSetFlagToItsTutorialStep) {
  std::string root = CopyAssets();
  for (int step : {5, 9, 12}) WriteTemplate(root, StepPath(step), "Step" + std::to_string(step));
  Start(root);
  auto& guide = game::GuideSystem::Instance();
  struct Case {
    bool f5, f9, f12;
    int guideState;
    const char* spawned;  // null: nothing
  };
  // The flags are taken in the order 5, 9, 12. The last case has a flag set but guide state 3, so
  // nothing may appear.
  const Case cases[] = {{true, true, true, 2, "Step5"},
                        {false, true, true, 2, "Step9"},
                        {false, false, true, 2, "Step12"},
                        {true, false, false, 3, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spawned ? c.spawned : "none");
    Player().guideData->firstEnterGameGuide = c.guideState;
    // Set again for each case, because showing the popup uses up one of them.
    guide.firstGuide5Flag = c.f5;
    guide.firstGuide9Flag = c.f9;
    guide.firstGuide12Flag = c.f12;
    Confirm(Gate(1, 1)->deviceItemDatas[1]);
    Seconds(0.5f);
    for (const char* step : {"Step5", "Step9", "Step12"}) {
      eng::Transform* t = eng::GameObject::Find("Canvas")->transform()->Find(step);
      const bool expected = c.spawned && std::string(c.spawned) == step;
      // An object that exists but is inactive counts as not shown, since a despawned step may
      // still be found under the canvas.
      EXPECT_EQ(t && t->gameObject()->activeSelf(), expected) << step;
      // Returned to the pool so that the step of this case is not taken for the next one's.
      if (t) game::PoolService::Instance().Despawn(t->gameObject());
    }
    // A flag is cleared only if its own step appeared. In the second case 9 goes and 12 stays; in
    // the last, flag 5 is still set.
    EXPECT_EQ(guide.firstGuide5Flag, c.f5 && (!c.spawned || std::string(c.spawned) != "Step5"));
    EXPECT_EQ(guide.firstGuide9Flag, c.f9 && (!c.spawned || std::string(c.spawned) != "Step9"));
    EXPECT_EQ(guide.firstGuide12Flag, c.f12 && (!c.spawned || std::string(c.spawned) != "Step12"));
    // The next case depends on the popup being shown afresh, so this one has to be closed first.
    game::UISystem::Instance().ClosePanel(PanelType::DeviceUnlockPopup);
    Seconds(0.2f);
  }
}
