// Built things and liquids: wood, steel and girders, pipes, water, lava and windows.
#include "assetgen/TileFamiliesU.h"
#include "assetgen/TileIndexU.h"

#include <algorithm>

// ---- wood -------------------------------------------------------------------------------------

namespace {

// Boards four pixels wide; `across` lays them horizontally, otherwise upright.
void Planks(TTile& t, bool across, TInk light, TInk body, TInk gap, TInk grain) {
  // Here a runs along a board and b across the four boards, so one loop serves both directions and
  // only the final Dot call swaps the axes.
  for (int a = 0; a < 16; ++a) {
    for (int b = 0; b < 16; ++b) {
      const int board = b / 4;
      const int r = b % 4;
      // Staggers the butt joints so that neighbouring boards do not break in line: boards 0 to 3
      // get their joint at 3, 10, 1 and 8.
      const int joint = (board * 7 + 3) % 16;
      TInk ink = body;
      if (r == 3) {
        ink = gap;
      } else if (r == 0) {
        ink = light;
      } else if (a == joint) {
        // This test comes after the gap and highlight rows, so the joint darkens just the two
        // middle rows of a board. Dividing a by 3 in the next test stretches each fleck of grain
        // to as much as three pixels along the board.
        ink = gap;
      } else if (Scatter(a / 3, b, 151) % 4 == 0) {
        ink = grain;
      }
      // Nails sit two pixels either side of the joint and override whatever ink was chosen. Adding
      // 14 is minus 2 modulo 16, so board 2, with its joint at 1, gets nails at 3 and 15 rather
      // than at a negative position.
      if (r == 1 && (a == (joint + 2) % 16 || a == (joint + 14) % 16)) {
        ink = Gray6;
      }
      if (across) {
        t.Dot(a, b, ink);
      } else {
        t.Dot(b, a, ink);
      }
    }
  }
}

// Two boards three rows deep, 0 to 2 and 4 to 6, with row 3 as the dark seam between them. The
// mask names the sides to outline; a side that meets another ledge piece is left out.
void WoodLedgePart(TTile& t, int mask) {
  t.Clear(Backdrop);
  for (int y = 0; y < 7; ++y) {
    t.HLine(0, 15, y, y == 3 ? Brown1 : (y == 0 || y == 4) ? Brown4 : Brown3);
  }
  t.Dot(3, 1, Gray6);
  t.Dot(3, 5, Gray6);
  t.Dot(12, 1, Gray6);
  t.Dot(12, 5, Gray6);
  OutlineOpenSides(t, mask, 0, 0, 15, 7, Brown0, Brown5, Brown1);
}

// The log fills rows 2 to 13 from edge to edge, so copies join end to end. PaintWood carves the
// two end pieces out of this same body.
void LogBody(TTile& t) {
  t.Clear(Backdrop);
  for (int x = 0; x < 16; ++x) {
    t.Dot(x, 2, Gray0);
    t.Dot(x, 3, Brown3);
    t.VLine(x, 4, 11, Brown2);
    t.Dot(x, 12, Brown1);
    t.Dot(x, 13, Gray0);
  }
  t.Speckle(0, 4, 16, 8, Brown1, 25, 157);
  t.HLine(2, 6, 6, Brown3);
  t.HLine(9, 14, 9, Brown3);
}

// Draws the sawn face as an upright ellipse centred between rows 7 and 8. Coordinates are doubled
// to keep that half-pixel centre in integers, and dx is weighted again to narrow the shape: it
// spans seven columns but twelve rows.
void LogCut(TTile& t, int cx) {
  for (int y = 2; y <= 13; ++y) {
    for (int x = cx - 3; x <= cx + 3; ++x) {
      const int dx = (x - cx) * 2;
      const int dy = 2 * y - 15;
      const int d = dx * dx * 4 + dy * dy;
      if (d <= 148) {
        // Distance picks the ring. In the centre column, row 2 gives d = 121 and the dark bark,
        // while row 7 gives d = 1 and the pale heart.
        t.Dot(x, y, d > 100 ? Brown1 : (d > 64 || d < 10) ? Brown4 : Brown5);
      }
    }
  }
}

// Both x0 and x1 belong to the beam and become its outline. The grain marks sit at fixed offsets
// from x0, so a beam must be wide enough to hold x0 + 4 inside its right edge.
void Beam(TTile& t, int x0, int x1) {
  t.Fill(x0, 0, x1 - x0 + 1, 16, Brown3);
  t.VLine(x0, 0, 15, Brown0);
  t.VLine(x1, 0, 15, Brown0);
  t.VLine(x0 + 1, 0, 15, Brown4);
  t.VLine(x1 - 1, 0, 15, Brown2);
  t.Dot(x0 + 3, 4, Brown2);
  t.Dot(x0 + 3, 5, Brown2);
  t.Dot(x0 + 4, 11, Brown2);
}

}  // namespace

