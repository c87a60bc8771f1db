/*
 * Hands the tutorial record to the hook set for it, or stores it in the player data when no hook
 * is set.
 */
#include "economy/guide_record_hooks.h"

#include <utility>

#include "economy/data_manager.h"

namespace game {

void GuideRecordHooks::Receive(std::shared_ptr<GuideData> data) {
  if (received) return received(std::move(data));
  if (PlayerData* pd = Player(); pd && data) pd->guideData = std::move(data);
}

void GuideRecordHooks::CreateNew() {
  if (created) return created();
  if (PlayerData* pd = Player()) pd->guideData = NewGuideData();
}

}  // namespace game
