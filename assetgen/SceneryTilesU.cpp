// Things that stand in front of the background: ladders, ropes, fences, decorations, trees and
// machinery.
#include "assetgen/TileFamiliesU.h"
#include "assetgen/TileIndexU.h"

#include <algorithm>

// ---- ladders, ropes, chains and vines ---------------------------------------------------------

namespace {

// Rails at 2..3 and 12..13, a rung every four rows; `first` and `last` limit the rails.
void LadderPart(TTile& t, int first, int last, TInk light, TInk body, TInk shade) {
  // The clear wipes the whole tile, so feet, caps and other details have to be painted after
  // LadderPart has run.
  t.Clear(Backdrop);
  for (int y = first; y <= last; ++y) {
    t.Dot(2, y, light);
    t.Dot(3, y, shade);
    t.Dot(12, y, light);
    t.Dot(13, y, shade);
  }
  // Rungs sit at the fixed rows 2, 6, 10 and 14 whatever the limits, so rungs keep their four-row
  // spacing from one tile to the next: row 14 is followed by row 2 of the tile below.
  for (int y = 2; y < 16; y += 4) {
    // The upper row of the rung alone decides whether it is drawn. With first = 4 the rung at row
    // 2 is dropped; with last = 14 the rung at 14 stays and its lower row lands on row 15, one
    // past the rails.
    if (y >= first && y <= last) {
      t.HLine(4, 11, y, light);
      t.HLine(4, 11, y + 1, body);
    }
  }
}

// Gets the twist from the tile row rather than the distance from y0, so a short strand shows the
// same pattern on the same rows as a full one. Of three rows, the first has its highlight on the
// left, the second on the right and the third has none.
void RopeStrand(TTile& t, int y0, int y1) {
  for (int y = y0; y <= y1; ++y) {
    const int phase = y % 3;
    t.Dot(7, y, phase == 0 ? Brown5 : Brown4);
    t.Dot(8, y, phase == 1 ? Brown5 : Brown3);
  }
}

// Counts the pattern from y0, so a chain starts with the top of a ring wherever it begins. One
// period is eight rows, five of ring and three of bar, and a run over rows 0..15 holds two whole
// periods and repeats cleanly when stacked.
void ChainLinks(TTile& t, int y0, int y1) {
  for (int y = y0; y <= y1; ++y) {
    const int phase = (y - y0) % 8;
    if (phase < 5) {
      // A link seen face on: a ring.
      const bool end = phase == 0 || phase == 4;
      // The middle rows of a ring are first filled with Backdrop, which leaves columns 7 and 8 as
      // the hole; the sides at 6 and 9 are then put back on top.
      t.HLine(6, 9, y, end ? Gray6 : Backdrop);
      if (!end) {
        t.Dot(6, y, Gray6);
        t.Dot(9, y, Gray4);
      }
    } else {
      // A link seen edge on: a bar.
      t.Dot(7, y, Gray7);
      t.Dot(8, y, Gray5);
    }
  }
}

// The stem steps between columns 7 and 8 every four rows and grows a leaf on the third row of each
// step, on the side it leans to: row 2 has x = 7 and leaves at 6 and 5, row 6 has x = 8 and leaves
// at 9 and 10. The pattern repeats after eight rows, so full tiles stack without a break.
void VineStem(TTile& t, int y0, int y1) {
  for (int y = y0; y <= y1; ++y) {
    const int x = 7 + ((y / 4) % 2);
    t.Dot(x, y, Green2);
    if (y % 4 == 2) {
      const int side = (y / 4) % 2 ? 1 : -1;
      t.Dot(x + side, y, Green3);
      t.Dot(x + 2 * side, y - 1, Green4);
      t.Dot(x + 2 * side, y, Green3);
    }
  }
}

}  // namespace

// Paints climbables as a top piece, a repeating middle and an end, sharing the same columns so
// that they line up when stacked; the rope ladder has a single tile. The helpers draw the
// repeating part, and caps, knots and feet go over it afterwards.
void PaintClimbables(TSheet& sheet) {
  TTile top(sheet, Tiles::LadderTop);
  LadderPart(top, 1, 15, Brown4, Brown3, Brown2);
  top.HLine(2, 3, 0, Brown5);
  top.HLine(12, 13, 0, Brown5);
  TTile ladder(sheet, Tiles::Ladder);
  LadderPart(ladder, 0, 15, Brown4, Brown3, Brown2);
  TTile bottom(sheet, Tiles::LadderBottom);
  // Stopping the rails at row 14 leaves row 15 for the two wider feet painted next.
  LadderPart(bottom, 0, 14, Brown4, Brown3, Brown2);
  bottom.HLine(1, 4, 15, Brown1);
  bottom.HLine(11, 14, 15, Brown1);

  TTile ropeLadder(sheet, Tiles::RopeLadder);
  ropeLadder.Clear(Backdrop);
  for (int y = 0; y < 16; ++y) {
    // Both ropes shift one column every two rows, between 2 and 3 and between 12 and 13. The wave
    // is four rows long, so it closes exactly over the 16 rows of the tile.
    ropeLadder.Dot(2 + ((y / 2) % 2), y, Brown5);
    ropeLadder.Dot(12 + ((y / 2) % 2), y, Brown5);
  }
  for (int y = 3; y < 16; y += 6) {
    ropeLadder.HLine(3, 12, y, Brown3);
    ropeLadder.HLine(3, 12, y + 1, Brown1);
  }

  TTile steelTop(sheet, Tiles::SteelLadderTop);
  LadderPart(steelTop, 4, 15, Gray7, Gray6, Gray4);
  steelTop.Ring(2, 4, 2, Gray7);
  steelTop.Ring(13, 4, 2, Gray7);
  steelTop.Fill(0, 4, 16, 12, Backdrop);
  LadderPart(steelTop, 4, 15, Gray7, Gray6, Gray4);
  for (int x = 0; x < 16; ++x) {
    if (x <= 4 || x >= 11) {
      steelTop.Dot(x, 1, Gray7);
    }
  }
  steelTop.VLine(0, 1, 4, Gray6);
  steelTop.VLine(15, 1, 4, Gray4);
  steelTop.VLine(2, 1, 4, Gray7);
  steelTop.VLine(13, 1, 4, Gray4);
  TTile steel(sheet, Tiles::SteelLadder);
  LadderPart(steel, 0, 15, Gray7, Gray6, Gray4);
  TTile steelBottom(sheet, Tiles::SteelLadderBottom);
  // With last = 13 the rung at row 14 is left out, which keeps rows 14 and 15 free for the two
  // foot plates.
  LadderPart(steelBottom, 0, 13, Gray7, Gray6, Gray4);
  steelBottom.Fill(1, 14, 4, 2, Gray3);
  steelBottom.Fill(11, 14, 4, 2, Gray3);

  TTile ropeTop(sheet, Tiles::RopeTop);
  ropeTop.Clear(Backdrop);
  ropeTop.Fill(3, 0, 10, 2, Gray5);
  ropeTop.HLine(3, 12, 0, Gray7);
  ropeTop.Ring(8, 4, 2, Gray6);
  RopeStrand(ropeTop, 7, 15);
  // The knot goes on after the strand because it covers the strand's first two rows, 7 and 8.
  ropeTop.Fill(6, 7, 4, 2, Brown5);
  TTile rope(sheet, Tiles::Rope);
  rope.Clear(Backdrop);
  RopeStrand(rope, 0, 15);
  TTile ropeEnd(sheet, Tiles::RopeEnd);
  ropeEnd.Clear(Backdrop);
  RopeStrand(ropeEnd, 0, 9);
  ropeEnd.Fill(6, 9, 4, 2, Brown5);
  ropeEnd.Line(6, 11, 5, 14, Brown4);
  ropeEnd.Line(8, 11, 8, 15, Brown4);
  ropeEnd.Line(9, 11, 11, 13, Brown4);

  TTile chainTop(sheet, Tiles::ChainTop);
  chainTop.Clear(Backdrop);
  chainTop.Fill(4, 0, 8, 3, Gray4);
  chainTop.HLine(4, 11, 0, Gray6);
  chainTop.Dot(5, 1, Gray7);
  chainTop.Dot(10, 1, Gray7);
  ChainLinks(chainTop, 3, 15);
  TTile chain(sheet, Tiles::Chain);
  chain.Clear(Backdrop);
  ChainLinks(chain, 0, 15);
  TTile hook(sheet, Tiles::ChainHook);
  hook.Clear(Backdrop);
  // Eight rows are exactly one ring and one bar, so the shank can start at row 8 straight below a
  // finished link.
  ChainLinks(hook, 0, 7);
  hook.VLine(7, 8, 12, Gray7);
  hook.VLine(8, 8, 12, Gray5);
  hook.Line(7, 13, 5, 13, Gray6);
  hook.Line(4, 12, 4, 10, Gray6);
  hook.Dot(8, 13, Gray5);

  TTile vineTop(sheet, Tiles::VineTop);
  vineTop.Clear(Backdrop);
  vineTop.Fill(3, 0, 10, 3, Green2);
  vineTop.HLine(3, 12, 0, Green3);
  vineTop.Speckle(3, 0, 10, 3, Green4, 25, 221);
  VineStem(vineTop, 3, 15);
  TTile vine(sheet, Tiles::Vine);
  vine.Clear(Backdrop);
  VineStem(vine, 0, 15);
  TTile vineEnd(sheet, Tiles::VineEnd);
  vineEnd.Clear(Backdrop);
  VineStem(vineEnd, 0, 9);
  vineEnd.Line(8, 10, 9, 12, Green2);
  vineEnd.Dot(8, 13, Green2);
  vineEnd.Dot(7, 12, Green3);
}