void PaintWood(TSheet& sheet) {
  TTile across(sheet, Tiles::PlanksAcross);
  Planks(across, true, Brown4, Brown3, Brown1, Brown2);
  TTile upright(sheet, Tiles::PlanksUpright);
  Planks(upright, false, Brown4, Brown3, Brown1, Brown2);

  // Left, middle and right pieces. The loop adds i to the first tile index, so the three ledge
  // tiles must stay consecutive and in this order.
  const int ledges[3] = {EdgeTop | EdgeBottom | EdgeLeft, EdgeTop | EdgeBottom,
                         EdgeTop | EdgeBottom | EdgeRight};
  for (int i = 0; i < 3; ++i) {
    TTile ledge(sheet, Tiles::WoodLedgeLeft + i);
    WoodLedgePart(ledge, ledges[i]);
  }
  // The brackets go into the empty rows below the boards. They have to follow the loop, because
  // WoodLedgePart clears the tile before it draws.
  TTile ledgeLeft(sheet, Tiles::WoodLedgeLeft);
  ledgeLeft.Line(3, 8, 8, 13, Brown2);
  ledgeLeft.Line(3, 9, 7, 13, Brown1);
  TTile ledgeRight(sheet, Tiles::WoodLedgeRight);
  ledgeRight.Line(12, 8, 7, 13, Brown2);
  ledgeRight.Line(12, 9, 8, 13, Brown1);

  TTile crate(sheet, Tiles::Crate);
  crate.Clear(Brown2);
  crate.Fill(0, 0, 16, 3, Brown4);
  crate.Fill(0, 13, 16, 3, Brown3);
  crate.Fill(0, 0, 3, 16, Brown4);
  crate.Fill(13, 0, 3, 16, Brown3);
  crate.Line(3, 12, 12, 3, Brown4);
  crate.Line(3, 11, 11, 3, Brown4);
  crate.Line(4, 12, 12, 4, Brown1);
  crate.Frame(0, 0, 16, 16, Brown0);
  crate.Frame(2, 2, 12, 12, Brown1);
  crate.Dot(1, 1, Gray6);
  crate.Dot(14, 1, Gray6);
  crate.Dot(1, 14, Gray6);
  crate.Dot(14, 14, Gray6);

  TTile barrel(sheet, Tiles::Barrel);
  barrel.Clear(Backdrop);
  for (int y = 1; y <= 15; ++y) {
    // Half the barrel's width for this row: rows 4 to 12 span columns 2 to 13, rows 2, 3, 13 and
    // 14 span 3 to 12, and the two end rows 4 to 11.
    const int bulge = (y >= 4 && y <= 12) ? 6 : (y >= 2 && y <= 14) ? 5 : 4;
    barrel.HLine(8 - bulge, 7 + bulge, y, Brown3);
    barrel.Dot(8 - bulge, y, Gray0);
    barrel.Dot(7 + bulge, y, Gray0);
    barrel.Dot(9 - bulge, y, Brown4);
    barrel.Dot(6 + bulge, y, Brown1);
    barrel.Dot(5, y, Brown2);
    barrel.Dot(10, y, Brown2);
  }
  barrel.HLine(4, 11, 1, Brown1);
  barrel.HLine(4, 11, 15, Gray0);
  barrel.HLine(3, 12, 4, Gray5);
  barrel.HLine(3, 12, 12, Gray5);
  barrel.HLine(3, 12, 5, Gray3);
  barrel.HLine(3, 12, 13, Gray3);

  TTile end(sheet, Tiles::LogEnd);
  end.Clear(Backdrop);
  // Discs are stacked from large to small, so each smaller one leaves a rim of the one beneath.
  // Reversing the order would bury the inner colours.
  end.Disc(8, 8, 7, Gray0);
  end.Disc(8, 8, 6, Brown2);
  end.Disc(8, 8, 5, Brown5);
  end.Ring(8, 8, 4, Brown4);
  end.Ring(8, 8, 2, Brown4);
  end.Dot(8, 8, Brown3);
  end.Line(8, 9, 11, 12, Brown3);

  TTile logLeft(sheet, Tiles::LogLeft);
  LogBody(logLeft);
  // The body is cut back before the face is drawn. The face covers columns 1 to 7 and overhangs
  // the cleared strip, so clearing afterwards would slice off its left side.
  logLeft.Fill(0, 2, 3, 12, Backdrop);
  LogCut(logLeft, 4);
  TTile log(sheet, Tiles::Log);
  LogBody(log);
  TTile logRight(sheet, Tiles::LogRight);
  LogBody(logRight);
  for (int y = 2; y <= 13; ++y) {
    const int dy = 2 * y - 15;
    // Rounds off the far end: reach is the last column of the log in this row. Row 7 has dy = -1
    // and reaches 14, row 3 has dy squared 81 and reaches 13, and row 2 with 121 stops at 12.
    // Everything to the right of it returns to the backdrop.
    const int reach = 12 + (dy * dy < 60 ? 2 : dy * dy < 120 ? 1 : 0);
    logRight.HLine(reach + 1, 15, y, Backdrop);
    logRight.Dot(reach, y, Gray0);
  }

  TTile post(sheet, Tiles::Post);
  post.Clear(Backdrop);
  Beam(post, 4, 11);
  TTile postTop(sheet, Tiles::PostTop);
  postTop.Clear(Backdrop);
  Beam(postTop, 4, 11);
  // The cap is one pixel wider than the beam on both sides, columns 3 to 12 against 4 to 11, and
  // is painted over the beam's first four rows.
  postTop.Fill(3, 0, 10, 3, Brown4);
  postTop.Frame(3, 0, 10, 4, Brown0);
  postTop.HLine(4, 11, 2, Brown3);

  TTile brace(sheet, Tiles::CrossBrace);
  brace.Clear(Backdrop);
  for (int i = 0; i < 2; ++i) {
    brace.Line(1 + i, 2, 14 + i - 1, 13, Brown3);
    brace.Line(14 - i, 2, 1 - i + 1, 13, Brown3);
  }
  brace.Line(0, 2, 13, 13, Brown4);
  brace.Line(15, 2, 2, 13, Brown2);
  // The rails come after the struts because they cover the strut ends in rows 2 and 13.
  brace.Fill(0, 0, 16, 3, Brown3);
  brace.HLine(0, 15, 0, Brown4);
  brace.HLine(0, 15, 2, Brown1);
  brace.Fill(0, 13, 16, 3, Brown3);
  brace.HLine(0, 15, 13, Brown4);
  brace.HLine(0, 15, 15, Brown1);

  TTile bridge(sheet, Tiles::RopeBridge);
  bridge.Clear(Backdrop);
  bridge.HLine(0, 15, 2, Brown5);
  bridge.HLine(0, 15, 3, Brown4);
  bridge.VLine(3, 4, 8, Brown4);
  bridge.VLine(11, 4, 8, Brown4);
  for (int x = 0; x < 16; ++x) {
    // Every fourth column is a gap between boards. Four divides the tile width, so the pattern
    // carries on into the next tile, and both hangers, at columns 3 and 11, come down on a gap.
    const bool gap = x % 4 == 3;
    bridge.Dot(x, 9, gap ? Brown1 : Brown4);
    bridge.Dot(x, 10, gap ? Brown1 : Brown3);
    bridge.Dot(x, 11, gap ? Brown1 : Brown2);
    bridge.Dot(x, 12, Brown0);
  }

  TTile old(sheet, Tiles::PlanksOld);
  Planks(old, true, Brown3, Brown2, Brown0, Brown1);
  // The hole takes rows 8 to 10, which belong to the third board alone, and leaves that board's
  // gap row 11 intact.
  old.Fill(5, 8, 7, 3, Gray0);
  old.Line(1, 5, 6, 6, Brown0);
}

// ---- steel and girders ------------------------------------------------------------------------

