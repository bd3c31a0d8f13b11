// The editing tools' icons for the toolbar and the Tools menu, drawn here rather than loaded, so
// they need no files beside the program and come out the same on every run. Each is drawn for
// 16, 24 and 32 pixels on a 16-unit grid whose straight edges fall on whole pixels at every size;
// a dark outline around light and bright fills reads on light and on dark toolbars alike.
#pragma once

#include <QIcon>
#include <QImage>

#include <array>

enum class TToolIcon { Stamp, Eraser, BucketFill, RectangleFill, Select, Picker };

inline constexpr std::array<TToolIcon, 6> AllToolIcons = {
    TToolIcon::Stamp,         TToolIcon::Eraser, TToolIcon::BucketFill,
    TToolIcon::RectangleFill, TToolIcon::Select, TToolIcon::Picker};
inline constexpr std::array<int, 3> ToolIconSizes = {16, 24, 32};

// Every tool's drawings, AllToolIcons by ToolIconSizes. Only image work, so that a helper thread
// can make them while the window is being built.
using TToolDrawings = std::array<std::array<QImage, ToolIconSizes.size()>, AllToolIcons.size()>;
TToolDrawings DrawToolIcons();

// The icon with a drawing for each of ToolIconSizes, drawn now or taken from `drawings`.
QIcon ToolIcon(TToolIcon which);
QIcon ToolIcon(TToolIcon which, const TToolDrawings& drawings);
// One of its drawings: `size` x `size` pixels, transparent around the drawing.
QImage DrawToolIcon(TToolIcon which, int size);
