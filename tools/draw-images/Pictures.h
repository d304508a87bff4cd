#pragma once

// The bundle pictures the client names, one row each: what they are for decides their size and look. A new picture
// is one new row in Pictures.cpp (or one more member of a family there).

#include <string>
#include <vector>

namespace drawimages {

struct Rgba {
    double r, g, b, a = 1;
};
Rgba rgb(int r, int g, int b, double a = 1);

enum class Kind {
    Gradient,    // vertical gradient c1 -> c2 with a dark line at the bottom (bars, strips)
    Panel,       // rounded rectangle, gradient c1 -> c2, border c3 (cards, HUD boxes, input fields)
    Button,      // rounded rectangle with a gloss and a white glyph on it
    Glyph,       // a glyph in c1 on transparent (tab icons, row icons)
    Arrow,       // a thick arrow in c1 pointing down (or up with glyph "up")
    Bubble,      // a speech bubble with its tail on the left (glyph "left") or right
    Dot,         // a filled circle
    Toggle,      // a check box: empty, or with a tick (glyph "on")
    Placeholder, // grey frame with a mountain-and-sun picture sign
    Avatar,      // a person's silhouette on a grey disc
    Smiley,      // a small face; c1 is its colour, text its mouth ("smile", "grin", "sad", "wow", "wink", "tongue")
    Page,        // a full page: gradient c1 -> c2 and a title, a subtitle (text) and a page number (glyph)
};

struct Picture {
    std::string name;     // file name without ".png"
    double width, height; // points
    Kind kind;
    Rgba c1, c2, c3;
    std::string glyph; // the glyph or variant the kind draws
    std::string text;  // words the picture shows (pages only)
};

// Every picture, in a stable order.
const std::vector<Picture>& pictures();

} // namespace drawimages
