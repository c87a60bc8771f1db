#include "tutorial/guide_system.h"

namespace game {

// One line per tutorial: its class, or none while it has no chain.
std::unique_ptr<IGuide> CreateGuide(GuideType type) {
  switch (type) {
    case GuideType::FirstEnterGameGuide: return nullptr;
    case GuideType::EmployeeSystemGuide: return nullptr;
    case GuideType::AdvertisingSystemGuide: return nullptr;
    case GuideType::WelfareSystemGuide: return nullptr;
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