// ---- fences and railings ----------------------------------------------------------------------

namespace {

// The post takes columns x..x+2, so x may be at most 13. The light line on row 3 comes last
// because it has to cross both the bright left edge and the dark right edge, with the single dot
// on row 2 forming the tip above it.
void WoodPost(TTile& t, int x) {
  t.Fill(x, 3, 3, 13, Brown3);
  t.VLine(x, 3, 15, Brown4);
  t.VLine(x + 2, 3, 15, Brown1);
  t.Dot(x + 1, 2, Brown4);
  t.HLine(x, x + 2, 3, Brown4);
}

// The rows are fixed at 5, 6, 10 and 11, so the rails of neighbouring fence tiles meet whatever
// columns each tile covers.
void WoodRails(TTile& t, int x0, int x1) {
  t.HLine(x0, x1, 5, Brown4);
  t.HLine(x0, x1, 6, Brown2);
  t.HLine(x0, x1, 10, Brown4);
  t.HLine(x0, x1, 11, Brown2);
}

// Draws the two cross rails first and then pickets three columns wide with a one-column gap, so
// the pickets hide the rails behind them.
void Pickets(TTile& t, int x0, int x1) {
  t.HLine(x0, x1, 7, Gray5);
  t.HLine(x0, x1, 12, Gray5);
  // The test lets through whole pickets and no partial ones. For 0..15 they start at 0, 4, 8 and
  // 12 and column 15 is left as the gap before the next tile; for 1..15 they start at 1, 5, 9 and
  // 13.
  for (int x = x0; x + 2 <= x1; x += 4) {
    t.Fill(x, 4, 3, 12, Gray7);
    t.VLine(x + 2, 4, 15, Gray6);
    t.Dot(x + 1, 3, Gray8);
    // The corners of row 4 go back to Backdrop after the fill, so the picket narrows from three
    // columns to one and ends in the dot on row 3.
    t.Dot(x, 4, Backdrop);
    t.Dot(x + 2, 4, Backdrop);
    t.Dot(x + 1, 4, Gray8);
  }
}

// Bars start one column in from x0 because the gold tip is three columns wide on row 2 and reaches
// x - 1. With x0 = 3 the first bar is at 4 and its tip begins at 3, just clear of a post on
// columns 0..2.
void IronBars(TTile& t, int x0, int x1) {
  t.HLine(x0, x1, 4, Gray4);
  t.HLine(x0, x1, 13, Gray4);
  t.HLine(x0, x1, 14, Gray3);
  for (int x = x0 + 1; x <= x1; x += 4) {
    t.VLine(x, 2, 15, Gray4);
    t.Dot(x, 1, Gold2);
    t.Dot(x - 1, 2, Gold1);
    t.Dot(x + 1, 2, Gold1);
    // Has to follow the bar, whose top end is on this same row, or the centre of the tip would
    // turn grey.
    t.Dot(x, 2, Gold3);
  }
}

// The post body covers columns x..x+2, with the gold knob centred over the middle one.
void IronPostAt(TTile& t, int x) {
  t.Fill(x, 3, 3, 13, Gray3);
  t.VLine(x, 3, 15, Gray5);
  t.Disc(x + 1, 2, 1, Gold2);
  t.Dot(x + 1, 1, Gold3);
}

// Uprights stand at x0 + 3 and then every eight columns. Over 0..15 that gives 3 and 11, and the
// next tile continues with 19, so a row of middle tiles keeps an even spacing.
void Railing(TTile& t, int x0, int x1) {
  t.HLine(x0, x1, 3, Gray7);
  t.HLine(x0, x1, 4, Gray5);
  t.HLine(x0, x1, 14, Gray5);
  for (int x = x0 + 3; x <= x1; x += 8) {
    t.VLine(x, 5, 13, Gray6);
  }
}

}  // namespace

