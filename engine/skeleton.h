#pragma once
// Skeletal animation, headless: named animations with lengths, skins by name, tracks of entries
// that advance in game time and raise Start, Complete and End events. No bones, no pictures.
//
// Template fields of SkeletonAnimation (scene) and SkeletonGraphic (UI):
//   {"type": "SkeletonAnimation", "animations": {"animation": 1.0, "eff_up": 0.5},
//    "skins": ["default", "1", "2"], "skin": "default",
//    "startingAnimation": "animation", "startingLoop": true, "timeScale": 1}
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/registry.h"

namespace eng {

struct SkeletonData {
  std::vector<std::pair<std::string, float>> animations;  // name, length in seconds
  std::vector<std::string> skins;                          // "default" when none is given
  std::string defaultSkin = "default";
  std::string startingAnimation;
  bool startingLoop = false;

  // The animation's length, or a negative value when there is none by that name.
  float Duration(std::string_view name) const;
  bool HasAnimation(std::string_view name) const { return Duration(name) >= 0; }
  bool HasSkin(std::string_view name) const;
  static SkeletonData FromJson(const nlohmann::json& fields);
};

class TrackEntry;

// Listeners of one event; adding or removing inside a call is safe.
class TrackEvent {
 public:
  using Fn = std::function<void(TrackEntry&)>;
  int Add(Fn fn);  // returns an id for Remove
  void Remove(int id);
  void Clear() { fns_.clear(); }
  bool empty() const { return fns_.empty(); }
  void Invoke(TrackEntry& entry);

 private:
  std::vector<std::pair<int, std::shared_ptr<Fn>>> fns_;
  int next_id_ = 1;
  int invoking_ = 0;  // removals while listeners run only blank their slot
};

class TrackEntry {
 public:
  static constexpr const char* kEmptyName = "<empty>";

  int trackIndex = 0;
  std::string name;    // the animation's name (kEmptyName for an empty animation)
  float duration = 0;  // the animation's length
  bool loop = false;
  bool isEmpty = false;
  float timeScale = 1;
  float mixDuration = 0;
  // Queued entries: the time on the previous entry's clock at which this one starts.
  // Current entries: seconds still to wait before the clock runs.
  float delay = 0;
  float trackTime = 0;  // seconds this entry has played (times its timeScale)

  // Position inside the animation: wraps for loops, holds at the end otherwise.
  float animationTime() const;
  int completeCount() const { return complete_count_; }
  bool isComplete() const { return complete_count_ > 0; }

  // Events of this entry alone (raised before the state's own listeners).
  TrackEvent Start, Complete, End;

 private:
  friend class AnimationState;
  int complete_count_ = 0;
  bool ended_ = false;
};

class AnimationState {
 public:
  AnimationState();
  explicit AnimationState(const SkeletonData* data);
  void SetData(const SkeletonData* data) { data_ = data; }

  // Replaces the track's current entry (End for the old one, Start for the new) and drops the
  // queue. An unknown name logs a warning, changes nothing and returns null.
  std::shared_ptr<TrackEntry> SetAnimation(int track, std::string_view name, bool loop);
  // Queues an entry after the track's last one: with delay > 0 it starts delay seconds into the
  // previous entry, otherwise at the previous entry's end plus delay. On an empty track it
  // becomes current at once and waits delay seconds.
  std::shared_ptr<TrackEntry> AddAnimation(int track, std::string_view name, bool loop, float delay);
  // An empty animation: the track clears (End) once mixDuration has passed.
  std::shared_ptr<TrackEntry> SetEmptyAnimation(int track, float mixDuration);
  std::shared_ptr<TrackEntry> AddEmptyAnimation(int track, float mixDuration, float delay);
  void ClearTrack(int track);
  void ClearTracks();
  std::shared_ptr<TrackEntry> GetCurrent(int track) const;
  int trackCount() const { return static_cast<int>(tracks_.size()); }

  // Advances every track by dt * timeScale; Update(0) applies without advancing.
  void Update(float dt);
  float timeScale = 1;

  // Raised for every entry of every track.
  TrackEvent Start, Complete, End;

 private:
  enum class EventType { Start, Complete, End };
  struct Track {
    std::shared_ptr<TrackEntry> current;
    std::vector<std::shared_ptr<TrackEntry>> queue;
  };
  std::shared_ptr<TrackEntry> NewEntry(int track, std::string_view name, bool loop, bool empty, float mix);
  Track* TrackAt(int track, bool create);
  void SetCurrent(Track& t, std::shared_ptr<TrackEntry> entry);
  void EndCurrent(Track& t);
  // Advances the entry by dt of state time; returns the state time left over past its limit
  // (the queued next entry's start or an empty entry's end), or a negative value.
  float Advance(const std::shared_ptr<TrackEntry>& entry, float dt, float limit);
  void Queue(EventType type, const std::shared_ptr<TrackEntry>& e);
  void Drain();

  const SkeletonData* data_ = nullptr;
  std::vector<Track> tracks_;
  std::vector<std::pair<EventType, std::shared_ptr<TrackEntry>>> events_;
  bool draining_ = false;
};

class Skeleton {
 public:
  Skeleton() = default;
  explicit Skeleton(const SkeletonData* data) { SetData(data); }
  void SetData(const SkeletonData* data);

  // Unknown skins log a warning and keep the current one; returns whether the skin changed.
  bool SetSkin(std::string_view name);
  const std::string& skinName() const { return skin_; }
  void SetSlotsToSetupPose() { ++setup_pose_count_; }
  void SetToSetupPose() { ++setup_pose_count_; }
  int setupPoseCount() const { return setup_pose_count_; }

  Color color = Color::White();
  float scaleX = 1, scaleY = 1;

 private:
  const SkeletonData* data_ = nullptr;
  std::string skin_;
  int setup_pose_count_ = 0;
};

// The part both skeleton components share.
class SkeletonComponent : public Component {
 public:
  SkeletonComponent();

  const SkeletonData& data() const { return data_; }
  // Replaces the data and starts over (skin and starting animation).
  void SetData(SkeletonData data);
  Skeleton& skeleton() { return skeleton_; }
  const Skeleton& skeleton() const { return skeleton_; }
  AnimationState& animationState() { return state_; }
  const AnimationState& animationState() const { return state_; }

  // Back to the data's skin and starting animation; with overwrite the tracks clear first.
  void Initialize(bool overwrite = false);
  // Advances the animation by dt seconds (times timeScale); Update(0) only applies.
  void Update(float dt);
  float timeScale = 1;

  void Load(const nlohmann::json& fields, LoadContext& ctx) override;
  void Awake() override;
  void Update() override;
  std::string Describe() const override;

 private:
  SkeletonData data_;
  Skeleton skeleton_;
  AnimationState state_;
  bool initialized_ = false;
};

class SkeletonAnimation : public SkeletonComponent {
 public:
  ENG_COMPONENT(SkeletonAnimation)
};

class SkeletonGraphic : public SkeletonComponent {
 public:
  ENG_COMPONENT(SkeletonGraphic)
  bool raycastTarget = false;
  void Load(const nlohmann::json& fields, LoadContext& ctx) override;
};

void RegisterSkeletonComponents();

}  // namespace eng
