/*
 * Checks converted cells against their column's bounds and words the reason when one fails.
 * FillRow picks the overload by member type and puts `why` into the ConfigError it throws; on
 * success `why` is left alone.
 */
#include "config/config_table.h"

#include <cmath>
#include <sstream>

namespace game::config {

namespace {

std::string Number(double v) {
  std::ostringstream s;
  // The classic locale keeps the decimal point and adds no digit grouping, whatever the global
  // locale. Default precision is six significant digits, so 1234567 reads 1.23457e+06.
  s.imbue(std::locale::classic());
  s << v;
  return s.str();
}

bool NumberWithin(double v, const Bounds& b, std::string& why) {
  // Both limits are inclusive: a value equal to min or max passes.
  if (v < b.min) {
    why = Number(v) + " is below the least allowed value " + Number(b.min);
    return false;
  }
  if (v > b.max) {
    why = Number(v) + " is above the greatest allowed value " + Number(b.max);
    return false;
  }
  return true;
}

template <class T>
bool ElementsWithin(const std::vector<T>& values, const Bounds& b, std::string& why) {
  if (values.size() < b.minElements) {
    why = std::to_string(values.size()) + " elements, the game needs at least " + std::to_string(b.minElements);
    return false;
  }
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (!NumberWithin(static_cast<double>(values[i]), b, why)) {
      // The index is 0-based, unlike row numbers: {5, -2} with a minimum of 0 gives "element 1: -2
      // is below the least allowed value 0".
      why = "element " + std::to_string(i) + ": " + why;
      return false;
    }
  }
  return true;
}

}  // namespace

bool WithinBounds(const std::string&, const Bounds&, std::string&) { return true; }
bool WithinBounds(int32_t value, const Bounds& b, std::string& why) { return NumberWithin(value, b, why); }
bool WithinBounds(float value, const Bounds& b, std::string& why) { return NumberWithin(value, b, why); }
bool WithinBounds(double value, const Bounds& b, std::string& why) { return NumberWithin(value, b, why); }
bool WithinBounds(const std::vector<int32_t>& values, const Bounds& b, std::string& why) {
  return ElementsWithin(values, b, why);
}
bool WithinBounds(const std::vector<float>& values, const Bounds& b, std::string& why) {
  return ElementsWithin(values, b, why);
}
bool WithinBounds(const std::vector<std::string>& values, const Bounds& b, std::string& why) {
  // Only the count matters for text elements; min and max are ignored.
  if (values.size() < b.minElements) {
    why = std::to_string(values.size()) + " elements, the game needs at least " + std::to_string(b.minElements);
    return false;
  }
  return true;
}

}  // namespace game::config
