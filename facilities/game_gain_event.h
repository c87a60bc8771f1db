#pragma once
// The tourist wave's spawner: four tourists per entrance step, one step per entrance of the map,
// all sent to the first two entrances from the wave's born points at three times the normal speed.
#include <cstdint>
#include <memory>

#include "facilities/game_event_logic.h"
#include "park/touris_creater.h"

namespace game {

class GameGainTourisObjCreater final : public ATourisObjCreater {
 public:
  static constexpr float kInterval = 0.3f;
  static constexpr float kMinFps = 30;
  static constexpr int32_t kWaveSpeed = 90;
  static constexpr int32_t kWaveMass = 15;

  std::weak_ptr<GameGainEvent> gameGainEvent;
  int32_t singleBornPointCreateNum = 4;
  int32_t singleBornPointCreateNumCounter = 0;
  int32_t currentCreateIndex = 0;
  TourisObjCreaterType tourisObjCreaterType = TourisObjCreaterType::normalTouris;
  std::shared_ptr<GameGainTouristData> gainTouristData;

  void OnInit(AMapObj* map) override;
  // Counts the wave, registers its record on the map under the new wave number.
  void SetGameGainEvent(GameGainEvent& wave);
  void UpdateCreateTouris() override;
  void CreateTouris(eng::Transform* enter) override;
  eng::Vec3 GetBornPoint() override;
  void ReStart() override;

 private:
  // Numbers the tourist with the wave and keeps it in the wave's record.
  void Enlist(TourisObjBase& tourist) override;
};

}  // namespace game