namespace {

// y1 is the plate's last row, not its height: 15 gives a full tile and 6 a ledge of seven rows.
// The bevel is drawn whatever the mask, so plates that adjoin still read as separate panels.
void SteelPlate(TTile& t, int mask, int y1 = 15) {
  t.Fill(0, 0, 16, y1 + 1, Gray6);
  t.HLine(0, 15, 0, Gray7);
  t.VLine(0, 0, y1, Gray7);
  t.HLine(0, 15, y1, Gray4);
  t.VLine(15, 0, y1, Gray4);
  t.Speckle(1, 1, 14, y1 - 1, Gray5, 6, 161);
  // The diagonal gleam is scaled to the plate. With y1 = 15 it runs from (4, 12) to (12, 4); with
  // y1 = 6 it runs from (4, 3) to (7, 0).
  t.Line(4, y1 - 3, std::min(12, y1 + 1), 4 - (15 - y1) / 2, Gray7);
  // The lower rivets keep two rows clear of the bottom on a tall plate, row 13 for a full tile. A
  // shallow plate has no room for that, so they move to half its depth, row 3 for a ledge.
  const int ry = y1 >= 10 ? y1 - 2 : y1 / 2;
  const int rivets[4][2] = {{2, 2}, {13, 2}, {2, ry}, {13, ry}};
  for (const auto& rivet : rivets) {
    t.Dot(rivet[0], rivet[1], Gray8);
    t.Dot(rivet[0] + 1, rivet[1] + 1, Gray4);
  }
  // The outline goes last so that it replaces the bevel on the open sides.
  OutlineOpenSides(t, mask, 0, 0, 15, y1, Gray0, Gray8, Gray4);
}

// The horizontal truss; `ends` is 1 for a left end plate, 2 for a right one.
void GirderAcross(TTile& t, int ends) {
  t.Clear(Backdrop);
  t.HLine(0, 15, 1, Gray0);
  t.HLine(0, 15, 2, Gold3);
  t.HLine(0, 15, 3, Gold1);
  t.HLine(0, 15, 12, Gold2);
  t.HLine(0, 15, 13, Gold0);
  t.HLine(0, 15, 14, Gray0);
  // Two struts leave the middle of the upper chord and spread one pixel per row, reaching the
  // lower corners at row 11. Girders placed side by side therefore form a continuous zigzag.
  for (int y = 4; y <= 11; ++y) {
    const int d = y - 4;
    t.Dot(7 - d, y, Gold2);
    t.Dot(8 - d, y, Gold1);
    t.Dot(8 + d, y, Gold2);
    t.Dot(9 + d, y, Gold1);
  }
  // The ends argument is tested bit by bit, so 3 puts a plate on both ends. The plates are painted
  // over the chords and struts.
  if (ends & 1) {
    t.Fill(0, 1, 3, 14, Gold2);
    t.VLine(0, 1, 14, Gray0);
    t.VLine(1, 2, 13, Gold3);
    t.VLine(3, 1, 14, Gold0);
  }
  if (ends & 2) {
    t.Fill(13, 1, 3, 14, Gold2);
    t.VLine(15, 1, 14, Gray0);
    t.VLine(13, 2, 13, Gold3);
    t.VLine(12, 1, 14, Gold0);
  }
}

// Reuses the horizontal truss and rotates the finished tile, so a change to GirderAcross also
// reaches the upright pieces.
void GirderUpright(TSheet& sheet, int index, int ends) {
  TTile t(sheet, index);
  GirderAcross(t, ends);
  t.Turn();
}

}  // namespace

void PaintMetal(TSheet& sheet) {
  // The mask is also the tile's offset, so the plate for any combination of open sides is found at
  // Metal + mask. Mask 0, the plate without an outline, is the Metal tile itself, which the
  // porthole later copies.
  for (int mask = 0; mask < 16; ++mask) {
    TTile t(sheet, Tiles::Metal + mask);
    SteelPlate(t, mask);
  }

  TTile left(sheet, Tiles::GirderLeft);
  GirderAcross(left, 1);
  TTile middle(sheet, Tiles::Girder);
  GirderAcross(middle, 0);
  TTile right(sheet, Tiles::GirderRight);
  GirderAcross(right, 2);
  // A quarter turn clockwise puts the left end on top.
  GirderUpright(sheet, Tiles::GirderTop, 1);
  GirderUpright(sheet, Tiles::GirderShaft, 0);
  GirderUpright(sheet, Tiles::GirderBottom, 2);
  TTile single(sheet, Tiles::GirderShort);
  GirderAcross(single, 3);

  TTile grating(sheet, Tiles::Grating);
  grating.Clear(Backdrop);
  for (int i = 0; i < 16; i += 4) {
    grating.HLine(0, 15, i, Gray5);
    grating.HLine(0, 15, i + 1, Gray3);
    grating.VLine(i, 0, 15, Gray5);
    grating.VLine(i + 1, 0, 15, Gray3);
  }
  // The bright crossings need a loop of their own. Bars drawn later in the first loop run across
  // earlier ones and would paint over them.
  for (int i = 0; i < 16; i += 4) {
    for (int j = 0; j < 16; j += 4) {
      grating.Dot(i, j, Gray7);
    }
  }

  TTile stripes(sheet, Tiles::HazardStripes);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      // x + y is constant along a diagonal, which gives slanted bands four pixels wide. The
      // pattern repeats after eight pixels, so it continues across tile borders.
      stripes.Dot(x, y, ((x + y) / 4) % 2 == 0 ? Gold3 : Gray0);
    }
  }
  stripes.HLine(0, 15, 0, Gray6);
  stripes.HLine(0, 15, 15, Gray3);

  const int ledges[3] = {EdgeTop | EdgeBottom | EdgeLeft, EdgeTop | EdgeBottom,
                         EdgeTop | EdgeBottom | EdgeRight};
  for (int i = 0; i < 3; ++i) {
    TTile ledge(sheet, Tiles::SteelLedgeLeft + i);
    SteelPlate(ledge, ledges[i], 6);
  }

  TTile vent(sheet, Tiles::Vent);
  SteelPlate(vent, 0);
  for (int y = 5; y <= 11; y += 3) {
    vent.HLine(3, 12, y, Gray0);
    vent.HLine(3, 12, y + 1, Gray4);
  }

  TTile hatch(sheet, Tiles::Hatch);
  SteelPlate(hatch, 0);
  hatch.Ring(8, 8, 6, Gray4);
  hatch.Ring(8, 8, 5, Gray7);
  hatch.Fill(5, 7, 6, 2, Gray3);
  hatch.HLine(5, 10, 7, Gray5);

  TTile rust(sheet, Tiles::RustPlate);
  SteelPlate(rust, 0);
  rust.Speckle(3, 6, 9, 8, Brown3, 45, 171);
  rust.Speckle(8, 2, 6, 6, Red2, 30, 172);
  rust.Speckle(2, 8, 6, 7, Brown4, 20, 173);
  rust.VLine(6, 10, 15, Brown3);

  TTile cross(sheet, Tiles::GirderCross);
  // The crossing is composed from two finished tiles, so the shaft and the horizontal girder must
  // be painted earlier in this function.
  cross.CopyFrom(Tiles::GirderShaft);
  const TTile across(sheet, Tiles::Girder);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      // The horizontal chords, in rows 0 to 3 and 12 to 15, pass in front of the shaft. In the
      // rows between, the horizontal struts only fill pixels where the shaft left the backdrop
      // showing.
      if (across.At(x, y) != Backdrop && (y <= 3 || y >= 12 || cross.At(x, y) == Backdrop)) {
        cross.Dot(x, y, across.At(x, y));
      }
    }
  }
}

