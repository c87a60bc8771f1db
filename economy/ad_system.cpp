/*
 * Passes each ad request to the installed provider; the local one calls finished before PlayAd
 * returns.
 */
#include "economy/ad_system.h"

namespace game {

void LocalAdSystem::PlayAd(AdType /*adType*/, std::function<void()> finished, std::function<void()> /*failed*/) {
  if (finished) finished();
}

void AdSystem::InitSystem() {
  initialised = true;
  _ad = std::make_unique<LocalAdSystem>();
  _ad->Init();
}

void AdSystem::PlayAd(AdType adType, std::function<void()> finished, std::function<void()> failed) {
  // Installed on first use, so an ad may be requested before InitSystem has run.
  if (!_ad) InitSystem();
  _ad->PlayAd(adType, std::move(finished), std::move(failed));
}

}  // namespace game
