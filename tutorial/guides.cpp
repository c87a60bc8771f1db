/*
 * Turns a tutorial type into a new object of its class, owned by the caller. GuideSystem uses this
 * function as its default factory when a tutorial starts, so each start gets a fresh object with
 * no state from an earlier run.
 */
#include "tutorial/advertising_guide.h"
#include "tutorial/ambience_guide.h"
#include "tutorial/feature_guides.h"
#include "tutorial/first_enter_game_guide.h"
#include "tutorial/guide_system.h"
#include "tutorial/staff_guides.h"
#include "tutorial/welfare_guide.h"

namespace game {

// One line per tutorial: its class.
std::unique_ptr<IGuide> CreateGuide(GuideType type) {
  switch (type) {
    case GuideType::FirstEnterGameGuide: return std::make_unique<FirstEnterGameGudie>();
    case GuideType::EmployeeSystemGuide: return std::make_unique<EmployeeGuide>();
    case GuideType::AdvertisingSystemGuide: return std::make_unique<AdvertisingGuide>();
    case GuideType::WelfareSystemGuide: return std::make_unique<WelfareGuide>();
    case GuideType::AmbienceSystemGuide: return std::make_unique<AmbienceGuide>();
    case GuideType::QuickSpotSystemGuide: return std::make_unique<QuickSpotGuide>();
    case GuideType::StallSystemGuide: return std::make_unique<StallGuide>();
    case GuideType::CultivateSystemGuide: return std::make_unique<CultivateGuide>();
    case GuideType::MapSystemGuide: return std::make_unique<MapGuide>();
    case GuideType::HospitalityGuide: return std::make_unique<HospitalityGuide>();
    case GuideType::Null: break;
  }
  // Reached for Null and for numbers outside the enum. CheckCanStartGuide takes the null as
  // nothing to start and goes on to the next type.
  return nullptr;
}

}  // namespace game