// ---- pipes ------------------------------------------------------------------------------------

namespace {

// One bit per side, so a shape's links can be combined with |. A cap is given as one of these same
// values.
constexpr int North = 1;
constexpr int East = 2;
constexpr int South = 4;
constexpr int West = 8;

// The colours across the pipe, one per pixel, and across its collars, which are two wider.
struct TPipeStyle {
  // Width counts the entries used in Section; Collar and Outline use Width + 2. The arrays are
  // sized for the big pipe, so the thin style fills just the start of each. Keep Width even, since
  // PipeRun centres a pipe by halving it.
  int Width;
  TInk Section[10];
  TInk Collar[12];
  TInk Outline[12];
};

constexpr TPipeStyle BigPipeStyle = {
    10,
    {Gray0, Green4, Green5, Green3, Green3, Green3, Green3, Green2, Green1, Gray0},
    {Gray0, Green5, Green4, Green5, Green3, Green3, Green3, Green3, Green2, Green1, Green0, Gray0},
    {Gray0, Gray0, Gray0, Gray0, Gray0, Gray0, Gray0, Gray0, Gray0, Gray0, Gray0, Gray0},
};
constexpr TPipeStyle ThinPipeStyle = {
    6,
    {Gray0, Gray7, Gray6, Gray5, Gray4, Gray0},
    {Gray0, Gray8, Gray7, Gray6, Gray5, Gray4, Gray3, Gray0},
    {Gray0, Gray0, Gray0, Gray0, Gray0, Gray0, Gray0, Gray0},
};

// Paints x0..x1 (across) or y0..y1 (upright) of a pipe of the given section.
void PipeRun(TTile& t, bool across, int from, int to, const TInk* section, int width) {
  // Centres the run between pixels 7 and 8: width 10 covers 3 to 12 and width 6 covers 5 to 10.
  // The section is read top to bottom or left to right, so the light side is at the top or on the
  // left.
  const int first = 8 - width / 2;
  for (int a = from; a <= to; ++a) {
    for (int p = 0; p < width; ++p) {
      if (across) {
        t.Dot(a, first + p, section[p]);
      } else {
        t.Dot(first + p, a, section[p]);
      }
    }
  }
}

// A square block as wide as the collar, 2 to 13 for the big pipe, laid over the place where the
// arms meet. Index w - 3 is the third collar entry from the end, a dark tone in both styles.
void PipeJoint(TTile& t, const TPipeStyle& s) {
  const int w = s.Width + 2;
  const int first = 8 - w / 2;
  t.Fill(first, first, w, w, s.Collar[4]);
  t.Bevel(first + 1, first + 1, w - 2, w - 2, s.Collar[1], s.Collar[w - 3]);
  t.Frame(first, first, w, w, Gray0);
  t.Dot(first + 2, first + 2, s.Collar[2]);
}

// Each linked side gets an arm from the tile edge to the middle, 0 to 7 or 8 to 15, so opposite
// arms meet without a seam. The fitting is painted afterwards over the arms: a joint, a collar or
// an end cap. The cap must be 0 or one of the links of a straight pipe.
void PaintPipeShape(TTile& t, const TPipeStyle& s, int links, int cap) {
  t.Clear(Backdrop);
  const bool across = links == (East | West);
  const bool straight = across || links == (North | South);
  const int stop = 4;  // where a capped run ends, the cap reaching out to 2
  if (links & West) {
    // A capped arm is still listed in links; it is merely shortened to begin at pixel 4 instead of
    // the edge.
    PipeRun(t, true, cap == West ? stop : 0, 7, s.Section, s.Width);
  }
  if (links & East) {
    PipeRun(t, true, 8, cap == East ? 15 - stop : 15, s.Section, s.Width);
  }
  if (links & North) {
    PipeRun(t, false, cap == North ? stop : 0, 7, s.Section, s.Width);
  }
  if (links & South) {
    PipeRun(t, false, 8, cap == South ? 15 - stop : 15, s.Section, s.Width);
  }
  const int w = s.Width + 2;
  if (!straight) {
    PipeJoint(t, s);
  } else if (cap == 0) {
    // A collar halfway along, so that a long run reads as joined lengths of pipe.
    PipeRun(t, across, 7, 8, s.Collar, w);
  }
  // With stop = 4 the collar covers pixels 2 to 4, overlapping the first pixel of the run, and the
  // dark line at pixel 1 closes it. Pixel 0 stays backdrop.
  if (cap == West || cap == North) {
    PipeRun(t, cap == West, stop - 2, stop, s.Collar, w);
    PipeRun(t, cap == West, stop - 3, stop - 3, s.Outline, w);
  }
  // The mirror image of the other cap: collar at 11 to 13 and closing line at 14.
  if (cap == East || cap == South) {
    PipeRun(t, cap == East, 15 - stop, 17 - stop, s.Collar, w);
    PipeRun(t, cap == East, 18 - stop, 18 - stop, s.Outline, w);
  }
}

void PaintPipeFamily(TSheet& sheet, int base, const TPipeStyle& s) {
  struct TShape {
    int Links;
    int Cap;
  };
  // The position in this table is the tile's offset from base, for both pipe families. Reordering
  // or inserting a row changes which shape each tile index shows.
  const TShape shapes[15] = {
      {East | West, 0},
      {North | South, 0},
      {East | South, 0},
      {West | South, 0},
      {North | East, 0},
      {North | West, 0},
      {East | West | South, 0},
      {East | West | North, 0},
      {North | South | East, 0},
      {North | South | West, 0},
      {North | East | South | West, 0},
      {East | West, West},
      {East | West, East},
      {North | South, North},
      {North | South, South},
  };
  for (int i = 0; i < 15; ++i) {
    TTile t(sheet, base + i);
    PaintPipeShape(t, s, shapes[i].Links, shapes[i].Cap);
  }
  TTile valve(sheet, base + Tiles::PipeValve);
  PaintPipeShape(valve, s, East | West, 0);
  // A valve body on the run and its hand wheel above the pipe.
  const int top = 8 - s.Width / 2;
  // The body spans pixels 5 to 10 and so hides the ordinary collar that PaintPipeShape has just
  // put at 7 and 8.
  PipeRun(valve, true, 5, 10, s.Collar, s.Width + 2);
  valve.VLine(5, top - 1, 15 - top + 1, Gray0);
  valve.VLine(10, top - 1, 15 - top + 1, Gray0);
  valve.Fill(7, top - 1, 2, 1, Gray6);
  // The wheel takes the two rows above the stem. For the big pipe top is 3, so the wheel lies in
  // rows 1 and 0; a wider pipe would leave no room for it.
  valve.HLine(3, 12, top - 2, Red3);
  valve.HLine(3, 12, top - 3, Red4);
  valve.Dot(3, top - 2, Red1);
  valve.Dot(12, top - 2, Red1);
}

}  // namespace

