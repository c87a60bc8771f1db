#pragma once
// Colour texts as rich text and style sheets write them.
#include <string_view>

#include "engine/math.h"

namespace eng {

// An HTML colour: "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" (any case) or one of the rich-text
// colour names ("red", "white", "grey" ...). False, with out unchanged, for anything else.
bool TryParseHtmlColor(std::string_view text, Color& out);

}  // namespace eng
