#include "tutorial/first_enter_game_guide.h"
#include "tutorial/guide_system.h"
#include "tutorial/welfare_guide.h"

namespace game {

// One line per tutorial: its class, or none while it has no chain.
std::unique_ptr<IGuide> CreateGuide(GuideType type) {
  switch (type) {
    case GuideType::FirstEnterGameGuide: return std::make_unique<FirstEnterGameGudie>();
    case GuideType::EmployeeSystemGuide: return nullptr;
    case GuideType::AdvertisingSystemGuide: return nullptr;
    case GuideType::WelfareSystemGuide: return std::make_unique<WelfareGuide>();
    case GuideType::AmbienceSystemGuide: return nullptr;
    case GuideType::QuickSpotSystemGuide: return nullptr;
    case GuideType::StallSystemGuide: return nullptr;
    case GuideType::CultivateSystemGuide: return nullptr;
    case GuideType::MapSystemGuide: return nullptr;
    case GuideType::HospitalityGuide: return nullptr;
    case GuideType::Null: break;
  }
  return nullptr;
}

}  // namespace game
