#pragma once
// What a submission sends: the Tag string (every mark with its position, read back by call-back and the
// commentary viewer), the Submarks string (score per knowledge point) and the exception class, and the
// checks a paper must pass before it goes.
#include "server/UntPublic.h"

#include "platform/ui/ImageView.h"

#include <QList>
#include <QString>

#include <functional>
#include <initializer_list>

namespace platform {
class Prompt;
}

namespace marking {

// Blanks the pictures of the views after a submission: each shows a blank picture of its size in its
// background colour, one kept blank shared by every view of the same kind, so no paper-sized picture is
// filled. Gives back the first of the views' old pictures that nothing else holds any more (the buffer the
// next paper can be composed into), a null picture if there is none.
QImage BlankTogether(std::initializer_list<platform::ImageView*> views);

// The server keeps at most this many bytes of marks per paper.
inline constexpr int kMaxTagLength = 499;

// One record per mark in the view's object order: "0;L;T;V!" a score (negative ones too), "2;L;T;X!" the
// cross, "2;L;T;S!" any other text, "1;L;T;W;H!" a line, "3;..." a box, "4;..." an ellipse, a shape by the
// top-left corner and size of the pixels it covers. Empty texts and other objects write nothing.
QString BuildTag(const platform::ImageView& view);
// "SubId:score|" for every knowledge point that has at least one score mark, in question order.
QString BuildSubmarks(const platform::ImageView& view, const QList<TSubQuestion>& points);
// URL encoding of the Submarks value over its GBK bytes: letters, digits and ! $ ' ( ) * - . _ @ stay,
// a blank becomes "+", every other byte "%XX". The upload sends the result as it is.
QString EncodeSubmarks(const QString& submarks);

// Every knowledge point has at least one score mark (true without knowledge points).
bool AllPointsMarked(const platform::ImageView& view, const QList<TSubQuestion>& points);
// The 1-based numbers of the knowledge points whose score lies outside MinScore .. MaxScore, joined by ",".
QString OutOfRangePoints(const platform::ImageView& view, const QList<TSubQuestion>& points);

// The values the exception-class box gives the upload.
struct ExceptionClass {
    QString isExceptional;
    QString description;
};
// Item 0 "无异常" (and any index outside the list) is no exception; items 1 to 4 name their class.
ExceptionClass ExceptionClassOf(int item);

// Checks 1 to 4 of a submission, in order: every knowledge point scored, every score within its range,
// the total (from `recount`, which applies the frame rule) not above `fullMark`, the Tag string not too
// long. Shows the message of the first failing check through `prompt` and returns false; an error inside
// a check is reported and the checks go on.
bool PassesSubmissionChecks(const platform::ImageView& view, const QList<TSubQuestion>& points,
                            double fullMark, const std::function<double()>& recount,
                            platform::Prompt& prompt);

} // namespace marking
