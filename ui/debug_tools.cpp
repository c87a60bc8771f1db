/*
 * Builds a frame-rate label and rewrites it every frame from MainManager::fps, and turns key
 * presses into actions on the game's managers. The label is created only in Start, so Update has
 * nothing to draw if the debug switch was off then, while the keys read the switch each frame. The
 * purchase key walks a counter of its own over gates and devices.
 */
#include "ui/debug_tools.h"

#include <cstdio>

#include "app/game_setting.h"
#include "economy/data_manager.h"
#include "economy/main_manager.h"
#include "economy/notice_system.h"
#include "engine/input.h"
#include "engine/log.h"
#include "net/ranking_system.h"
#include "park/gate_system.h"

namespace game {

void FPSDisplay::Start() {
  if (!GameSetting::debugTools || fpsText) return;
  // The overlay canvas covers the screen; without anchors the text is placed from its top left
  // corner by hand: pivot (0, 1), 10 right and 10 down.
  eng::GameObject* go = eng::GameObject::Create("FPSText", transform());
  go->AddComponent<eng::Canvas>();
  eng::GameObject* label = eng::GameObject::Create("Text", go->transform());
  auto* rect = label->GetComponent<eng::RectTransform>();
  if (!rect) rect = label->AddComponent<eng::RectTransform>();
  rect->SetPivot({0, 1});
  rect->SetSizeDelta({400, 40});
  const auto* canvasRect = go->GetComponent<eng::RectTransform>();
  // Positions count from the middle of the canvas, so a canvas of 1920 by 1080 gives half (960,
  // 540) and puts the text's top left corner at (-950, 530).
  const eng::Vec2 half = canvasRect ? canvasRect->sizeDelta() * 0.5f : eng::Vec2{0, 0};
  rect->SetAnchoredPosition({-half.x + 10, half.y - 10});
  fpsText = label->AddComponent<eng::Text>();
  fpsText->fontSize = 24;
  fpsText->alignment = "UpperLeft";
  fpsText->color = eng::Color::White();
}

void FPSDisplay::Update() {
  if (!GameSetting::debugTools || !fpsText) return;
  char buf[48];
  std::snprintf(buf, sizeof buf, "FPS: %.2f", static_cast<double>(MainManager::Instance().fps));
  fpsText->text = buf;
}

void GateTest::Update() {
  if (!GameSetting::debugTools) return;
  if (eng::Input::GetKeyDown(eng::Key::Q)) BuyNextDevice();
  if (eng::Input::GetKeyDown(eng::Key::W)) {
    RankingSystem::Instance().likedSidList.clear();
    eng::Log::Info("已清空当天已点赞列表数据");
  }
  if (eng::Input::GetKeyDown(eng::Key::A)) NoticeSystem::Instance().AddContent(kNotice);
}

void GateTest::BuyNextDevice() {
  // Both counters start at 1 and move before use: the first press names device 2 of gate 1, the
  // seventh device 8, and the eighth wraps to device 1 of gate 2.
  if (++gateLv > kLevelsPerGate) {
    gateLv = 1;
    ++gatePosition;
  }
  auto& pd = DataManager::Instance().playerData;
  const int32_t map = GameSetting::mapIndex;
  if (!pd || map < 0 || map >= static_cast<int32_t>(pd->mapDatas.size()) || !pd->mapDatas[static_cast<size_t>(map)]) return;
  auto& gates = pd->mapDatas[static_cast<size_t>(map)]->gateDatas;
  // gatePosition counts from 1 and the vector from 0, so this index is the gate after the current
  // one: gates[1] at gate 1. At the last gate the size check skips it.
  if (gateLv == kLevelsPerGate && gatePosition < static_cast<int32_t>(gates.size()))
    if (auto next = gates[static_cast<size_t>(gatePosition)]) GateSystem::SetGateToLv(*next, 0);
  // The device the advanced counter names; the stored records are never rewritten to name another.
  auto device = GateSystem::Instance().GetDeviceItemData(map, gatePosition, gateLv);
  if (!device) {
    eng::Log::Warning("GateTest: no device " + std::to_string(gateLv) + " at gate " + std::to_string(gatePosition));
    return;
  }
  MainManager::Instance().UpgradeGateDevice(*device);
}

void RegisterDebugComponents() {
  eng::ComponentRegistry::Register<FPSDisplay>("FPSDisplay");
  eng::ComponentRegistry::Register<GateTest>("GateTest");
  eng::ComponentRegistry::Register<GameEventButton>("GameEventButton");
}

}  // namespace game