// Each family shares its rail rows between left, middle and right tiles so that they join at the
// seams. Rails or bars are painted before the posts, because the posts have to cover the rail
// ends.
void PaintFences(TSheet& sheet) {
  TTile left(sheet, Tiles::FenceLeft);
  left.Clear(Backdrop);
  WoodRails(left, 2, 15);
  WoodPost(left, 0);
  TTile middle(sheet, Tiles::Fence);
  middle.Clear(Backdrop);
  WoodRails(middle, 0, 15);
  WoodPost(middle, 7);
  TTile right(sheet, Tiles::FenceRight);
  right.Clear(Backdrop);
  // The rail runs up to column 13, under the first column of the post that covers 13..15, so no
  // gap can show between them.
  WoodRails(right, 0, 13);
  WoodPost(right, 13);
  TTile post(sheet, Tiles::FencePost);
  post.Clear(Backdrop);
  WoodPost(post, 6);
  post.Fill(5, 14, 5, 2, Brown1);

  TTile picketLeft(sheet, Tiles::PicketLeft);
  picketLeft.Clear(Backdrop);
  Pickets(picketLeft, 1, 15);
  picketLeft.VLine(0, 6, 15, Gray4);
  TTile picket(sheet, Tiles::Picket);
  picket.Clear(Backdrop);
  Pickets(picket, 0, 15);
  TTile picketRight(sheet, Tiles::PicketRight);
  picketRight.Clear(Backdrop);
  Pickets(picketRight, 0, 14);
  picketRight.HLine(13, 15, 7, Backdrop);
  picketRight.HLine(13, 15, 12, Backdrop);
  picketRight.VLine(15, 6, 15, Gray4);

  TTile gate(sheet, Tiles::Gate);
  gate.Clear(Backdrop);
  gate.Frame(1, 3, 14, 13, Brown4);
  gate.Frame(2, 4, 12, 11, Brown2);
  gate.Line(2, 14, 13, 4, Brown4);
  gate.Line(3, 14, 13, 5, Brown2);
  gate.Dot(12, 9, Gray6);
  gate.Dot(12, 10, Gray6);

  TTile ironLeft(sheet, Tiles::IronFenceLeft);
  ironLeft.Clear(Backdrop);
  IronBars(ironLeft, 3, 15);
  IronPostAt(ironLeft, 0);
  TTile iron(sheet, Tiles::IronFence);
  iron.Clear(Backdrop);
  IronBars(iron, 0, 15);
  TTile ironRight(sheet, Tiles::IronFenceRight);
  ironRight.Clear(Backdrop);
  IronBars(ironRight, 0, 12);
  IronPostAt(ironRight, 13);
  TTile ironPost(sheet, Tiles::IronPost);
  ironPost.Clear(Backdrop);
  IronPostAt(ironPost, 6);
  ironPost.Fill(4, 14, 7, 2, Gray4);

  TTile railLeft(sheet, Tiles::RailLeft);
  railLeft.Clear(Backdrop);
  Railing(railLeft, 1, 15);
  railLeft.Fill(0, 2, 2, 14, Gray6);
  railLeft.VLine(1, 2, 15, Gray4);
  TTile rail(sheet, Tiles::Rail);
  rail.Clear(Backdrop);
  Railing(rail, 0, 15);
  TTile railRight(sheet, Tiles::RailRight);
  railRight.Clear(Backdrop);
  Railing(railRight, 0, 14);
  railRight.Fill(14, 2, 2, 14, Gray6);
  railRight.VLine(15, 2, 15, Gray4);

  TTile wire(sheet, Tiles::BarbedWire);
  wire.Clear(Backdrop);
  for (int x = 0; x < 16; ++x) {
    // The strand moves between rows 6 and 7 every two columns. Four columns make one wave, so the
    // right edge continues into the next tile; the lower strand has the same wave shifted by one
    // column.
    wire.Dot(x, 6 + ((x / 2) % 2), Gray5);
    wire.Dot(x, 11 + (((x + 1) / 2) % 2), Gray5);
  }
  const int barbs[4][2] = {{3, 6}, {11, 6}, {7, 11}, {15, 11}};
  for (const auto& b : barbs) {
    wire.Line(b[0] - 1, b[1] - 1, b[0] + 1, b[1] + 2, Gray7);
    wire.Line(b[0] + 1, b[1] - 1, b[0] - 1, b[1] + 2, Gray7);
  }
}

// ---- indoor decorations -----------------------------------------------------------------------

namespace {

// Starts a decoration from the pixels of the BackWall tile, so that tile has to be painted on the
// sheet before PaintIndoorDecor runs. A later change to BackWall appears in these decorations only
// when they are painted again.
void OnBackWall(TTile& t) {
  t.CopyFrom(Tiles::BackWall);
}

// Fills rows top..top + 5 from the outside in: the red body, the gold tip, a wider red band, then
// the bright core, which would vanish under the red if it came earlier. The torch uses top = 1, so
// the flame ends on row 6, directly above the handle on row 7.
void Flame(TTile& t, int cx, int top) {
  t.Fill(cx - 1, top + 2, 3, 4, Red4);
  t.Dot(cx, top, Gold3);
  t.Fill(cx - 1, top + 1, 3, 1, Gold2);
  t.Fill(cx - 2, top + 3, 5, 2, Red4);
  t.Fill(cx, top + 2, 1, 3, Gold4);
  t.Dot(cx - 1, top + 4, Gold3);
}

// A book is one column wide and grows upwards from bottom. The gold mark is on the second row from
// its top, so height has to be at least 2 for the mark to stay on the book.
void Book(TTile& t, int x, int bottom, int height, TInk cover) {
  t.VLine(x, bottom - height + 1, bottom, cover);
  t.Dot(x, bottom - height + 2, Gold3);
}

}  // namespace