void PaintPipes(TSheet& sheet) {
  PaintPipeFamily(sheet, Tiles::BigPipe, BigPipeStyle);
  PaintPipeFamily(sheet, Tiles::ThinPipe, ThinPipeStyle);
}

// ---- water ------------------------------------------------------------------------------------

namespace {

// Paints from row y0 down and leaves the rows above untouched, so callers prepare those
// themselves.
void WaterBody(TTile& t, int y0) {
  t.Fill(0, y0, 16, 16 - y0, Blue3);
  t.Speckle(0, y0, 16, 16 - y0, Blue2, 12, 181);
  const int glints[3][3] = {{2, 3, 4}, {9, 9, 5}, {4, 13, 3}};
  for (const auto& g : glints) {
    // Glints stay at least two rows below the top of the water. With y0 = 5 the one at row 3 is
    // dropped and those at rows 9 and 13 remain.
    if (g[1] >= y0 + 2) {
      t.HLine(g[0], g[0] + g[2], g[1], Blue4);
    }
  }
}

void WaterWave(TTile& t, int shift) {
  t.Clear(Backdrop);
  WaterBody(t, 5);
  for (int x = 0; x < 16; ++x) {
    // The wave repeats every eight pixels, twice per tile, so neighbouring tiles join. The crest
    // is at row 4 for three pixels, row 5 for two and row 6 for three; a shift of 4 moves it by
    // half a wave.
    const int phase = (x + shift) % 8;
    const int crest = phase < 3 ? 4 : phase < 5 ? 5 : 6;
    // The body was filled from row 5, so where the crest is at 6 this also erases the water
    // standing above it.
    t.VLine(x, 0, crest - 1, Backdrop);
    t.Dot(x, crest, Blue6);
    t.Dot(x, crest + 1, Blue5);
    t.Dot(x, crest + 2, Blue4);
  }
}

void DeepBody(TTile& t) {
  t.Clear(Blue2);
  t.Speckle(0, 0, 16, 16, Blue1, 25, 183);
  t.HLine(3, 6, 5, Blue3);
  t.HLine(10, 12, 12, Blue3);
}

void Stream(TTile& t, int x0, int x1, int seed) {
  for (int x = x0; x <= x1; ++x) {
    for (int y = 0; y < 16; ++y) {
      // Four rows share one hash value, which makes upright streaks, and x * 3 offsets them from
      // column to column so that they do not line up in bands.
      const unsigned h = Scatter(x, (y + x * 3) / 4, seed);
      t.Dot(x, y, h % 5 == 0 ? Blue6 : h % 3 == 0 ? Blue5 : Blue4);
    }
  }
  t.VLine(x0, 0, 15, Blue6);
  t.VLine(x1, 0, 15, Blue3);
}

void SandBed(TTile& t, int y0) {
  for (int y = y0; y < 16; ++y) {
    t.HLine(0, 15, y, Brown5);
  }
  for (int x = 0; x < 16; ++x) {
    // The ripple steps between rows y0 and y0 + 1 every three pixels. The speckle starts at y0 + 2
    // so that it cannot break up the ripple.
    t.Dot(x, y0 + ((x / 3) % 2), Brown6);
  }
  t.Speckle(0, y0 + 2, 16, 16 - y0 - 2, Brown4, 18, 187);
}

}  // namespace

void PaintWater(TSheet& sheet) {
  TTile surface(sheet, Tiles::WaterSurface);
  WaterWave(surface, 0);
  TTile surfaceB(sheet, Tiles::WaterSurfaceB);
  WaterWave(surfaceB, 4);
  TTile body(sheet, Tiles::Water);
  WaterBody(body, 0);
  TTile deep(sheet, Tiles::WaterDeep);
  DeepBody(deep);

  TTile bubbles(sheet, Tiles::WaterBubbles);
  WaterBody(bubbles, 0);
  bubbles.Ring(5, 11, 2, Blue6);
  bubbles.Ring(10, 6, 1, Blue6);
  bubbles.Dot(12, 2, Blue6);
  bubbles.Dot(6, 3, Blue5);

  TTile weeds(sheet, Tiles::WaterWeeds);
  WaterBody(weeds, 0);
  for (int i = 0; i < 4; ++i) {
    const int x = 2 + i * 4;
    // The blades start between rows 6 and 10. The last blade stands at column 14 and sways one
    // pixel to the right, so it still fits in the tile.
    const int top = 6 + static_cast<int>(Scatter(i, 8, 189) % 5);
    for (int y = top; y < 16; ++y) {
      weeds.Dot(x + ((y / 2) % 2), y, i % 2 ? Green2 : Green3);
    }
  }

  TTile fallTop(sheet, Tiles::WaterfallTop);
  fallTop.Clear(Backdrop);
  // The three waterfall tiles use the same columns and seed, so their streaks and edges match when
  // stacked.
  Stream(fallTop, 2, 13, 191);
  for (int x = 2; x <= 13; ++x) {
    fallTop.Dot(x, 0, Blue6);
    fallTop.Dot(x, 1, Blue5);
  }
  fallTop.Fill(0, 0, 2, 3, Blue3);
  fallTop.Fill(14, 0, 2, 3, Blue3);
  fallTop.HLine(0, 1, 0, Blue5);
  fallTop.HLine(14, 15, 0, Blue5);
  TTile fall(sheet, Tiles::Waterfall);
  fall.Clear(Backdrop);
  Stream(fall, 2, 13, 191);
  TTile foot(sheet, Tiles::WaterfallFoot);
  foot.Clear(Backdrop);
  Stream(foot, 2, 13, 191);
  WaterBody(foot, 7);
  for (int x = 0; x < 16; ++x) {
    // Spray begins at row 3 to 5 within the stream and two rows lower beside it. The largest value
    // is 7, so every column gets at least one pixel, and the spray hides the straight edge of the
    // pool at row 7.
    const int h = 3 + static_cast<int>(Scatter(x, 10, 193) % 3) + (x < 2 || x > 13 ? 2 : 0);
    foot.VLine(x, h, 7, (x + h) % 2 ? Gray8 : Blue6);
  }

  TTile sandBed(sheet, Tiles::WaterSandBed);
  WaterBody(sandBed, 0);
  SandBed(sandBed, 11);
  TTile seabed(sheet, Tiles::Seabed);
  SandBed(seabed, 0);
  // The order matters: the body colour is darkened first. Swapped, the ripple would turn to Brown5
  // and then be darkened again together with the body.
  seabed.Recolor(Brown5, Brown4);
  seabed.Recolor(Brown6, Brown5);
  seabed.Dot(5, 7, Rose1);
  seabed.Dot(6, 7, Rose1);
  seabed.Dot(5, 8, Rose0);

  TTile kelp(sheet, Tiles::Kelp);
  WaterBody(kelp, 0);
  for (int y = 0; y < 16; ++y) {
    // The stem changes column every four rows and repeats after eight, so kelp tiles can be
    // stacked without a jump.
    const int x = 7 + ((y / 4) % 2);
    kelp.Dot(x, y, Green2);
    kelp.Dot(x + 1, y, Green3);
    if (y % 4 == 1) {
      kelp.Dot(x - 1, y, Green3);
      kelp.Dot(x + 2, y + 1, Green4);
    }
  }

  TTile coral(sheet, Tiles::Coral);
  WaterBody(coral, 0);
  coral.Line(7, 15, 7, 6, Rose1);
  coral.Line(7, 10, 4, 7, Rose1);
  coral.Line(4, 7, 4, 4, Rose1);
  coral.Line(7, 9, 11, 6, Rose1);
  coral.Line(11, 6, 12, 3, Rose1);
  coral.Line(8, 15, 8, 8, Rose0);
  coral.Dot(4, 3, Red5);
  coral.Dot(12, 2, Red5);
  coral.Dot(7, 5, Red5);

  TTile ice(sheet, Tiles::IceSheet);
  ice.Clear(Backdrop);
  WaterBody(ice, 8);
  ice.Fill(0, 3, 16, 5, Blue5);
  ice.HLine(0, 15, 3, Blue6);
  ice.HLine(0, 15, 7, Blue3);
  ice.Line(3, 4, 6, 6, Blue6);
  ice.Line(10, 4, 12, 6, Blue4);

  TTile rapids(sheet, Tiles::Rapids);
  WaterWave(rapids, 2);
  // The foam starts at row 2, above the highest crest at row 4, so some flecks hang in the air
  // over the water.
  rapids.Speckle(0, 2, 16, 5, Gray8, 35, 197);
  rapids.Speckle(0, 6, 16, 4, Blue6, 30, 198);

  TTile lily(sheet, Tiles::LilyPad);
  WaterWave(lily, 0);
  lily.Fill(2, 4, 12, 2, Green3);
  lily.HLine(3, 12, 3, Green4);
  lily.HLine(3, 12, 6, Green1);
  lily.Dot(8, 4, Backdrop);
  lily.Dot(8, 5, Green1);
  lily.Dot(5, 2, Rose1);
  lily.Dot(6, 2, Rose1);
  lily.Dot(5, 1, Gray8);
  lily.Dot(6, 3, Gold3);
}

