#pragma once
// Icons of the workstation's tool bars and status panes, painted in code so they stay sharp at any size.
#include <QIcon>

namespace marking {

enum class ToolGlyph {
    ZoomIn,
    ZoomOut,
    ActualSize,
    FitWidth,
    FitHeight,
    Rotate,
    WholePaper,
    Mode,
    Load,
    Submit,
    Line,
    Cross,
    Ellipse,
    Box,
    Text,
    AllZero,
    FullMark,
    CallBack,
    Exit,
    Settings,
    Statistics,
    Password,
    Enhance,
};

QIcon ToolIcon(ToolGlyph glyph);

} // namespace marking