// Most tiles here begin as a copy of the back wall, so a decoration shows the wall around it; the
// bookshelf fills its whole tile instead. Within a tile the order of strokes matters, as later
// ones cover earlier ones.
void PaintIndoorDecor(TSheet& sheet) {
  TTile torch(sheet, Tiles::Torch);
  OnBackWall(torch);
  torch.Fill(7, 7, 2, 7, Brown3);
  torch.VLine(7, 7, 13, Brown4);
  torch.Fill(5, 12, 6, 2, Gray4);
  torch.HLine(5, 10, 12, Gray6);
  Flame(torch, 7, 1);
  torch.Dot(8, 7, Gray0);

  TTile lantern(sheet, Tiles::Lantern);
  OnBackWall(lantern);
  lantern.VLine(8, 0, 3, Gray5);
  lantern.Fill(5, 4, 6, 2, Gray3);
  lantern.Fill(5, 6, 6, 7, Gold3);
  lantern.Fill(7, 7, 2, 4, Gold4);
  lantern.Frame(4, 6, 8, 8, Gray0);
  lantern.VLine(8, 6, 13, Gray3);
  lantern.HLine(5, 10, 13, Gray3);

  TTile candles(sheet, Tiles::Candles);
  OnBackWall(candles);
  const int candle[3][2] = {{4, 8}, {8, 6}, {12, 9}};
  for (const auto& c : candle) {
    // Each entry gives a column and the top row of the wax. The height 14 - c[1] brings every
    // candle down to row 13, on top of the dish at row 14: the middle one, {8, 6}, is eight rows
    // tall, with its wick on row 5 and its flame on rows 4 and 3.
    candles.Fill(c[0] - 1, c[1], 2, 14 - c[1], Gray8);
    candles.VLine(c[0], c[1], 13, Gray7);
    candles.Dot(c[0] - 1, c[1] - 1, Gray0);
    candles.Dot(c[0] - 1, c[1] - 2, Gold3);
    candles.Dot(c[0] - 1, c[1] - 3, Gold4);
  }
  candles.HLine(1, 14, 14, Gold1);
  candles.HLine(2, 13, 15, Gold0);

  TTile bannerTop(sheet, Tiles::BannerTop);
  OnBackWall(bannerTop);
  bannerTop.HLine(1, 14, 1, Brown4);
  bannerTop.HLine(1, 14, 2, Brown2);
  bannerTop.Dot(0, 1, Gold3);
  bannerTop.Dot(15, 1, Gold3);
  bannerTop.Fill(3, 3, 10, 13, Red2);
  bannerTop.VLine(3, 3, 15, Gold2);
  bannerTop.VLine(12, 3, 15, Gold2);
  bannerTop.Disc(8, 10, 2, Gold3);
  bannerTop.Dot(7, 9, Gold4);
  TTile bannerBottom(sheet, Tiles::BannerBottom);
  OnBackWall(bannerBottom);
  for (int y = 0; y < 12; ++y) {
    // The V-shaped cut is centred between columns 7 and 8 and widens by one column on each side
    // per row. Row 6 gives notch 0, an empty range that cuts nothing; row 7 removes columns 7 and
    // 8; row 10 removes 4..11 and leaves just the gold edges.
    const int notch = y < 6 ? -1 : y - 6;
    for (int x = 3; x <= 12; ++x) {
      if (notch >= 0 && x >= 8 - notch && x <= 7 + notch) {
        continue;
      }
      bannerBottom.Dot(x, y, (x == 3 || x == 12) ? Gold2 : Red2);
    }
  }
  bannerBottom.HLine(4, 11, 2, Red3);
  // On row 11 notch is 5 and the cut covers columns 3..12, so the loop paints nothing there; these
  // two dots put the tips of the banner back.
  bannerBottom.Dot(3, 11, Gold2);
  bannerBottom.Dot(12, 11, Gold2);

  TTile painting(sheet, Tiles::Painting);
  OnBackWall(painting);
  painting.Fill(2, 3, 12, 10, Gold1);
  painting.Bevel(2, 3, 12, 10, Gold3, Gold0);
  painting.Fill(4, 5, 8, 6, Blue4);
  painting.Fill(4, 9, 8, 2, Green2);
  painting.HLine(5, 9, 8, Green3);
  painting.Dot(10, 6, Gold4);

  TTile shelf(sheet, Tiles::Bookshelf);
  shelf.Clear(Brown1);
  shelf.Frame(0, 0, 16, 16, Brown3);
  shelf.HLine(0, 15, 7, Brown3);
  shelf.HLine(0, 15, 8, Brown0);
  const TInk covers[6] = {Red2, Blue2, Green2, Gold1, Violet2, Red3};
  for (int i = 0; i < 12; ++i) {
    // Skips column 7, so the books fill columns 1..6 and 8..13 with a gap in the middle.
    const int x = 1 + i + (i > 5 ? 1 : 0);
    // A remainder of 0..2 gives upper books of three to five rows and lower ones of four to six.
    // They end on rows 6 and 14, and the tallest reach rows 2 and 9, clear of the frame and of the
    // board on rows 7 and 8.
    Book(shelf, x, 6, 3 + static_cast<int>(Scatter(i, 12, 231) % 3), covers[i % 6]);
    // Starting three colours further on keeps the book below from having the same cover as the one
    // above it.
    Book(shelf, x, 14, 4 + static_cast<int>(Scatter(i, 13, 231) % 3), covers[(i + 3) % 6]);
  }

  TTile shield(sheet, Tiles::WallShield);
  OnBackWall(shield);
  for (int y = 2; y <= 14; ++y) {
    // Full width down to row 8, then a taper to a point. Multiplying before dividing keeps the
    // slope in whole numbers: row 10 gives 5 - 10 / 6 = 4, row 12 gives 5 - 20 / 6 = 2, and row 14
    // gives 0, where the two edge dots at columns 8 and 7 form the point.
    const int half = y < 9 ? 5 : 5 - (y - 8) * 5 / 6;
    shield.HLine(8 - half, 7 + half, y, Blue2);
    shield.Dot(8 - half, y, Gold2);
    shield.Dot(7 + half, y, Gold1);
  }
  shield.HLine(3, 12, 2, Gold3);
  shield.VLine(7, 3, 12, Gold3);
  shield.HLine(4, 11, 6, Gold3);

  TTile swords(sheet, Tiles::Swords);
  OnBackWall(swords);
  swords.Line(3, 2, 12, 11, Gray7);
  swords.Line(12, 2, 3, 11, Gray7);
  swords.Line(4, 2, 12, 10, Gray5);
  swords.Line(11, 2, 3, 10, Gray5);
  swords.Line(11, 13, 14, 10, Gold2);
  swords.Line(4, 13, 1, 10, Gold2);
  swords.Line(13, 13, 14, 14, Brown3);
  swords.Line(2, 13, 1, 14, Brown3);

  TTile skull(sheet, Tiles::SkullShelf);
  OnBackWall(skull);
  skull.Disc(8, 6, 4, Gray7);
  skull.Fill(6, 9, 5, 2, Gray7);
  skull.Fill(6, 5, 2, 2, Gray0);
  skull.Fill(9, 5, 2, 2, Gray0);
  skull.Dot(8, 8, Gray3);
  skull.HLine(2, 13, 11, Brown4);
  skull.HLine(2, 13, 12, Brown2);
  skull.Dot(4, 13, Brown1);
  skull.Dot(11, 13, Brown1);

  TTile plant(sheet, Tiles::PottedPlant);
  OnBackWall(plant);
  plant.Fill(5, 10, 6, 6, Red3);
  plant.HLine(4, 11, 10, Red4);
  plant.VLine(10, 11, 15, Red2);
  // The leaves start on row 10, the rim of the pot, and are drawn after it so that they come out
  // over the rim.
  plant.Line(8, 10, 4, 3, Green3);
  plant.Line(8, 10, 8, 1, Green4);
  plant.Line(8, 10, 12, 4, Green3);
  plant.Line(7, 10, 3, 6, Green2);
  plant.Line(9, 10, 13, 7, Green2);

  TTile web(sheet, Tiles::Cobweb);
  OnBackWall(web);
  web.Line(0, 0, 15, 15, Gray6);
  web.Line(0, 0, 15, 6, Gray6);
  web.Line(0, 0, 6, 15, Gray6);
  for (int r = 4; r <= 12; r += 4) {
    // Cross threads join points at equal distance along the top and left edges, at 4, 8 and 12.
    // The second thread of each pair lies three steps further along the diagonal; the last runs
    // from (14, 1) to (1, 14) and still fits in the tile.
    web.Line(r, 0, 0, r, Gray7);
    web.Line(r + 2, 1, 1, r + 2, Gray5);
  }

  TTile bones(sheet, Tiles::Bones);
  OnBackWall(bones);
  bones.Line(2, 14, 10, 11, Gray7);
  bones.Line(5, 11, 13, 14, Gray7);
  bones.Dot(1, 14, Gray8);
  bones.Dot(2, 15, Gray8);
  bones.Dot(13, 15, Gray8);
  bones.Dot(14, 14, Gray8);
  bones.Disc(8, 13, 2, Gray7);
  bones.Dot(7, 13, Gray0);
  bones.Dot(9, 13, Gray0);

  TTile chains(sheet, Tiles::HangingChains);
  OnBackWall(chains);
  for (int i = 0; i < 2; ++i) {
    const int x = 4 + i * 7;
    const int length = 10 + i * 3;
    for (int y = 0; y < length; ++y) {
      chains.Dot(x + ((y / 2) % 2), y, y % 2 ? Gray5 : Gray7);
    }
  }

  TTile cauldron(sheet, Tiles::Cauldron);
  OnBackWall(cauldron);
  cauldron.Disc(8, 11, 5, Gray0);
  cauldron.Fill(3, 6, 10, 2, Gray3);
  cauldron.HLine(2, 13, 6, Gray5);
  cauldron.HLine(4, 11, 7, Green4);
  cauldron.Dot(6, 4, Green4);
  cauldron.Dot(9, 2, Green3);
  cauldron.Dot(5, 12, Gray3);
  cauldron.Dot(4, 11, Gray3);
  cauldron.HLine(3, 4, 15, Gray0);
  cauldron.HLine(11, 12, 15, Gray0);

  TTile vase(sheet, Tiles::Vase);
  OnBackWall(vase);
  for (int y = 3; y <= 15; ++y) {
    // Half the width for each band of rows: neck, shoulder, belly and foot. Using 8 - half and 7 +
    // half keeps the shape symmetrical about the line between columns 7 and 8, so the belly with
    // half 5 covers columns 3..12.
    const int half = y < 5 ? 2 : y < 7 ? 3 : y < 13 ? 5 : 4;
    vase.HLine(8 - half, 7 + half, y, Blue3);
    vase.Dot(8 - half, y, Blue5);
    vase.Dot(7 + half, y, Blue1);
  }
  vase.HLine(5, 10, 3, Blue5);
  vase.HLine(4, 11, 9, Gold3);
  vase.HLine(4, 11, 11, Gold3);
}