// ---- lava -------------------------------------------------------------------------------------

namespace {

void LavaBody(TTile& t, int y0) {
  t.Fill(0, y0, 16, 16 - y0, Red3);
  t.Speckle(0, y0, 16, 16 - y0, Red4, 20, 201);
  const int swirls[3][3] = {{1, 4, 5}, {8, 9, 6}, {3, 14, 4}};
  for (const auto& s : swirls) {
    // The same depth rule as for water glints. It also keeps the red line drawn one row above each
    // swirl below the top of the lava.
    if (s[1] >= y0 + 2) {
      t.HLine(s[0], s[0] + s[2], s[1], Gold2);
      t.HLine(s[0] + 1, s[0] + s[2] - 1, s[1] - 1, Red4);
    }
  }
}

void LavaWave(TTile& t, int shift) {
  t.Clear(Backdrop);
  LavaBody(t, 5);
  for (int x = 0; x < 16; ++x) {
    const int phase = (x + shift) % 8;
    // These are the same crest rows as in WaterWave, so both liquids stand at the same level in
    // their surface tiles.
    const int crest = phase < 3 ? 4 : phase < 5 ? 5 : 6;
    t.VLine(x, 0, crest - 1, Backdrop);
    t.Dot(x, crest, Gold4);
    t.Dot(x, crest + 1, Gold3);
    t.Dot(x, crest + 2, Red4);
  }
}

void BasaltBody(TTile& t) {
  t.Clear(Gray2);
  t.Speckle(0, 0, 16, 16, Gray1, 18, 205);
  t.Speckle(0, 0, 16, 16, Gray3, 12, 206);
}

// The glow marks two of the bends and is drawn last so that the lines do not cover it. Passing the
// same colour twice, as for basalt, gives plain cracks.
void Cracks(TTile& t, TInk ink, TInk glow) {
  t.Line(0, 5, 5, 7, ink);
  t.Line(5, 7, 7, 12, ink);
  t.Line(5, 7, 11, 4, ink);
  t.Line(11, 4, 15, 6, ink);
  t.Line(7, 12, 15, 13, ink);
  t.Dot(5, 7, glow);
  t.Dot(11, 4, glow);
}

void LavaStream(TTile& t) {
  for (int x = 3; x <= 12; ++x) {
    for (int y = 0; y < 16; ++y) {
      // Like the water stream, but with streaks of three rows, offset by two rows per column.
      const unsigned h = Scatter(x, (y + x * 2) / 3, 209);
      t.Dot(x, y, h % 5 == 0 ? Gold3 : h % 3 == 0 ? Red4 : Red3);
    }
  }
  t.VLine(3, 0, 15, Gold2);
  t.VLine(12, 0, 15, Red2);
}

}  // namespace

