#pragma once
// The start-up loading screen and the marker that rides along its bar.
#include "engine/registry.h"
#include "engine/ui.h"

namespace game {

class LoadingPanel : public eng::Component {
 public:
  ENG_COMPONENT(LoadingPanel)
  void Awake() override;
  void Update() override;
  void SetLoadingPersent(float percentNum);

  eng::Image* loadingBar = nullptr;
  float allTime = 5.0f;
  float countTime = 0.0f;
};

class LoadingBar : public eng::Component {
 public:
  ENG_COMPONENT(LoadingBar)
  void Load(const nlohmann::json& fields, eng::LoadContext& ctx) override;
  void Update() override;

  eng::Image* durabilityImage = nullptr;
  eng::RectTransform* myRect = nullptr;
};

}  // namespace game