// ---- outdoor decorations ----------------------------------------------------------------------

namespace {

// A bush mound standing on the bottom edge, lumps of leaves over x0..x1.
void BushLumps(TTile& t, int x0, int x1) {
  for (int y = 4; y < 16; ++y) {
    for (int x = x0; x <= x1; ++x) {
      // One random height is shared by a block of four columns, giving a lump whose crest starts
      // at row 5, 6 or 7.
      const int bump = 5 + static_cast<int>(Scatter(x / 4, 0, 241) % 3);
      // Counts 3, 2, 1 over the three columns at either end of the range, and each step lowers the
      // top by two rows, which rounds off the ends of the bush.
      const int edge = (x - x0 < 3) ? 3 - (x - x0) : (x1 - x < 3) ? 3 - (x1 - x) : 0;
      // The two middle columns of a lump stand one row higher. For x0 = 2 and a bump of 5, column
      // 2 gets 5 + 6 - 1 = 10, while a middle column away from the ends gets 4.
      const int top = bump + edge * 2 - ((x % 4 == 1 || x % 4 == 2) ? 1 : 0);
      if (y < top) {
        continue;
      }
      TInk ink = y == top ? Green4 : y < top + 3 ? Green3 : y > 13 ? Green1 : Green2;
      t.Dot(x, y, ink);
    }
  }
  t.Speckle(x0, 8, x1 - x0 + 1, 7, Green1, 15, 243);
  t.Speckle(x0, 6, x1 - x0 + 1, 5, Green4, 8, 244);
}

// Each flower is a stem down to the bottom edge, four petals and a centre. The stem starts right
// below the head, so the lower petal has to be painted after it to cover its first dot.
void Flowers(TTile& t, TInk petal, TInk centre) {
  t.Clear(Backdrop);
  const int heads[3][2] = {{3, 7}, {8, 4}, {12, 8}};
  for (const auto& h : heads) {
    t.VLine(h[0], h[1] + 1, 15, Green2);
    t.Dot(h[0] - 1, h[1], petal);
    t.Dot(h[0] + 1, h[1], petal);
    t.Dot(h[0], h[1] - 1, petal);
    t.Dot(h[0], h[1] + 1, petal);
    t.Dot(h[0], h[1], centre);
  }
  t.Dot(4, 12, Green3);
  t.Dot(9, 11, Green3);
  t.Dot(11, 13, Green3);
}

// The pole uses columns 7 and 8 in all three variants, so head, plain pole and foot line up when
// stacked; the flags add to the pole or replace part of it.
void Lamp(TTile& t, bool head, bool foot) {
  t.Clear(Backdrop);
  t.VLine(7, 0, 15, Gray5);
  t.VLine(8, 0, 15, Gray3);
  if (head) {
    // Removes the pole from rows 0..7 so that nothing sticks out above the lantern; the pole is
    // then drawn again from row 9, below the glass.
    t.Fill(0, 0, 16, 8, Backdrop);
    t.Fill(4, 3, 8, 6, Gold3);
    t.Fill(6, 4, 4, 4, Gold4);
    t.Frame(4, 3, 8, 6, Gray0);
    t.HLine(3, 12, 2, Gray3);
    t.HLine(5, 10, 1, Gray3);
    t.VLine(7, 9, 15, Gray5);
    t.VLine(8, 9, 15, Gray3);
    t.HLine(5, 10, 9, Gray3);
  }
  if (foot) {
    t.Fill(5, 12, 6, 4, Gray3);
    t.HLine(5, 10, 12, Gray5);
    t.Fill(4, 14, 8, 2, Gray4);
  }
}

}  // namespace