void PaintLava(TSheet& sheet) {
  TTile surface(sheet, Tiles::LavaSurface);
  LavaWave(surface, 0);
  TTile surfaceB(sheet, Tiles::LavaSurfaceB);
  LavaWave(surfaceB, 4);
  TTile body(sheet, Tiles::Lava);
  LavaBody(body, 0);
  TTile deep(sheet, Tiles::LavaDeep);
  deep.Clear(Red2);
  deep.Speckle(0, 0, 16, 16, Red1, 25, 211);
  deep.HLine(2, 6, 6, Red3);
  deep.HLine(9, 13, 12, Red3);

  TTile bubble(sheet, Tiles::LavaBubble);
  LavaBody(bubble, 0);
  bubble.Disc(8, 8, 4, Gold2);
  bubble.Disc(8, 8, 3, Gold3);
  bubble.Dot(7, 6, Gold4);
  bubble.Ring(8, 8, 4, Red1);

  TTile fallTop(sheet, Tiles::LavafallTop);
  fallTop.Clear(Backdrop);
  LavaStream(fallTop);
  fallTop.Fill(0, 0, 3, 3, Red3);
  fallTop.Fill(13, 0, 3, 3, Red3);
  fallTop.HLine(0, 15, 0, Gold3);
  TTile fall(sheet, Tiles::Lavafall);
  fall.Clear(Backdrop);
  LavaStream(fall);
  TTile foot(sheet, Tiles::LavafallFoot);
  foot.Clear(Backdrop);
  LavaStream(foot);
  LavaBody(foot, 7);
  for (int x = 0; x < 16; ++x) {
    // As at the waterfall's foot, h never passes 7. The side margin is three columns here because
    // the lava stream is narrower, columns 3 to 12.
    const int h = 3 + static_cast<int>(Scatter(x, 11, 213) % 3) + (x < 3 || x > 12 ? 2 : 0);
    foot.VLine(x, h, 7, (x + h) % 2 ? Gold4 : Gold3);
  }

  TTile basalt(sheet, Tiles::Basalt);
  BasaltBody(basalt);
  Cracks(basalt, Gray0, Gray0);
  TTile hot(sheet, Tiles::HotRock);
  BasaltBody(hot);
  Cracks(hot, Red3, Gold3);

  // Cooled rafts of rock drifting on the lava.
  TTile crust(sheet, Tiles::LavaCrust);
  LavaBody(crust, 0);
  // Centre x, centre y and radius. The dark rim is one pixel larger than the raft, so radius plus
  // one must still fit: the second raft's rim ends exactly at column 15.
  const int rafts[3][3] = {{4, 4, 3}, {11, 6, 3}, {6, 12, 2}};
  for (const auto& r : rafts) {
    crust.Disc(r[0], r[1], r[2] + 1, Red1);
    crust.Disc(r[0], r[1], r[2], Gray2);
    crust.HLine(r[0] - r[2] + 1, r[0] + r[2] - 1, r[1] - r[2], Gray3);
    crust.Dot(r[0], r[1], Gray1);
  }

  TTile embers(sheet, Tiles::Embers);
  embers.Clear(Backdrop);
  embers.Speckle(0, 0, 16, 16, Red1, 6, 215);
  embers.Dot(3, 12, Red4);
  embers.Dot(7, 5, Gold3);
  embers.Dot(12, 9, Red4);
  embers.Dot(10, 2, Gold2);
  embers.Dot(2, 3, Red3);
  embers.Dot(14, 14, Gold3);

  TTile vein(sheet, Tiles::MagmaVein);
  BasaltBody(vein);
  for (int x = 0; x < 16; ++x) {
    // The vein descends in steps of three columns and then jumps back up: columns 0 to 8 give rows
    // 6, 7 and 8, and column 9 returns to 6.
    const int y = 6 + ((x / 3) % 3);
    vein.Dot(x, y - 1, Red2);
    vein.Dot(x, y, Gold2);
    vein.Dot(x, y + 1, Red4);
    vein.Dot(x, y + 2, Red2);
  }

  TTile obsidian(sheet, Tiles::Obsidian);
  obsidian.Clear(Violet0);
  obsidian.Speckle(0, 0, 16, 16, Gray0, 25, 217);
  obsidian.Line(2, 13, 9, 2, Violet2);
  obsidian.Line(3, 13, 10, 2, Violet1);
  obsidian.Line(10, 14, 14, 8, Violet2);

  TTile smoke(sheet, Tiles::SmokeVent);
  BasaltBody(smoke);
  smoke.Fill(5, 12, 6, 4, Gray0);
  smoke.HLine(5, 10, 12, Red3);
  smoke.Disc(8, 8, 2, Gray4);
  smoke.Disc(6, 4, 2, Gray5);
  smoke.Disc(10, 2, 1, Gray6);

  TTile shards(sheet, Tiles::ObsidianShards);
  shards.Clear(Backdrop);
  shards.Line(4, 15, 4, 6, Violet1);
  shards.Line(5, 15, 5, 4, Violet2);
  shards.Line(6, 15, 6, 7, Violet1);
  shards.Line(10, 15, 10, 9, Violet2);
  shards.Line(11, 15, 11, 8, Violet3);
  shards.Dot(5, 4, Violet4);
  shards.Dot(11, 8, Violet4);
}

// ---- windows ----------------------------------------------------------------------------------

namespace {

// Windows are set into a copy of the stone tile, so that tile must already be on the sheet when
// PaintWindows runs.
void InStone(TTile& t) {
  t.CopyFrom(Tiles::Stone);
}

void Glass(TTile& t, int x, int y, int w, int h, TInk dark, TInk light) {
  t.Fill(x, y, w, h, dark);
  for (int j = y; j < y + h; ++j) {
    for (int i = x; i < x + w; ++i) {
      // Light streaks two pixels wide repeat every seven pixels along a row. Adding 32 keeps the
      // left side of % from going negative, which in C++ would give a negative remainder. At (4,
      // 3) the result is 5, dark; at (6, 3) it is 0, light.
      if ((i - j + 32) % 7 == 0 || (i - j + 32) % 7 == 1) {
        t.Dot(i, j, light);
      }
    }
  }
}

// The rectangle given is the glass alone. The frame lies one pixel outside it, so the caller must
// leave that margin.
void Opening(TTile& t, int x, int y, int w, int h, TInk dark, TInk light) {
  t.Frame(x - 1, y - 1, w + 2, h + 2, Gray0);
  Glass(t, x, y, w, h, dark, light);
}

void Sill(TTile& t, int x0, int x1, int y) {
  t.HLine(x0, x1, y, Gray7);
  t.HLine(x0, x1, y + 1, Gray4);
}

void SmallWindow(TTile& t, TInk dark, TInk light, TInk bars) {
  InStone(t);
  Opening(t, 4, 3, 8, 8, dark, light);
  t.VLine(7, 3, 10, bars);
  t.HLine(4, 11, 6, bars);
  // The frame ends at row 11, so the sill sits directly beneath it.
  Sill(t, 3, 12, 12);
}

// Pixel (x, y) of a window 2 x 2 tiles large; the glass is the square 4..27.
void BigWindowPart(TTile& t, int part) {
  InStone(t);
  // Parts 0 to 3 run left to right, then top to bottom. The offsets turn tile pixels into window
  // pixels from 0 to 31, so the streaks and bars continue across the four tiles.
  const int ox = (part % 2) * 16;
  const int oy = (part / 2) * 16;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const int gx = ox + x;
      const int gy = oy + y;
      if (gx < 3 || gx > 28 || gy < 3 || gy > 28) {
        continue;
      }
      TInk ink = ((gx - gy + 64) % 9 < 2) ? Blue2 : Blue1;
      if (gx == 3 || gx == 28 || gy == 3 || gy == 28) {
        ink = Gray0;
      } else if (gx == 15 || gx == 16 || gy == 15 || gy == 16) {
        ink = (gx == 16 || gy == 16) ? Gray3 : Gray5;
      }
      t.Dot(x, y, ink);
    }
  }
  // Only the lower tiles carry the sill. Row 13 there is row 29 of the window, just under the
  // frame at 28, and the two halves together span columns 2 to 29.
  if (part >= 2) {
    Sill(t, part == 2 ? 2 : 0, part == 2 ? 15 : 13, 13);
  }
}

}  // namespace

