#pragma once
// A tone change for display only: a view shows its picture passed through one lookup table (the same for
// red, green and blue) while the picture itself, and everything made from it, stays as it is. Meant for
// faint scans: a contrast stretch to the picture's own levels, a gamma that darkens light strokes, and
// an inversion, applied in that order.
#include <QImage>

#include <array>

namespace platform {

struct DisplayEnhancement {
    bool stretch =
        false; // the picture's darkest and lightest levels (a few stray pixels aside) become 0 and 255
    bool darken = false; // gamma 2: light strokes darker while black and white stay
    bool invert = false; // light strokes on a dark ground
    bool IsNone() const { return !stretch && !darken && !invert; }
    friend bool operator==(const DisplayEnhancement&, const DisplayEnhancement&) = default;
};

using ToneTable = std::array<uchar, 256>;

// The levels a contrast stretch maps to 0 and 255.
struct StretchLevels {
    int low = 0;
    int high = 255;
    friend bool operator==(const StretchLevels&, const StretchLevels&) = default;
};

// Share of the pixels at either end that the stretch lets go to full black or white: specks of dust or a
// single dark dot do not decide it.
inline constexpr double kStretchClip = 0.001;
// Levels closer together than this are not stretched: a blank or nearly blank picture would only show its
// noise blown up.
inline constexpr int kMinStretchRange = 24;

// The luminance levels below and above which no more than kStretchClip of the picture's pixels lie; {0, 255}
// for an empty picture or levels closer than kMinStretchRange. A large picture is measured on every
// few rows.
StretchLevels MeasureStretchLevels(const QImage& picture);
// The table of `enhancement` (identity without any) for a picture of these levels.
ToneTable MakeToneTable(const DisplayEnhancement& enhancement, StretchLevels levels);
// A 24-bit copy of the picture with every channel of every pixel passed through the table.
QImage ApplyToneTable(const QImage& picture, const ToneTable& table);

// What a view shows of `picture`: the picture itself without enhancement, otherwise its enhanced copy. The
// copy is made once per picture and setting and the last two are kept, so the views showing one picture (a
// paper and its thumbnail) share one and painting costs nothing more. User-interface thread only.
const QImage& EnhancedPicture(const QImage& picture, const DisplayEnhancement& enhancement);

} // namespace platform