void PaintOutdoorDecor(TSheet& sheet) {
  TTile bushLeft(sheet, Tiles::BushLeft);
  bushLeft.Clear(Backdrop);
  // The range runs past the right side, so the rounded end at 16..18 falls outside the tile and
  // the bush stays at full height up to column 15, where the next piece joins. The middle piece
  // hides both ends this way, and the right piece hides the left one.
  BushLumps(bushLeft, 2, 18);
  TTile bush(sheet, Tiles::Bush);
  bush.Clear(Backdrop);
  BushLumps(bush, -4, 19);
  TTile bushRight(sheet, Tiles::BushRight);
  bushRight.Clear(Backdrop);
  BushLumps(bushRight, -4, 13);

  TTile red(sheet, Tiles::RedFlowers);
  Flowers(red, Red4, Gold3);
  TTile yellow(sheet, Tiles::YellowFlowers);
  Flowers(yellow, Gold3, Brown2);
  // Mirroring after painting moves the heads from columns 3, 8 and 12 to 12, 7 and 3, so the two
  // flower tiles differ in layout as well as in colour.
  yellow.FlipH();

  TTile grass(sheet, Tiles::TallGrass);
  grass.Clear(Backdrop);
  for (int x = 0; x < 16; x += 2) {
    const int top = 4 + static_cast<int>(Scatter(x, 14, 247) % 7);
    // Neighbouring blades lean towards each other: those from columns 0 and 2 both end in column
    // 1, those from 4 and 6 in column 5. Since the last blade, at 14, leans left, no tip leaves
    // the tile.
    grass.Line(x, 15, x + (x % 4 == 0 ? 1 : -1), top, x % 4 ? Green3 : Green4);
  }

  TTile mushrooms(sheet, Tiles::Mushrooms);
  mushrooms.Clear(Backdrop);
  mushrooms.Fill(4, 11, 2, 5, Brown6);
  mushrooms.Fill(2, 8, 6, 3, Brown4);
  mushrooms.HLine(3, 6, 7, Brown5);
  mushrooms.Fill(11, 12, 2, 4, Brown6);
  mushrooms.Fill(9, 10, 6, 2, Brown3);
  mushrooms.HLine(10, 13, 9, Brown4);

  TTile boulder(sheet, Tiles::Boulder);
  boulder.Clear(Backdrop);
  boulder.Disc(8, 10, 6, Gray4);
  // The smaller, lighter discs move up and to the left, which makes the light appear to come from
  // that side.
  boulder.Disc(7, 9, 4, Gray5);
  boulder.Disc(6, 8, 2, Gray6);
  boulder.HLine(2, 14, 15, Gray2);
  boulder.Line(10, 7, 12, 11, Gray3);

  TTile pebbles(sheet, Tiles::Pebbles);
  pebbles.Clear(Backdrop);
  const int stones[5][3] = {{2, 14, 2}, {6, 13, 3}, {10, 14, 2}, {13, 13, 2}, {8, 15, 1}};
  for (const auto& s : stones) {
    // The third number is the distance between the first and last column, hence the + 1 for the
    // width. The height 16 - s[1] makes every stone reach the bottom edge: {2, 14, 2} covers
    // columns 2..4 on rows 14 and 15.
    pebbles.Fill(s[0], s[1], s[2] + 1, 16 - s[1], Gray5);
    pebbles.HLine(s[0], s[0] + s[2], s[1], Gray6);
  }

  TTile fern(sheet, Tiles::Fern);
  fern.Clear(Backdrop);
  fern.Line(8, 15, 4, 4, Green2);
  fern.Line(8, 15, 12, 5, Green2);
  for (int i = 0; i < 5; ++i) {
    fern.Line(5 + i / 2, 5 + i * 2, 3 + i / 2, 6 + i * 2, Green3);
    fern.Line(11 - i / 2, 6 + i * 2, 13 - i / 2, 7 + i * 2, Green3);
  }
  fern.Dot(4, 3, Green4);
  fern.Dot(12, 4, Green4);

  TTile reeds(sheet, Tiles::Reeds);
  reeds.Clear(Backdrop);
  const int stalks[4] = {3, 6, 10, 13};
  for (int i = 0; i < 4; ++i) {
    // The tops come out at rows 3, 4, 5 and 6 from left to right. The lowest possible value must
    // stay at 1 or more, as the green tip is painted on the row above.
    const int top = 3 + (i * 5) % 4;
    reeds.VLine(stalks[i], top + 3, 15, Green2);
    reeds.Fill(stalks[i], top, 1, 4, Brown3);
    reeds.Dot(stalks[i], top, Brown4);
    reeds.Dot(stalks[i], top - 1, Green3);
  }

  TTile tomb(sheet, Tiles::Tombstone);
  tomb.Clear(Backdrop);
  tomb.Fill(3, 5, 10, 10, Gray5);
  tomb.Disc(8, 5, 5, Gray5);
  tomb.Fill(3, 5, 10, 1, Gray5);
  tomb.VLine(3, 5, 14, Gray6);
  tomb.VLine(12, 5, 14, Gray3);
  tomb.VLine(8, 4, 10, Gray3);
  tomb.HLine(6, 10, 6, Gray3);
  tomb.HLine(1, 14, 15, Brown2);

  TTile lampTop(sheet, Tiles::LampTop);
  Lamp(lampTop, true, false);
  TTile lampPole(sheet, Tiles::LampPole);
  Lamp(lampPole, false, false);
  TTile lampBase(sheet, Tiles::LampBase);
  Lamp(lampBase, false, true);

  TTile crystals(sheet, Tiles::Crystals);
  crystals.Clear(Backdrop);
  const int spikes[4][3] = {{4, 8, 1}, {7, 3, 2}, {10, 6, 1}, {12, 10, 1}};
  for (const auto& s : spikes) {
    for (int y = s[1]; y < 16; ++y) {
      // The crystal widens by one column on each side every two rows until it reaches its limit.
      // For {7, 3, 2} w is 0 on rows 3 and 4, 1 on rows 5 and 6, and 2 from row 7 down. While w is
      // 0 both edge dots hit the same pixel, and the darker one, painted last, remains.
      const int w = std::min(s[2], (y - s[1]) / 2);
      crystals.HLine(s[0] - w, s[0] + w, y, Blue4);
      crystals.Dot(s[0] - w, y, Blue6);
      crystals.Dot(s[0] + w, y, Blue2);
    }
  }
  crystals.HLine(2, 13, 15, Blue2);
}

// ---- trees ------------------------------------------------------------------------------------

namespace {

// Light from the left: a bright first column, a dark last column and grooves between them. The y /
// 3 term moves the grooves one column to the left every three rows, so they run at a slant instead
// of straight down.
void Bark(TTile& t, int x0, int x1, int y0, int y1) {
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      TInk ink = Brown3;
      if (x == x0) {
        ink = Brown4;
      } else if (x == x1) {
        ink = Brown1;
      } else if ((x + y / 3) % 3 == 0) {
        ink = Brown2;
      }
      t.Dot(x, y, ink);
    }
  }
}

// The crown of a broad tree, 3 x 3 tiles; returns whether (gx, gy) of the 48 x 48 block is leaf.
bool InCrown(int gx, int gy) {
  // Each lump is a disc given as centre column, centre row and radius in block pixels. The whole
  // crown fits in columns 1..47, so its sides close inside the block.
  const int lumps[7][3] = {{24, 24, 19}, {12, 19, 11}, {36, 19, 11}, {24, 11, 12},
                           {11, 32, 10}, {37, 32, 10}, {24, 35, 9}};
  for (const auto& l : lumps) {
    const int dx = gx - l[0];
    const int dy = gy - l[1];
    if (dx * dx + dy * dy <= l[2] * l[2]) {
      // Cuts the crown off below row 43. The lowest disc, centred on row 35 with radius 9, would
      // otherwise leave a single pixel on row 44. Coordinates outside the block are fine here, as
      // CrownPart asks about neighbours beyond its edges.
      return gy < 44;
    }
  }
  return false;
}

// Paints one of nine tiles, numbered row by row from the top left. Shape, shading and random spots
// are worked out in block coordinates, so neighbouring tiles agree along their seams; part 5, for
// example, starts at (32, 16).
void CrownPart(TTile& t, int part) {
  t.Clear(Backdrop);
  const int ox = (part % 3) * 16;
  const int oy = (part / 3) * 16;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const int gx = ox + x;
      const int gy = oy + y;
      if (!InCrown(gx, gy)) {
        continue;
      }
      TInk ink = Green2;
      // Two pixels from the edge above or to the left counts as the lit side. The tests that
      // follow may overwrite this ink, so their order sets the priority: light, then shadow, then
      // outline.
      if (!InCrown(gx, gy - 2) || !InCrown(gx - 2, gy)) {
        ink = Green3;
      }
      if (!InCrown(gx + 1, gy + 1)) {
        ink = Green1;
      }
      // A leaf with any of its four direct neighbours outside the crown becomes outline. Asking
      // InCrown instead of looking at tile pixels keeps dark lines from appearing where two crown
      // tiles meet.
      if (!InCrown(gx, gy - 1) || !InCrown(gx - 1, gy) || !InCrown(gx + 1, gy) ||
          !InCrown(gx, gy + 1)) {
        ink = Green0;
      }
      // Halving the coordinates makes these spots 2 x 2 clumps. Outline and shadow are left alone,
      // and a pixel raised to Green3 here can still be raised to Green4 by the next test.
      if (ink == Green2 && Scatter(gx / 2, gy / 2, 251) % 7 == 0) {
        ink = Green3;
      }
      if (ink == Green3 && Scatter(gx, gy, 252) % 5 == 0) {
        ink = Green4;
      }
      t.Dot(x, y, ink);
    }
  }
  if (part == 7) {
    // Part 7 is the bottom middle tile. The bark uses columns 5..10, the same as the trunk tiles,
    // so a trunk placed below continues it.
    Bark(t, 5, 10, 13, 15);
  }
}

