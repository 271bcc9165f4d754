#pragma once
// The marks of one marking turn as the reviewer sees them: every record of a stored marks string (the Tag
// format the workstation writes) becomes a red object on the display view that cannot be picked, moved or
// edited.
#include <QString>

namespace platform {
class ImageView;
}

namespace views {

// Height of a drawn score or text, and its width per GBK byte of the text.
inline constexpr int kTurnMarkHeight = 36;

// Replaces the objects of `view` by the marks of `marks`. Records "0" and "2" are texts, "1" lines, "3"
// boxes, "4" ellipses (from the first corner, size W x H); other types are skipped. Nothing happens while
// the view has no picture. A record with too few fields or a coordinate that is no integer throws
// std::runtime_error; the records before it stay drawn.
void DrawTurnMarks(platform::ImageView& view, const QString& marks);

} // namespace views
