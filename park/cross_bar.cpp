/*
 * Sets how full a crossing bar is, through a material value in the scene and the image's fill
 * amount on the screen.
 */
#include "park/cross_bar.h"

namespace game {

void CrossBarFill::SetProgress(float progress) {
  FindParts();
  if (topImage) topImage->SetMaterialFloat(kFill, progress);
}

// Does not look for the parts itself, so it gives 0 until they are found.
float CrossBarFill::Progress() const { return topImage ? topImage->GetMaterialFloat(kFill) : 0.0f; }

bool CrossBarFill::IsShown() const { return eng::Shown(bgImageGO) || eng::Shown(topImage); }

void CrossBar::SetProgress(float progress) {
  FindParts();
  if (topImage) topImage->SetFillAmount(progress);
}

}  // namespace game
