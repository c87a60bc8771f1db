#include "park/cross_bar.h"

namespace game {

void CrossBarFill::FindParts() {
  if (isInited) return;
  if (eng::Transform* bg = transform()->Find("BG")) bgImageGO = bg->gameObject();
  if (eng::Transform* top = transform()->Find("Top")) topImage = top->gameObject()->GetComponent<eng::SpriteRenderer>();
  isInited = true;
}

void CrossBarFill::SetShow() {
  FindParts();
  if (bgImageGO) bgImageGO->SetActive(true);
  if (topImage) topImage->gameObject()->SetActive(true);
}

void CrossBarFill::SetHide() {
  FindParts();
  if (bgImageGO) bgImageGO->SetActive(false);
  if (topImage) topImage->gameObject()->SetActive(false);
}

void CrossBarFill::SetPosition(float x, float y, float z) { transform()->SetPosition({x, y, z}); }

void CrossBarFill::SetProgress(float progress) {
  FindParts();
  if (topImage) topImage->SetMaterialFloat(kFill, progress);
}

float CrossBarFill::Progress() const { return topImage ? topImage->GetMaterialFloat(kFill) : 0.0f; }

bool CrossBarFill::IsShown() const {
  return (bgImageGO && bgImageGO->activeSelf()) || (topImage && topImage->gameObject()->activeSelf());
}

void CrossBar::FindParts() {
  if (isInited) return;
  if (eng::Transform* bg = transform()->Find("BG")) bgImageGO = bg->gameObject();
  if (eng::Transform* top = transform()->Find("Top")) topImage = top->gameObject()->GetComponent<eng::Image>();
  isInited = true;
}

void CrossBar::SetShow() {
  FindParts();
  if (bgImageGO) bgImageGO->SetActive(true);
  if (topImage) topImage->gameObject()->SetActive(true);
}

void CrossBar::SetHide() {
  FindParts();
  if (bgImageGO) bgImageGO->SetActive(false);
  if (topImage) topImage->gameObject()->SetActive(false);
}

void CrossBar::SetPosition(float x, float y, float z) { transform()->SetPosition({x, y, z}); }

void CrossBar::SetProgress(float progress) {
  FindParts();
  if (topImage) topImage->SetFillAmount(progress);
}

}  // namespace game
