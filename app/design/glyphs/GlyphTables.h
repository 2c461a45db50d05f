#pragma once

#include <vector>

namespace orvel::design {

// A glyph stored directly as dots: x, y, r triples on the 24-unit grid.
struct DotGlyph {
    const char* name;
    std::vector<double> dots;
};

// A glyph stored as SVG path data; each string is drawn as one line of dots.
struct PathGlyph {
    const char* name;
    std::vector<const char*> paths;
};

// "chats", "settings", "profile", "cake", "alarm", "swan", in this order.
const std::vector<DotGlyph>& dotGlyphTable();
// The 36 line icons, in table order.
const std::vector<PathGlyph>& pathGlyphTable();

}  // namespace orvel::design