// Draws one tier of branches whose half width grows evenly from halfTop to halfBottom. The left
// half is lighter, and the left edge and the bottom row are dark, so a tier stands out against the
// one painted before it.
void PineLayer(TTile& t, int top, int bottom, int halfTop, int halfBottom) {
  for (int y = top; y <= bottom; ++y) {
    // The max keeps a tier of a single row from dividing by zero. For rows 8..15 with half widths
    // 2 to 6, row 12 gives 2 + 4 * 4 / 7 = 4, which covers columns 4..11.
    const int half = halfTop + (halfBottom - halfTop) * (y - top) / std::max(1, bottom - top);
    for (int x = 8 - half; x <= 7 + half; ++x) {
      TInk ink = x < 8 ? Green2 : Green1;
      if (x == 8 - half || y == bottom) {
        ink = Green0;
      } else if (x < 6 && (x + y) % 3 == 0) {
        ink = Green3;
      }
      t.Dot(x, y, ink);
    }
  }
}

}  // namespace

// Trunk, roots and branches use bark on columns 5..10, so they can be stacked in any order under
// the crown. The pine tiles are built from tiers painted top to bottom, each later tier
// overlapping the last two rows of the one before.
void PaintTrees(TSheet& sheet) {
  TTile trunk(sheet, Tiles::Trunk);
  trunk.Clear(Backdrop);
  Bark(trunk, 5, 10, 0, 15);
  TTile roots(sheet, Tiles::TrunkRoots);
  roots.Clear(Backdrop);
  Bark(roots, 5, 10, 0, 15);
  roots.Line(5, 11, 1, 15, Brown3);
  roots.Line(5, 12, 2, 15, Brown4);
  roots.Line(10, 11, 14, 15, Brown2);
  roots.Line(10, 12, 13, 15, Brown3);
  roots.Fill(4, 13, 8, 3, Brown3);
  roots.HLine(0, 15, 15, Brown1);

  TTile branchLeft(sheet, Tiles::TrunkBranchLeft);
  branchLeft.Clear(Backdrop);
  Bark(branchLeft, 5, 10, 0, 15);
  branchLeft.Line(5, 9, 1, 5, Brown3);
  branchLeft.Line(5, 10, 1, 6, Brown2);
  branchLeft.Disc(2, 4, 2, Green2);
  branchLeft.Dot(1, 3, Green3);
  TTile branchRight(sheet, Tiles::TrunkBranchRight);
  // Copies from the sheet, so the left branch has to be complete at this point. The mirror maps
  // columns 5..10 onto themselves, so the trunk stays in line and the branch changes sides.
  branchRight.CopyFrom(Tiles::TrunkBranchLeft);
  branchRight.FlipH();

  for (int part = 0; part < 9; ++part) {
    // Relies on the nine canopy tiles having consecutive indices from CanopyTopLeft, in the row by
    // row order that CrownPart expects.
    TTile crown(sheet, Tiles::CanopyTopLeft + part);
    CrownPart(crown, part);
  }

  TTile pineTop(sheet, Tiles::PineTop);
  pineTop.Clear(Backdrop);
  PineLayer(pineTop, 2, 9, 0, 4);
  PineLayer(pineTop, 8, 15, 2, 6);
  pineTop.Dot(7, 1, Green3);
  TTile pineMiddle(sheet, Tiles::PineMiddle);
  pineMiddle.Clear(Backdrop);
  PineLayer(pineMiddle, 0, 7, 3, 6);
  PineLayer(pineMiddle, 6, 15, 4, 7);
  TTile pineFoot(sheet, Tiles::PineFoot);
  pineFoot.Clear(Backdrop);
  // Reaches half width 8 on row 10, the full tile from column 0 to 15, and leaves rows 11..15 for
  // the trunk.
  PineLayer(pineFoot, 0, 10, 4, 8);
  Bark(pineFoot, 6, 9, 11, 15);
}

// ---- machinery --------------------------------------------------------------------------------

namespace {

// The gold marks repeat every four columns, so they run on across tile seams. The lower row has
// the two inks in opposite places, which sets its marks two columns off from the upper ones.
void Belt(TTile& t, int x0, int x1) {
  t.Fill(x0, 3, x1 - x0 + 1, 10, Gray2);
  t.HLine(x0, x1, 3, Gray0);
  t.HLine(x0, x1, 12, Gray0);
  for (int x = x0; x <= x1; ++x) {
    t.Dot(x, 4, (x % 4 < 2) ? Gold2 : Gray3);
    t.Dot(x, 11, (x % 4 < 2) ? Gray3 : Gold1);
  }
  for (int cx = 3; cx < 16; cx += 5) {
    // Draws a roller only if it fits completely in the range. Over 0..15 they stand at 3, 8 and
    // 13; with x0 = 5 the one at 3 is left out.
    if (cx - 2 >= x0 && cx + 2 <= x1) {
      t.Disc(cx, 8, 2, Gray4);
      t.Dot(cx, 8, Gray6);
    }
  }
}

void TechBase(TTile& t) {
  t.Clear(Gray3);
  t.Bevel(0, 0, 16, 16, Gray4, Gray1);
}

}  // namespace

