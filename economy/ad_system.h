#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "app/singleton.h"
#include "engine/alive.h"

namespace game {

// Rewarded-ad placements; the values are fixed.
enum class AdType : int32_t {
  Null = 0,
  Sponsor = 1,
  Level = 2,
  DiamondGainPopup = 3,
  WelfarePopup = 4,
  SupervisionPopup = 5,
  OfflineRevenuePopup = 6,
  HospitalityExpedite = 7,
  AdvertisingContract = 8,
  UpgradeStall = 9,
  HugeDiamondsPopup = 10,
  CultivateFull = 11,
};

// A rewarded-ad provider: PlayAd ends by running exactly one of the two actions, on the main
// thread. Callers put the reward into finished.
class IAdInterface {
 public:
  virtual ~IAdInterface() = default;
  virtual void Init() = 0;
  virtual void PlayAd(AdType adType, std::function<void()> finished, std::function<void()> failed) = 0;
};

// Shows nothing and reports success inside the call, for every placement.
class LocalAdSystem : public IAdInterface {
 public:
  void Init() override {}
  void PlayAd(AdType adType, std::function<void()> finished, std::function<void()> failed) override;
};

class AdSystem : public Singleton<AdSystem> {
 public:
  // Installs the local provider.
  void InitSystem();
  // Passes the call to the provider unchanged.
  void PlayAd(AdType adType, std::function<void()> finished, std::function<void()> failed);
  // The ad of a screen: the result goes to the screen's own methods, only while it lives (a
  // screen destroyed while the ad runs gets nothing). Arguments after the methods go to both.
  template <class P, class C1, class C2, class... B>
  void PlayAdFor(AdType adType, P* screen, void (C1::*finished)(B...), void (C2::*failed)(B...), B... args) {
    if constexpr (sizeof...(B) == 0)
      PlayAd(adType, eng::WhileAlive(screen, finished), eng::WhileAlive(screen, failed));
    else
      PlayAd(adType, eng::WhileAlive(screen, finished, args...), eng::WhileAlive(screen, failed, args...));
  }
  // The ad of a data record: finished gets the record only while it lives (a record dropped while
  // the ad runs gets nothing); failed, when given, is called on a failure.
  template <class R, class F>
  void PlayAdForRecord(AdType adType, const std::shared_ptr<R>& record, F finished, std::function<void()> failed) {
    PlayAd(
        adType,
        [weak = std::weak_ptr<R>(record), finished = std::move(finished)] {
          if (std::shared_ptr<R> r = weak.lock()) finished(*r);
        },
        [failed = std::move(failed)] {
          if (failed) failed();
        });
  }

  bool initialised = false;
  std::unique_ptr<IAdInterface> _ad;
  bool adFlag = false;  // the ranking screen is open: the frame-rate watchdog pauses
};

}  // namespace game
