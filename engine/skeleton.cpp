/*
 * Plays named animations as timed entries on numbered tracks and reports their progress as events.
 * A component loads its data from JSON, Initialize starts the first animation, and each Update
 * passes scaled time down to AnimationState, which advances the current entries and hands over to
 * queued ones. Changes to a track do not call listeners directly: they append to one event list,
 * which Drain delivers in order once the tracks are settled. The skeleton and the state both point
 * at the component's own data_, so they follow whatever is assigned to it.
 */
#include "engine/skeleton.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "engine/app.h"
#include "engine/log.h"
#include "engine/serialize.h"
#include "engine/time.h"

namespace eng {
namespace {
// Frame times summed in float land a hair short of an animation's end; that counts as the end.
constexpr float kEndSlack = 1e-5f;
// Valid tracks are 0 to 63. TrackAt grows the vector up to the index asked for, so this also
// bounds its size.
constexpr int kMaxTracks = 64;

// The delay of an entry queued after last: zero or less counts from the end of last (of its
// current pass, for a loop); any other stands as given.
float QueuedDelay(const TrackEntry& last, float delay) {
  if (!(delay <= 0)) return delay;
  float end = last.trackTime;
  if (last.isEmpty) {
    end = last.mixDuration;
  } else if (last.duration > 0) {
    // A 2 s loop at trackTime 5 is in its third pass, so its end is 2 * (1 + 2) = 6, and a delay
    // of -0.5 gives 5.5. A one-shot already past its end counts from its present time.
    end = last.loop ? last.duration * (1 + std::floor(last.trackTime / last.duration))
                    : std::max(last.duration, last.trackTime);
  }
  return std::max(end + delay, 0.0f);
}
}  // namespace

// ---------------------------------------------------------------- data

float SkeletonData::Duration(std::string_view name) const {
  for (auto& [n, d] : animations)
    if (n == name) return d;
  // FromJson clamps lengths to zero or more, which leaves negative values free to mean "not
  // found"; a zero-length animation still exists.
  return -1;
}

bool SkeletonData::HasSkin(std::string_view name) const {
  return std::find(skins.begin(), skins.end(), name) != skins.end();
}

SkeletonData SkeletonData::FromJson(const nlohmann::json& fields) {
  SkeletonData d;
  if (auto it = fields.find("animations"); it != fields.end() && it->is_object()) {
    for (auto& [name, len] : it->items())
      if (len.is_number()) d.animations.emplace_back(name, std::max(len.get<float>(), 0.0f));
  }
  if (auto it = fields.find("skins"); it != fields.end() && it->is_array()) {
    for (auto& s : *it)
      if (s.is_string()) d.skins.push_back(s.get<std::string>());
  }
  // Keeps the list non-empty, which the front() calls below rely on.
  if (d.skins.empty()) d.skins.push_back("default");
  // Without a "skin" field, "default" wins if it is listed, else the first skin. A named skin that
  // is not listed falls back to the first one, even when "default" is listed.
  d.defaultSkin = ser::Str(fields, "skin", d.HasSkin("default") ? "default" : d.skins.front());
  if (!d.HasSkin(d.defaultSkin)) {
    Log::Warning("skeleton data: no skin '" + d.defaultSkin + "', using '" + d.skins.front() + "'");
    d.defaultSkin = d.skins.front();
  }
  d.startingAnimation = ser::Str(fields, "startingAnimation");
  if (!d.startingAnimation.empty() && !d.HasAnimation(d.startingAnimation)) {
    Log::Warning("skeleton data: no animation '" + d.startingAnimation + "' to start with");
    d.startingAnimation.clear();
  }
  d.startingLoop = ser::Bool(fields, "startingLoop", false);
  return d;
}

// ---------------------------------------------------------------- events

int TrackEvent::Add(Fn fn) {
  const int id = next_id_++;
  fns_.emplace_back(id, std::make_shared<Fn>(std::move(fn)));
  return id;
}

void TrackEvent::Remove(int id) {
  for (size_t i = 0; i < fns_.size(); ++i) {
    if (fns_[i].first != id) continue;
    // Invoke walks the list by index, so erasing now would shift the next listener into a slot
    // already passed and skip it.
    if (invoking_ > 0) {
      fns_[i].second.reset();
    } else {
      fns_.erase(fns_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return;
  }
}

void TrackEvent::Invoke(TrackEntry& entry) {
  if (fns_.empty()) return;
  ++invoking_;
  const size_t n = fns_.size();  // listeners added now wait for the next event
  // The second bound covers a listener that calls Clear, which shrinks the list at once.
  for (size_t i = 0; i < n && i < fns_.size(); ++i) {
    // This copy keeps the function alive while it runs, even if it removes itself or an Add moves
    // the list.
    std::shared_ptr<Fn> fn = fns_[i].second;
    if (!fn || !*fn) continue;
    try {
      (*fn)(entry);
    } catch (const std::exception& e) {
      Application::ReportException("skeleton event listener", e);
    }
  }
  // Just the outermost call sweeps out blanked slots; a nested one would shift the indexes its
  // caller is still using.
  if (--invoking_ == 0)
    fns_.erase(std::remove_if(fns_.begin(), fns_.end(), [](auto& p) { return !p.second; }), fns_.end());
}

float TrackEntry::animationTime() const {
  // Also keeps fmod from dividing by zero. With duration 2 and trackTime 5, a loop gives 1 and a
  // one-shot gives 2.
  if (duration <= 0) return 0;
  if (loop) return std::fmod(trackTime, duration);
  return std::min(trackTime, duration);
}

// ---------------------------------------------------------------- animation state

AnimationState::AnimationState() { events_.reserve(16); }
AnimationState::AnimationState(const SkeletonData* data) : data_(data) { events_.reserve(16); }

// Growing tracks_ can move the tracks, so a returned pointer holds only until another track is
// added.
AnimationState::Track* AnimationState::TrackAt(int track, bool create) {
  if (track < 0 || track >= kMaxTracks) {
    Log::Warning("skeleton: track " + std::to_string(track) + " is out of range");
    return nullptr;
  }
  if (track >= static_cast<int>(tracks_.size())) {
    if (!create) return nullptr;
    tracks_.resize(static_cast<size_t>(track) + 1);
  }
  return &tracks_[static_cast<size_t>(track)];
}

// Unless empty is set, the caller must have checked data_ and the name first. The length is
// copied, so later changes to the data do not alter a playing entry.
std::shared_ptr<TrackEntry> AnimationState::NewEntry(int track, std::string_view name, bool loop, bool empty,
                                                     float mix) {
  auto e = std::make_shared<TrackEntry>();
  e->trackIndex = track;
  e->name = empty ? TrackEntry::kEmptyName : std::string(name);
  e->duration = empty ? 0 : data_->Duration(name);
  e->loop = empty ? false : loop;
  e->isEmpty = empty;
  e->mixDuration = std::max(mix, 0.0f);
  return e;
}

void AnimationState::Queue(EventType type, const std::shared_ptr<TrackEntry>& e) { events_.emplace_back(type, e); }

void AnimationState::SetCurrent(Track& t, std::shared_ptr<TrackEntry> entry) {
  t.current = std::move(entry);
  Queue(EventType::Start, t.current);
}

void AnimationState::EndCurrent(Track& t) {
  if (!t.current) return;
  t.current->ended_ = true;
  Queue(EventType::End, t.current);
  t.current.reset();
}

std::shared_ptr<TrackEntry> AnimationState::SetAnimation(int track, std::string_view name, bool loop) {
  if (!data_ || !data_->HasAnimation(name)) {
    Log::Warning("skeleton: no animation '" + std::string(name) + "'");
    return nullptr;
  }
  Track* t = TrackAt(track, true);
  if (!t) return nullptr;
  auto e = NewEntry(track, name, loop, false, 0);
  EndCurrent(*t);
  t->queue.clear();
  SetCurrent(*t, e);
  // Listeners run in here and may grow tracks_, so t must not be used afterwards.
  Drain();
  return e;
}

std::shared_ptr<TrackEntry> AnimationState::SetEmptyAnimation(int track, float mixDuration) {
  Track* t = TrackAt(track, true);
  if (!t) return nullptr;
  auto e = NewEntry(track, {}, false, true, mixDuration);
  EndCurrent(*t);
  t->queue.clear();
  SetCurrent(*t, e);
  Drain();
  return e;
}

std::shared_ptr<TrackEntry> AnimationState::AddAnimation(int track, std::string_view name, bool loop, float delay) {
  if (!data_ || !data_->HasAnimation(name)) {
    Log::Warning("skeleton: no animation '" + std::string(name) + "'");
    return nullptr;
  }
  Track* t = TrackAt(track, true);
  if (!t) return nullptr;
  auto e = NewEntry(track, name, loop, false, 0);
  if (!t->current) {
    // There is no earlier entry to count back from, so a negative delay becomes zero.
    e->delay = std::max(delay, 0.0f);
    SetCurrent(*t, e);
    Drain();
    return e;
  }
  // Measured against the entry this one will follow, the last in the queue if there is one. Update
  // later uses the result as that entry's limit.
  e->delay = QueuedDelay(t->queue.empty() ? *t->current : *t->queue.back(), delay);
  t->queue.push_back(e);
  return e;
}

std::shared_ptr<TrackEntry> AnimationState::AddEmptyAnimation(int track, float mixDuration, float delay) {
  Track* t = TrackAt(track, true);
  if (!t) return nullptr;
  if (!t->current) return SetEmptyAnimation(track, mixDuration);
  auto e = NewEntry(track, {}, false, true, mixDuration);
  e->delay = QueuedDelay(t->queue.empty() ? *t->current : *t->queue.back(), delay);
  t->queue.push_back(e);
  return e;
}

void AnimationState::ClearTrack(int track) {
  if (track < 0 || track >= static_cast<int>(tracks_.size())) return;
  Track& t = tracks_[static_cast<size_t>(track)];
  t.queue.clear();
  EndCurrent(t);
  Drain();
}

void AnimationState::ClearTracks() {
  for (auto& t : tracks_) {
    t.queue.clear();
    EndCurrent(t);
  }
  // Draining after the loop means End listeners see all tracks already cleared, and anything they
  // start is kept.
  Drain();
}

std::shared_ptr<TrackEntry> AnimationState::GetCurrent(int track) const {
  if (track < 0 || track >= static_cast<int>(tracks_.size())) return nullptr;
  return tracks_[static_cast<size_t>(track)].current;
}

float AnimationState::Advance(const std::shared_ptr<TrackEntry>& entry, float dt, float limit) {
  TrackEntry& e = *entry;
  // The wait is paid first: a step of 0.5 with a delay of 0.2 leaves 0.3 for the clock.
  if (e.delay > 0) {
    const float wait = std::min(dt, e.delay);
    e.delay -= wait;
    dt -= wait;
  }
  const float old = e.trackTime;
  float now = old + dt * e.timeScale;
  float over = -1;
  if (limit >= 0 && now + kEndSlack >= limit) {
    // Dividing turns entry time back into state time: at timeScale 2, from 1.9 with dt 0.1 and
    // limit 2, now is 2.1 and over is 0.05. A stopped or reversed clock cannot be divided by and
    // leaves nothing over.
    over = e.timeScale > 0 ? std::max((now - limit) / e.timeScale, 0.0f) : 0.0f;
    // Stopping at the limit keeps loop passes beyond it from being counted; max keeps the clock
    // from jumping back when the limit had already passed.
    now = std::max(old, limit);
  }
  e.trackTime = now;
  if (e.isEmpty) return over;
  if (e.loop) {
    if (e.duration > 0) {
      // Counts the loop ends crossed: with duration 1, going from 0.9 to 3.05 gives 3 - 0 = 3. The
      // slack is on both sides so that an end counted slightly early is not counted again next
      // step.
      const auto passes = static_cast<int>(std::floor((now + kEndSlack) / e.duration)) -
                          static_cast<int>(std::floor((old + kEndSlack) / e.duration));
      for (int i = 0; i < passes; ++i) {
        ++e.complete_count_;
        Queue(EventType::Complete, entry);
      }
    } else if (now > old) {
      // A zero-length loop has no ends to cross, so it completes once in each step that moves its
      // clock.
      ++e.complete_count_;
      Queue(EventType::Complete, entry);
    }
  } else if ((e.complete_count_ == 0 || old + kEndSlack < e.duration) && now + kEndSlack >= e.duration) {
    // Normally raised once. trackTime is public, so an entry rewound to before its end completes
    // again on reaching it. A zero-length entry completes even on Update(0).
    ++e.complete_count_;
    Queue(EventType::Complete, entry);
  }
  return over;
}

void AnimationState::Update(float dt) {
  dt = std::max(dt * timeScale, 0.0f);
  // No listener runs before the Drain below, so tracks_ cannot be resized while the loop holds
  // references into it.
  for (size_t i = 0; i < tracks_.size(); ++i) {
    Track& t = tracks_[i];
    float left = dt;
    // One entry may hand over to the next more than once in a long step.
    for (int guard = 0; t.current && guard < 64; ++guard) {
      // The track's own handle: nothing below replaces it before the entry's last use (a copy
      // would cost two atomic count changes per track and frame).
      const std::shared_ptr<TrackEntry>& e = t.current;
      float limit = -1;
      if (!t.queue.empty()) {
        // A queued entry takes precedence over the fade time of an empty one.
        limit = t.queue.front()->delay;
      } else if (e->isEmpty) {
        limit = e->mixDuration;
      }
      const float over = Advance(e, left, limit);
      if (over < 0) break;
      // e refers to t.current, so it is null from here on.
      EndCurrent(t);
      if (t.queue.empty()) break;  // an empty animation has faded out
      std::shared_ptr<TrackEntry> next = t.queue.front();
      t.queue.erase(t.queue.begin());
      // Until now delay was a time on the previous entry's clock. Left in place, Advance would
      // take it as a further wait.
      next->delay = 0;
      SetCurrent(t, std::move(next));
      // The rest of the step goes to the new entry: from 0.8 with a step of 0.5 and a handover at
      // 1, it starts with 0.3, so no time is lost between entries.
      left = over;
    }
  }
  Drain();
}

void AnimationState::Drain() {
  // A call made from a listener returns here and leaves its events to the outer loop, so
  // SetAnimation can return before its Start has been delivered.
  if (draining_) return;
  draining_ = true;
  // Listeners may set animations: their events join the end of this queue.
  for (size_t i = 0; i < events_.size(); ++i) {
    // Type and entry are copied because listeners can append to events_ and move its storage.
    const EventType type = events_[i].first;
    std::shared_ptr<TrackEntry> e = events_[i].second;
    switch (type) {
      case EventType::Start:
        e->Start.Invoke(*e);
        Start.Invoke(*e);
        break;
      case EventType::Complete:
        e->Complete.Invoke(*e);
        Complete.Invoke(*e);
        break;
      case EventType::End:
        e->End.Invoke(*e);
        End.Invoke(*e);
        break;
    }
  }
  events_.clear();
  draining_ = false;
}

// ---------------------------------------------------------------- skeleton

void Skeleton::SetData(const SkeletonData* data) {
  data_ = data;
  // A default skin that is not listed gives way to the first listed one, or stands as given when
  // the list is empty. Null data leaves the name empty.
  skin_ = !data ? std::string() : (data->HasSkin(data->defaultSkin) || data->skins.empty() ? data->defaultSkin
                                                                                         : data->skins.front());
}

bool Skeleton::SetSkin(std::string_view name) {
  if (!data_ || !data_->HasSkin(name)) {
    Log::Warning("skeleton: no skin '" + std::string(name) + "', keeping '" + skin_ + "'");
    return false;
  }
  skin_ = std::string(name);
  return true;
}

// ---------------------------------------------------------------- components

SkeletonComponent::SkeletonComponent() {
  // Both keep the address of data_, so new data must be assigned into that member, as SetData and
  // Load do.
  skeleton_.SetData(&data_);
  state_.SetData(&data_);
}

void SkeletonComponent::SetData(SkeletonData data) {
  data_ = std::move(data);
  initialized_ = false;
  Initialize(true);
}

void SkeletonComponent::Initialize(bool overwrite) {
  if (initialized_ && !overwrite) return;
  // Set before ClearTracks, whose End listeners may call Initialize() themselves; that inner call
  // then returns at once.
  initialized_ = true;
  state_.ClearTracks();
  skeleton_.SetData(&data_);
  skeleton_.SetSlotsToSetupPose();
  if (!data_.startingAnimation.empty()) state_.SetAnimation(0, data_.startingAnimation, data_.startingLoop);
  // No time passes, but a zero-length one-shot starting animation completes here.
  state_.Update(0);
}

// The component's and the state's time scales multiply: 0.5 here and 2 there play at normal speed.
void SkeletonComponent::Update(float dt) { state_.Update(dt * timeScale); }

void SkeletonComponent::Load(const nlohmann::json& fields, LoadContext&) {
  data_ = SkeletonData::FromJson(fields);
  timeScale = ser::Float(fields, "timeScale", 1.0f);
  skeleton_.SetData(&data_);
  // Load starts nothing and leaves the tracks alone; clearing the flag makes the Initialize call
  // in Awake do that work.
  initialized_ = false;
}

void SkeletonComponent::Awake() { Initialize(false); }

void SkeletonComponent::Update() { Update(Time::deltaTime()); }

std::string SkeletonComponent::Describe() const {
  std::string s = "skin=" + skeleton_.skinName();
  bool any = false;
  for (int i = 0; i < state_.trackCount(); ++i) {
    auto e = state_.GetCurrent(i);
    if (!e) continue;
    any = true;
    char buf[64];
    // A looping 2 s animation "run" at trackTime 5 prints as " track0=run loop t=1.00/2.00".
    std::snprintf(buf, sizeof buf, " t=%.2f/%.2f", e->animationTime(), e->duration);
    s += " track" + std::to_string(i) + "=" + e->name + (e->loop ? " loop" : "") + buf;
  }
  if (!any) s += " (no animation)";
  return s;
}

void SkeletonGraphic::Load(const nlohmann::json& fields, LoadContext& ctx) {
  SkeletonComponent::Load(fields, ctx);
  raycastTarget = ser::Bool(fields, "raycastTarget", false);
}

// The strings are the "type" values written in templates, so they must match those exactly.
void RegisterSkeletonComponents() {
  ComponentRegistry::Register<SkeletonAnimation>("SkeletonAnimation");
  ComponentRegistry::Register<SkeletonGraphic>("SkeletonGraphic");
}

}  // namespace eng