// Plain panels start from TechBase, free-standing machines from Backdrop, and some tiles from a
// copy of another tile that must already be on the sheet. Pieces that continue into a neighbour
// keep the same rows or columns at the shared edge.
void PaintMachinery(TSheet& sheet) {
  TTile convLeft(sheet, Tiles::ConveyorLeft);
  convLeft.Clear(Backdrop);
  Belt(convLeft, 5, 15);
  convLeft.Disc(6, 8, 5, Gray0);
  convLeft.Disc(6, 8, 4, Gray4);
  convLeft.Disc(6, 8, 2, Gray6);
  // The end drum overlaps the belt's dark top and bottom lines, so both are drawn again from
  // column 6 onwards.
  convLeft.Fill(6, 3, 10, 1, Gray0);
  convLeft.Fill(6, 12, 10, 1, Gray0);
  TTile conveyor(sheet, Tiles::Conveyor);
  conveyor.Clear(Backdrop);
  Belt(conveyor, 0, 15);
  TTile convRight(sheet, Tiles::ConveyorRight);
  convRight.CopyFrom(Tiles::ConveyorLeft);
  convRight.FlipH();

  TTile panel(sheet, Tiles::ControlPanel);
  TechBase(panel);
  panel.Fill(2, 2, 12, 4, Blue0);
  panel.HLine(3, 9, 3, Green4);
  panel.HLine(3, 6, 4, Green3);
  panel.Disc(4, 10, 1, Red3);
  panel.Disc(8, 10, 1, Green3);
  panel.Disc(12, 10, 1, Gold2);
  panel.HLine(2, 13, 13, Gray2);

  TTile monitor(sheet, Tiles::Monitor);
  TechBase(monitor);
  monitor.Fill(2, 2, 12, 10, Gray0);
  monitor.Fill(3, 3, 10, 8, Blue0);
  for (int y = 4; y < 10; y += 2) {
    // The line ends between columns 6 and 11, which keeps it inside the screen on columns 3..12.
    monitor.HLine(4, 4 + static_cast<int>(Scatter(y, 15, 261) % 6) + 2, y, Green4);
  }
  monitor.Fill(6, 12, 4, 2, Gray2);
  monitor.Dot(12, 13, Green4);

  TTile cableAcross(sheet, Tiles::CableAcross);
  cableAcross.Clear(Backdrop);
  const TInk wires[3] = {Red3, Blue3, Gold2};
  for (int i = 0; i < 3; ++i) {
    for (int x = 0; x < 16; ++x) {
      // Each wire moves between two rows of its own, 6 and 7, 8 and 9, or 10 and 11, so wires
      // never cross. The i * 3 shifts the steps so that they do not all fall in the same column.
      // The clamp on rows 5..12 then covers all three.
      const int y = 6 + i * 2 + ((x + i * 3) / 5) % 2;
      cableAcross.Dot(x, y, wires[i]);
    }
  }
  cableAcross.Fill(7, 5, 2, 8, Gray4);
  cableAcross.VLine(7, 5, 12, Gray6);
  TTile cableUpright(sheet, Tiles::CableUpright);
  cableUpright.CopyFrom(Tiles::CableAcross);
  cableUpright.Turn();

  TTile lights(sheet, Tiles::LightPanel);
  TechBase(lights);
  for (int y = 3; y < 14; y += 4) {
    for (int x = 3; x < 14; x += 4) {
      // A lamp is lit for two of the three possible remainders, so lit lamps tend to outnumber
      // dark ones.
      const bool on = Scatter(x, y, 263) % 3 != 0;
      lights.Fill(x, y, 2, 2, on ? Gold3 : Gray2);
      if (on) {
        lights.Dot(x, y, Gold4);
      }
    }
  }

  TTile fan(sheet, Tiles::Fan);
  TechBase(fan);
  fan.Disc(8, 8, 6, Gray1);
  fan.Line(8, 8, 4, 3, Gray6);
  fan.Line(8, 8, 13, 5, Gray6);
  fan.Line(8, 8, 10, 13, Gray6);
  fan.Line(8, 8, 3, 10, Gray6);
  // The hub and the outer ring come after the blades, covering the point where they meet and
  // tidying their outer ends.
  fan.Disc(8, 8, 1, Gray5);
  fan.Ring(8, 8, 6, Gray5);

  TTile gear(sheet, Tiles::Gear);
  gear.Clear(Backdrop);
  for (int i = 0; i < 8; ++i) {
    static const int teeth[8][2] = {{8, 1},  {13, 3}, {15, 8}, {13, 13},
                                    {8, 15}, {3, 13}, {1, 8},  {3, 3}};
    // Each pair is the lower right pixel of a 2 x 2 tooth, so {15, 8} fills columns 14 and 15 and
    // {1, 8} fills 0 and 1. The teeth go first because the disc has to cover their inner sides.
    gear.Fill(teeth[i][0] - 1, teeth[i][1] - 1, 2, 2, Gold1);
  }
  gear.Disc(8, 8, 5, Gold1);
  gear.Disc(7, 7, 4, Gold2);
  // The hole is painted in Backdrop after both discs; the ring then marks its rim.
  gear.Disc(8, 8, 2, Backdrop);
  gear.Ring(8, 8, 2, Gold0);

  TTile rack(sheet, Tiles::ServerRack);
  rack.Clear(Gray1);
  rack.Frame(0, 0, 16, 16, Gray3);
  for (int y = 2; y < 15; y += 3) {
    rack.HLine(2, 13, y, Gray2);
    rack.HLine(2, 13, y + 1, Gray0);
    rack.Dot(3, y, Scatter(3, y, 265) % 2 ? Green4 : Gray3);
    rack.Dot(5, y, Scatter(5, y, 265) % 3 ? Red4 : Gray3);
    rack.Dot(11, y, Blue4);
  }

  TTile tech(sheet, Tiles::TechPanel);
  tech.Clear(Blue1);
  tech.Bevel(0, 0, 16, 16, Blue2, Blue0);
  tech.HLine(2, 8, 4, Blue3);
  tech.VLine(8, 4, 11, Blue3);
  tech.HLine(8, 13, 11, Blue3);
  tech.VLine(4, 4, 13, Blue3);
  tech.Dot(13, 11, Blue5);
  tech.Dot(2, 4, Blue5);
  tech.Dot(4, 13, Blue5);

  TTile beam(sheet, Tiles::EnergyBeam);
  beam.Clear(Backdrop);
  // Three strips laid over each other, widest and darkest first, give a glow that brightens
  // towards columns 7 and 8.
  beam.Fill(5, 0, 6, 16, Violet2);
  beam.Fill(6, 0, 4, 16, Violet3);
  beam.Fill(7, 0, 2, 16, Violet4);
  for (int y = 0; y < 16; y += 4) {
    // The sparks alternate between columns 7 and 8 every four rows, a pattern of eight rows that
    // continues when beam tiles are stacked.
    beam.Dot(7 + (y / 4) % 2, y, Gray8);
    beam.Dot(4, y + 2, Violet1);
    beam.Dot(11, y, Violet1);
  }

  TTile gauge(sheet, Tiles::Gauge);
  // Needs the Metal tile to be painted already, since the dial is drawn over a copy of it.
  gauge.CopyFrom(Tiles::Metal);
  gauge.Disc(8, 8, 5, Gray0);
  gauge.Disc(8, 8, 4, Gray8);
  gauge.Line(8, 8, 11, 5, Red3);
  gauge.Dot(8, 8, Gray0);
  gauge.Dot(4, 8, Gray3);
  gauge.Dot(8, 4, Gray3);
  gauge.Dot(12, 8, Gray3);

  TTile tankTop(sheet, Tiles::TankTop);
  tankTop.Clear(Backdrop);
  for (int y = 3; y < 16; ++y) {
    // Two steps round off the shoulder. From row 7 the body covers columns 1..14, the same as the
    // Tank tile, so the sides run straight on below.
    const int half = y < 5 ? 4 : y < 7 ? 6 : 7;
    tankTop.HLine(8 - half, 7 + half, y, Gray5);
    tankTop.Dot(8 - half, y, Gray7);
    tankTop.Dot(7 + half, y, Gray3);
  }
  tankTop.Fill(6, 1, 4, 2, Gray4);
  tankTop.HLine(4, 11, 3, Gray6);
  tankTop.HLine(1, 14, 7, Gray3);
  // The glass has a dark border on columns 5 and 10 and no lower edge, because it continues in the
  // tile underneath. The liquid starts at row 13, leaving rows 10..12 as the empty part above it.
  tankTop.Fill(5, 9, 6, 7, Gray0);
  tankTop.Fill(6, 10, 4, 6, Blue0);
  tankTop.Fill(6, 13, 4, 3, Green3);
  tankTop.VLine(6, 13, 15, Green4);
  tankTop.Dot(6, 10, Blue2);
  // Stacked tank tiles make one tall tank with one sight glass.
  TTile tank(sheet, Tiles::Tank);
  tank.Clear(Backdrop);
  tank.Fill(1, 0, 14, 16, Gray5);
  tank.VLine(1, 0, 15, Gray7);
  tank.VLine(14, 0, 15, Gray3);
  tank.VLine(5, 0, 15, Gray0);
  tank.VLine(10, 0, 15, Gray0);
  tank.Fill(6, 0, 4, 16, Green3);
  tank.VLine(6, 0, 15, Green4);
  tank.Dot(8, 4, Green5);
  tank.Dot(7, 11, Green5);
  tank.HLine(1, 4, 13, Gray3);
  tank.HLine(11, 14, 13, Gray3);
  tank.Dot(3, 2, Gray7);
  tank.Dot(12, 2, Gray7);
}
