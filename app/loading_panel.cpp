/*
 * Drives the start-up bar by elapsed time and keeps a marker at its filled end. LoadingPanel
 * writes the fill amount, and LoadingBar reads the fill of its own image and turns it into a
 * position.
 */
#include "app/loading_panel.h"

#include "engine/serialize.h"
#include "engine/time.h"

namespace game {

void LoadingPanel::Awake() {
  if (eng::Transform* t = transform()->Find("BG/LoadingBar/LoadingBarImage"))
    loadingBar = t->gameObject()->GetComponent<eng::Image>();
  allTime = 5.0f;
  countTime = 0.0f;
}

void LoadingPanel::Update() {
  countTime += eng::Time::deltaTime();
  // With allTime at 5 s, the bar stops moving after 4.5 s.
  const float ratio = countTime / allTime;
  // The bar never shows full: it follows time, not loading, and stops short of 0.9.
  if (ratio < 0.9f && loadingBar) loadingBar->SetFillAmount(ratio);
}

// Takes a fraction like the ratio in Update, so half is 0.5, not 50. Until 4.5 s have passed, the
// next Update overwrites it.
void LoadingPanel::SetLoadingPersent(float percentNum) {
  if (loadingBar) loadingBar->SetFillAmount(percentNum);
}

void LoadingBar::Load(const nlohmann::json& fields, eng::LoadContext& ctx) {
  if (auto it = fields.find("durabilityImage"); it != fields.end()) durabilityImage = ctx.Get<eng::Image>(*it);
  if (auto it = fields.find("myRect"); it != fields.end()) myRect = ctx.Get<eng::RectTransform>(*it);
}

void LoadingBar::Update() {
  if (!durabilityImage || !myRect) return;
  auto* rect = durabilityImage->gameObject()->GetComponent<eng::RectTransform>();
  const float width = rect ? rect->width() : 0.0f;
  eng::Vec3 p = myRect->transform()->localPosition();
  // Only x moves: a fill of 0.5 on a 400 wide image puts the marker at 200.
  myRect->transform()->SetLocalPosition({durabilityImage->fillAmount() * width, p.y, p.z});
}

}  // namespace game