void PaintWindows(TSheet& sheet) {
  TTile small(sheet, Tiles::WindowSmall);
  SmallWindow(small, Blue1, Blue2, Gray3);
  TTile lit(sheet, Tiles::WindowLit);
  SmallWindow(lit, Gold2, Gold3, Brown1);
  lit.Dot(5, 4, Gold4);

  TTile archTop(sheet, Tiles::ArchWindowTop);
  InStone(archTop);
  for (int y = 4; y < 16; ++y) {
    for (int x = 3; x <= 12; ++x) {
      // Doubled coordinates again, centring the arch between columns 7 and 8 and rows 9 and 10.
      // The limits 100 and 144 stand for radii of 5 and 6 pixels. In row 5 this gives glass at
      // columns 6 to 9 and rim out to 4 and 11.
      const int dx = 2 * x - 15;
      const int dy = 2 * y - 19;
      // From row 9 down both tests pass, so the round head turns into straight sides and the
      // column limits alone separate glass from rim.
      const bool inside = y >= 9 || dx * dx + dy * dy <= 100;
      const bool rim = y >= 9 || dx * dx + dy * dy <= 144;
      if (inside && x >= 4 && x <= 11) {
        archTop.Dot(x, y, ((x - y + 32) % 7 < 2) ? Blue2 : Blue1);
      } else if (rim) {
        archTop.Dot(x, y, Gray0);
      }
    }
  }
  archTop.VLine(3, 9, 15, Gray0);
  archTop.VLine(12, 9, 15, Gray0);
  archTop.VLine(7, 6, 15, Gray3);
  TTile archBottom(sheet, Tiles::ArchWindowBottom);
  InStone(archBottom);
  // The dark rectangle is laid first, and the smaller glass leaves it visible as the side frames
  // and bottom row. There is no top frame, because the glass continues from the tile above.
  archBottom.Fill(3, 0, 10, 12, Gray0);
  Glass(archBottom, 4, 0, 8, 11, Blue1, Blue2);
  archBottom.VLine(7, 0, 10, Gray3);
  Sill(archBottom, 2, 13, 12);

  for (int part = 0; part < 4; ++part) {
    TTile big(sheet, Tiles::BigWindowTopLeft + part);
    BigWindowPart(big, part);
  }

  TTile stained(sheet, Tiles::StainedGlass);
  InStone(stained);
  stained.Fill(3, 2, 10, 12, Gray0);
  const TInk panes[4] = {Red3, Blue3, Gold3, Green3};
  for (int y = 3; y < 13; ++y) {
    for (int x = 4; x < 12; ++x) {
      // Cells are four columns by five rows, and the (x + y) / 6 term shifts the colour
      // diagonally, so it can change within a cell. At (4, 3) the sum is 1, blue; at (8, 8) it is
      // 1 + 2 + 2 = 5, which wraps to blue again.
      const int pane = ((x - 4) / 4 + (y - 3) / 5 * 2 + ((x + y) / 6)) % 4;
      // The last column and row of each cell are skipped, so the dark fill shows through as the
      // leading between panes.
      if ((x - 4) % 4 != 3 && (y - 3) % 5 != 4) {
        stained.Dot(x, y, panes[pane]);
      }
    }
  }
  stained.Dot(4, 3, Gray8);
  Sill(stained, 2, 13, 14);

  TTile barred(sheet, Tiles::BarredWindow);
  InStone(barred);
  Opening(barred, 4, 3, 8, 8, Gray0, Gray1);
  for (int x = 5; x <= 11; x += 2) {
    barred.VLine(x, 3, 10, Gray5);
  }
  barred.HLine(4, 11, 3, Gray6);
  Sill(barred, 3, 12, 12);

  TTile round(sheet, Tiles::RoundWindow);
  InStone(round);
  round.Disc(8, 8, 6, Gray0);
  round.Disc(8, 8, 5, Blue1);
  round.Line(5, 11, 10, 4, Blue2);
  round.VLine(8, 3, 13, Gray3);
  round.HLine(3, 13, 8, Gray3);
  round.Ring(8, 8, 6, Gray7);

  TTile shutters(sheet, Tiles::Shutters);
  InStone(shutters);
  shutters.Frame(3, 2, 10, 11, Gray0);
  for (int y = 3; y < 12; ++y) {
    shutters.HLine(4, 11, y, y % 2 ? Brown3 : Brown2);
  }
  // The dark and light lines side by side mark where the two leaves meet.
  shutters.VLine(7, 3, 11, Brown0);
  shutters.VLine(8, 3, 11, Brown4);
  Sill(shutters, 2, 13, 13);

  TTile curtains(sheet, Tiles::Curtains);
  SmallWindow(curtains, Gold2, Gold3, Brown1);
  // The curtains are laid over a finished lit window and stay within its glass, columns 4 to 11,
  // so frame and sill remain visible.
  curtains.Fill(4, 3, 2, 8, Red2);
  curtains.Fill(10, 3, 2, 8, Red2);
  curtains.VLine(5, 3, 10, Red3);
  curtains.VLine(10, 3, 10, Red3);
  curtains.HLine(4, 11, 3, Red1);

  TTile broken(sheet, Tiles::BrokenWindow);
  SmallWindow(broken, Blue1, Blue2, Gray3);
  // This hole spans rows 4 to 6, so it also removes the right half of the cross bar at row 6.
  broken.Fill(8, 4, 4, 3, Gray0);
  broken.Fill(5, 7, 2, 3, Gray0);
  broken.Line(8, 7, 11, 10, Gray6);
  broken.Dot(8, 4, Gray6);

  TTile porthole(sheet, Tiles::Porthole);
  // Copies the plate with mask 0, so PaintMetal has to run on the sheet before this function.
  porthole.CopyFrom(Tiles::Metal);
  porthole.Disc(8, 8, 6, Gray3);
  porthole.Disc(8, 8, 4, Blue1);
  porthole.Line(6, 10, 10, 6, Blue3);
  porthole.Ring(8, 8, 6, Gray7);
  // The bolts sit six pixels from the centre, on the ring, and must be drawn after it.
  const int bolts[4][2] = {{8, 2}, {8, 14}, {2, 8}, {14, 8}};
  for (const auto& b : bolts) {
    porthole.Dot(b[0], b[1], Gray8);
  }

  TTile slit(sheet, Tiles::ArrowSlit);
  InStone(slit);
  // The slit uses columns 7 and 8 and its arm rows 7 and 8, which centres the cross in the tile.
  slit.Fill(7, 2, 2, 12, Gray0);
  slit.Fill(5, 7, 6, 2, Gray0);
  slit.VLine(6, 2, 13, Gray3);
  slit.HLine(4, 11, 6, Gray3);
}
