#pragma once
// Delayed and repeating invocation of a named method of a component, in scaled game time.
//
//   InvokeRepeating(this, "PlayDoorTitleAnimation", 0, 6, [this] { PlayDoorTitleAnimation(); });
//
// The name identifies the invocation for CancelInvoke and IsInvoking; several pending invocations
// of one name may coexist. The invocation pass is a frame system (order 100) that runs after the
// frame update: a delay of 0 fires in the next pass (the same frame, when called from Update).
// Invocations of a component whose GameObject leaves the active hierarchy (even if it is shown again
// in the same frame) or that is destroyed are dropped; calls on an inactive owner are ignored.
// A repeat is due one rate after the previous due time, so it does not drift; after a long frame
// the missed calls run in that pass. A callback that throws is logged and its repeats go on.
#include <functional>
#include <string>
#include <string_view>

namespace eng {

class Component;

void Invoke(Component* c, std::string name, float delay, std::function<void()> fn);
// A rate of zero or less makes a single call (with a warning).
void InvokeRepeating(Component* c, std::string name, float delay, float rate, std::function<void()> fn);
void CancelInvoke(Component* c);
void CancelInvoke(Component* c, std::string_view name);
// Pending (a one-shot call that is running counts no more; a repeating one does).
bool IsInvoking(Component* c, std::string_view name);
bool IsInvoking(Component* c);

}  // namespace eng
