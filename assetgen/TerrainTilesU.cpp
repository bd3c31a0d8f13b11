// Skies, caves and the solid block families: brick, stone, earth, ice and sand.
#include "assetgen/TileFamiliesU.h"
#include "assetgen/TileIndexU.h"

namespace {

// ---- skies ------------------------------------------------------------------------------------

void NightBase(TTile& t) {
  // The night tiles share this ground with a fixed speckle seed, so details are drawn afterwards
  // on top of it. A details-first order would lose them to the Clear.
  t.Clear(Blue0);
  t.Speckle(0, 0, 16, 16, Violet0, 7, 11);
}

// Paints a plus of five pixels, so the centre needs a one-pixel margin inside the tile. The
// callers here use (13, 9) and (6, 6).
void SmallStar(TTile& t, int x, int y, TInk core, TInk arms) {
  t.Dot(x, y, core);
  t.Dot(x - 1, y, arms);
  t.Dot(x + 1, y, arms);
  t.Dot(x, y - 1, arms);
  t.Dot(x, y + 1, arms);
}

// A 3 x 2-tile cloud: is the sky pixel at (gx, gy) of the 48 x 32 block inside it?
bool InCloud(int gx, int gy) {
  const auto in = [&](int cx, int cy, int r) {
    return (gx - cx) * (gx - cx) + (gy - cy) * (gy - cy) <= r * r;
  };
  // Cutting at row 27 gives the cloud a flat underside. The left disc would otherwise reach row
  // 28.
  if (gy > 27) {
    return false;
  }
  // Three discs make the bumps, and the slab over columns 8 to 41 fills the gaps between them down
  // to the cut. Coordinates outside the block are legal and give false, which PaintCloudPart needs
  // when it probes gx - 1 at column 0 or gy + 2 below the last row.
  return in(13, 20, 8) || in(24, 14, 11) || in(35, 19, 8) || (gy >= 20 && gx >= 8 && gx <= 41);
}

// Parts count row by row, three to a row, so part 4 starts at (16, 16). Shape and shading are
// tested in block coordinates rather than tile ones, which lets edges run unbroken across the
// seams between the six tiles.
void PaintCloudPart(TTile& t, int part) {
  const int ox = (part % 3) * 16;
  const int oy = (part / 3) * 16;
  t.Clear(Blue4);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const int gx = ox + x;
      const int gy = oy + y;
      if (!InCloud(gx, gy)) {
        // A sky pixel directly below or to the right of the cloud becomes a one-pixel soft rim.
        if (InCloud(gx, gy - 1) || InCloud(gx - 1, gy)) {
          t.Dot(x, y, Blue5);
        }
        continue;
      }
      TInk ink = Gray8;
      // The later test wins. Under the middle of the cloud, rows 24 to 26 turn Blue6, and row 27
      // first turns Blue6 and then Gray7 because row 28 is outside.
      if (!InCloud(gx, gy + 2) || gy >= 24) {
        ink = Blue6;
      }
      if (!InCloud(gx, gy + 1)) {
        ink = Gray7;
      }
      t.Dot(x, y, ink);
    }
  }
}

}  // namespace

void PaintSkies(TSheet& sheet) {
  TTile(sheet, Tiles::Empty).Clear(Backdrop);

  TTile plain(sheet, Tiles::NightSky);
  NightBase(plain);

  TTile stars(sheet, Tiles::NightStars);
  NightBase(stars);
  stars.Dot(3, 4, Gray7);
  stars.Dot(12, 2, Gray6);
  stars.Dot(9, 11, Gray7);
  stars.Dot(1, 13, Gray5);
  SmallStar(stars, 13, 9, Gray8, Blue3);

  TTile twinkle(sheet, Tiles::NightTwinkle);
  NightBase(twinkle);
  twinkle.VLine(6, 2, 10, Blue3);
  twinkle.HLine(2, 10, 6, Blue3);
  // Drawn after the two long rays so that the bright core and its Blue5 arms cover their crossing
  // at (6, 6).
  SmallStar(twinkle, 6, 6, Gray8, Blue5);
  twinkle.Dot(13, 12, Gray7);
  twinkle.Dot(2, 13, Gray6);

  TTile moon(sheet, Tiles::Moon);
  NightBase(moon);
  moon.Disc(8, 8, 6, Gold4);
  moon.Disc(7, 9, 5, Gold3);
  moon.Disc(6, 8, 4, Gold4);
  // This disc in the sky ink bites the upper right out of the stacked gold discs and leaves a
  // crescent. It has to follow them, and the two Gold2 dots after it lie outside the bite.
  moon.Disc(11, 6, 5, Blue0);
  moon.Dot(4, 10, Gold2);
  moon.Dot(6, 12, Gold2);

  TTile high(sheet, Tiles::DuskHigh);
  high.Clear(Violet1);
  high.Fill(0, 0, 16, 5, Blue0);
  high.Dither(0, 5, 16, 2, Blue0, Violet0);
  high.Fill(0, 7, 16, 3, Violet0);
  high.Dither(0, 10, 16, 2, Violet0, Violet1);
  high.Dot(4, 2, Gray6);
  high.Dot(12, 3, Gray5);

  // Starts with the Violet1 that fills rows 12 to 15 of the tile above, so the two stack into one
  // gradient. Each dithered band mixes the solid inks on either side of it; changing one ink means
  // changing its dithers too.
  TTile low(sheet, Tiles::DuskLow);
  low.Clear(Violet1);
  low.Dither(0, 3, 16, 2, Violet1, Rose0);
  low.Fill(0, 5, 16, 3, Rose0);
  low.Dither(0, 8, 16, 2, Rose0, Red4);
  low.Fill(0, 10, 16, 3, Red4);
  low.Dither(0, 13, 16, 1, Red4, Gold2);
  low.Fill(0, 14, 16, 2, Gold2);

  TTile day(sheet, Tiles::DaySky);
  day.Clear(Blue4);

  TTile puff(sheet, Tiles::CloudPuff);
  puff.Clear(Blue4);
  puff.Disc(6, 9, 3, Gray8);
  puff.Disc(10, 8, 4, Gray8);
  puff.HLine(3, 14, 12, Blue6);
  puff.HLine(4, 13, 13, Blue5);
  puff.Fill(3, 10, 12, 2, Gray8);
  // Covers columns 4 to 13 of the Blue6 line already on row 12, so Blue6 stays visible only at its
  // ends, columns 3 and 14.
  puff.HLine(4, 13, 12, Gray7);

  for (int part = 0; part < 6; ++part) {
    // Relies on the six cloud indices being consecutive, in the same row-by-row order
    // PaintCloudPart uses.
    TTile cloud(sheet, Tiles::CloudTopLeft + part);
    PaintCloudPart(cloud, part);
  }

  TTile sun(sheet, Tiles::Sun);
  sun.Clear(Blue4);
  // The ray dots lie at least 7 pixels from the centre, clear of the radius 5 disc painted next.
  for (int i = 0; i < 8; ++i) {
    static const int rays[8][2] = {{8, 1}, {8, 15}, {1, 8},  {15, 8},
                                   {3, 3}, {13, 3}, {3, 13}, {13, 13}};
    sun.Dot(rays[i][0], rays[i][1], Gold2);
  }
  sun.Disc(8, 8, 5, Gold2);
  sun.Disc(8, 8, 4, Gold3);
  sun.Disc(7, 7, 2, Gold4);
}

// ---- caves ------------------------------------------------------------------------------------

namespace {

// Takes two seeds, seed and seed + 1, so the light and dark grains do not share one pattern.
// Callers here pass 3 throughout, which gives plain and decorated cave tiles the same ground.
void CaveBase(TTile& t, int seed) {
  t.Clear(Gray2);
  t.Speckle(0, 0, 16, 16, Gray3, 22, seed);
  t.Speckle(0, 0, 16, 16, Gray1, 10, seed + 1);
}

void Cone(TTile& t, int cx, int tipY, int halfWidth, TInk light, TInk body, TInk shade) {
  // Hangs from row 0 and narrows to a point at tipY.
  for (int y = 0; y <= tipY; ++y) {
    // Integer division makes the width shrink in steps. With halfWidth 5 and tipY 14, row 0 has w
    // = 5 and is 11 pixels wide, while row 14 has w = 5 - 70 / 15 = 1 and is 3 wide. The + 1 keeps
    // the divisor above zero when tipY is 0.
    const int w = halfWidth - (y * halfWidth) / (tipY + 1);
    t.HLine(cx - w, cx + w, y, body);
    t.Dot(cx - w, y, light);
    if (w > 0) {
      t.Dot(cx + w, y, shade);
    }
  }
}

void BackWallBase(TTile& t) {
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const int course = y / 4;
      // Odd courses shift by half a brick: in course 1, x = 3 gives (3 + 4) % 8 = 7, a joint.
      // Brick width 8 and an even number of courses both fit 16 pixels, so the wall repeats
      // without a seam in either direction.
      const int col = (x + (course % 2) * 4) % 8;
      TInk ink = Gray2;
      if (y % 4 == 3 || col == 7) {
        ink = Gray1;
      } else if (y % 4 == 0) {
        ink = Gray3;
      }
      t.Dot(x, y, ink);
    }
  }
}

void RoughTopEdge(TTile& t) {
  for (int x = 0; x < 16; ++x) {
    // Dividing x by 2 gives neighbouring column pairs the same depth, from 1 to 4 rows. The
    // minimum of 1 means even the shallowest column loses its top pixel before the Gray3 rim goes
    // below it.
    const int depth = 1 + static_cast<int>(Scatter(x / 2, 0, 29) % 4);
    t.VLine(x, 0, depth - 1, Backdrop);
    t.Dot(x, depth, Gray3);
  }
}

}  // namespace

void PaintCaves(TSheet& sheet) {
  TTile wall(sheet, Tiles::CaveWall);
  CaveBase(wall, 3);

  TTile cracked(sheet, Tiles::CaveCracked);
  CaveBase(cracked, 3);
  cracked.Line(2, 1, 6, 6, Gray0);
  cracked.Line(6, 6, 5, 10, Gray0);
  cracked.Line(6, 6, 12, 8, Gray0);
  cracked.Line(12, 8, 14, 14, Gray0);
  // Repeats the first crack segment one pixel down and right in a lighter ink, as its lit edge.
  cracked.Line(3, 2, 7, 7, Gray4);

  TTile crystals(sheet, Tiles::CaveCrystals);
  CaveBase(crystals, 3);
  crystals.Line(5, 13, 3, 8, Violet3);
  crystals.Line(6, 13, 4, 8, Violet2);
  crystals.Line(7, 13, 8, 6, Violet4);
  crystals.Line(8, 13, 9, 6, Violet3);
  crystals.Line(9, 13, 12, 9, Violet2);
  crystals.HLine(4, 11, 14, Gray1);

  TTile moss(sheet, Tiles::CaveMoss);
  CaveBase(moss, 3);
  moss.Fill(0, 0, 16, 2, Green1);
  moss.Speckle(0, 0, 16, 2, Green2, 40, 5);
  for (int x = 1; x < 16; x += 3) {
    // The strand's last row is 2 to 6, so it always starts right under the two solid moss rows.
    moss.VLine(x, 2, 2 + static_cast<int>(Scatter(x, 0, 7) % 5), Green1);
  }

  TTile big(sheet, Tiles::Stalactite);
  CaveBase(big, 3);
  Cone(big, 8, 14, 5, Gray5, Gray4, Gray3);
  TTile pair(sheet, Tiles::Stalactites);
  CaveBase(pair, 3);
  Cone(pair, 4, 9, 3, Gray5, Gray4, Gray3);
  Cone(pair, 11, 12, 3, Gray5, Gray4, Gray3);

  TTile mite(sheet, Tiles::Stalagmite);
  // Copies by tile index, so the hanging version must be finished first. The flip turns the wall
  // grain over along with the cone.
  mite.CopyFrom(Tiles::Stalactite);
  mite.FlipV();
  TTile mites(sheet, Tiles::Stalagmites);
  mites.CopyFrom(Tiles::Stalactites);
  mites.FlipV();

  TTile back(sheet, Tiles::BackWall);
  BackWallBase(back);
  TTile backCracked(sheet, Tiles::BackWallCracked);
  BackWallBase(backCracked);
  backCracked.Line(9, 0, 7, 5, Gray0);
  backCracked.Line(7, 5, 10, 10, Gray0);
  backCracked.Line(10, 10, 8, 15, Gray0);
  TTile grate(sheet, Tiles::BackWallGrate);
  BackWallBase(grate);
  grate.Fill(3, 5, 10, 7, Gray0);
  grate.Frame(3, 5, 10, 7, Gray4);
  for (int x = 5; x < 12; x += 2) {
    grate.VLine(x, 6, 10, Gray3);
  }
  // Goes over the frame's bottom edge, so it must come after Frame. The bars stop at row 10, just
  // above it.
  grate.HLine(3, 12, 11, Gray3);
  TTile backMoss(sheet, Tiles::BackWallMoss);
  BackWallBase(backMoss);
  backMoss.Speckle(0, 8, 16, 8, Green1, 35, 13);
  backMoss.Speckle(0, 11, 16, 5, Green2, 30, 14);

  TTile top(sheet, Tiles::CaveEdgeTop);
  CaveBase(top, 3);
  RoughTopEdge(top);
  // The other three sides are the same fraying turned.
  const int turns[3][2] = {
      {Tiles::CaveEdgeRight, 1}, {Tiles::CaveEdgeBottom, 2}, {Tiles::CaveEdgeLeft, 3}};
  // Each side starts again from the finished top edge and is turned count times: one Turn carries
  // the top to the right, two to the bottom, three to the left. CaveEdgeTop must therefore be
  // complete before this loop.
  for (const auto& [index, count] : turns) {
    TTile side(sheet, index);
    side.CopyFrom(Tiles::CaveEdgeTop);
    for (int i = 0; i < count; ++i) {
      side.Turn();
    }
  }
}

// ---- brick ------------------------------------------------------------------------------------

namespace {

// Courses of 8 x 4 bricks with one-pixel mortar, every other course shifted by half a brick.
void BrickCourses(TTile& t, int y0, int y1, TInk mortar, TInk light, TInk body, TInk shade) {
  // Courses are counted from row 0 of the tile, not from y0, so a strip covering only some rows
  // still lines up with full brick tiles beside it.
  for (int y = y0; y <= y1; ++y) {
    for (int x = 0; x < 16; ++x) {
      const int course = y / 4;
      const int shifted = x + (course % 2) * 4;
      const int col = shifted % 8;
      // Picks about one brick in three for a lighter body. The % 2 matters for bricks cut by the
      // tile border: in an odd course, x = 12 to 15 gives 16 / 8 = 2, which wraps to 0, the same
      // brick number as x = 0 to 3. Both halves thus get one tone when tiles repeat.
      const bool odd = (Scatter(course, (shifted / 8) % 2, 41) % 3) == 0;
      TInk ink = odd ? light : body;
      // Mortar is tested first so it wins over the bevels. A light brick has already spent the
      // light ink on its body, so its top and left bevel uses Red4 to stay distinct.
      if (y % 4 == 3 || col == 7) {
        ink = mortar;
      } else if (y % 4 == 0 || col == 0) {
        ink = odd ? Red4 : light;
      } else if (y % 4 == 2) {
        ink = shade;
      }
      t.Dot(x, y, ink);
    }
  }
  t.Speckle(0, y0, 16, y1 - y0 + 1, shade, 5, 43);
}

// The mask names the open sides that receive an outline and bevel; 0 is for tiles surrounded by
// more brick. Only rows y0 to y1 are filled, so a caller passing a shorter range leaves the rest
// of the tile unpainted.
void RedBrick(TTile& t, int mask, int y0 = 0, int y1 = 15) {
  BrickCourses(t, y0, y1, Red0, Red3, Red2, Red1);
  OutlineOpenSides(t, mask, 0, y0, 15, y1, Gray0, Red4, Red1);
}

void Jagged(TTile& t, bool vertical) {
  for (int i = 0; i < 16; ++i) {
    // Depth is 0 to 4 and is shared by runs of three pixels, giving chunky teeth. At depth 0
    // nothing is cut away, but the dark rim pixel still lands on the tile's edge.
    const int depth = static_cast<int>(Scatter(i / 3, 1, 51) % 5);
    for (int d = 0; d < depth; ++d) {
      if (vertical) {
        t.Dot(d, i, Backdrop);
      } else {
        t.Dot(i, d, Backdrop);
      }
    }
    if (vertical) {
      t.Dot(depth, i, Gray0);
    } else {
      t.Dot(i, depth, Gray0);
    }
  }
}

// Two tiles side by side: the arch's opening is a half disc standing on their bottom edge.
void ArchHalf(TTile& t, int offsetX, int cx, int r) {
  RedBrick(t, 0);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      // Distances are doubled so that pixel centres become odd whole numbers and the circle's
      // centre can sit between pixels. With cx = 16, the left tile's last column gives 31 - 32 =
      // -1 and the right tile's first gives 33 - 32 = 1, so the halves mirror exactly. The radii
      // are doubled too, hence the factor 4 on their squares.
      const int dx = 2 * (offsetX + x) + 1 - 2 * cx;
      const int dy = 2 * y + 1 - 32;
      const int d = dx * dx + dy * dy;
      if (d < 4 * r * r) {
        t.Dot(x, y, Backdrop);
      } else if (d < 4 * (r + 1) * (r + 1)) {
        t.Dot(x, y, Gray0);
      } else if (d < 4 * (r + 3) * (r + 3)) {
        // A two-pixel ring of arch stones outside the dark rim. The stripes count from offsetX + x
        // so they continue over the seam. The ring's outer radius is r + 3, which is 16 for the
        // large arch and 8 for the small one, just fitting the space.
        t.Dot(x, y, ((offsetX + x + y) / 3) % 2 == 0 ? Red4 : Red3);
      }
    }
  }
}

}  // namespace

void PaintBricks(TSheet& sheet) {
  for (int mask = 0; mask < 16; ++mask) {
    // The sixteen edge combinations occupy consecutive indices, with the mask itself as the
    // offset. Other tile families below are laid out the same way.
    TTile t(sheet, Tiles::Brick + mask);
    RedBrick(t, mask);
  }

  TTile cracked(sheet, Tiles::BrickCracked);
  RedBrick(cracked, 0);
  cracked.Line(3, 0, 6, 5, Gray0);
  cracked.Line(6, 5, 5, 9, Gray0);
  cracked.Line(5, 9, 10, 14, Gray0);
  cracked.Line(6, 5, 11, 6, Gray0);

  TTile mossy(sheet, Tiles::BrickMossy);
  RedBrick(mossy, 0);
  for (int x = 0; x < 16; ++x) {
    const int h = static_cast<int>(Scatter(x, 2, 57) % 4);
    mossy.VLine(x, 0, h, Green2);
    mossy.Dot(x, h + 1, Green1);
  }
  mossy.Speckle(0, 4, 16, 8, Green2, 8, 58);

  TTile hole(sheet, Tiles::BrickHole);
  RedBrick(hole, 0);
  hole.Fill(4, 4, 8, 7, Gray0);
  // Together with the taller, narrower rectangle before it, this leaves the four corners of the
  // hole as brick, which rounds it.
  hole.Fill(3, 5, 10, 5, Gray0);
  hole.HLine(4, 11, 4, Red1);
  hole.Dot(5, 9, Gray2);
  hole.Dot(9, 6, Gray2);

  // The ledge is two courses high, rows 0 to 7. End pieces outline their outer side only, leaving
  // the side that meets the middle piece open.
  const int ledges[3] = {EdgeTop | EdgeBottom | EdgeLeft, EdgeTop | EdgeBottom,
                         EdgeTop | EdgeBottom | EdgeRight};
  for (int i = 0; i < 3; ++i) {
    TTile ledge(sheet, Tiles::BrickLedgeLeft + i);
    RedBrick(ledge, ledges[i], 0, 7);
  }

  TTile archLeft(sheet, Tiles::BrickArchLeft);
  ArchHalf(archLeft, 0, 16, 13);
  TTile archRight(sheet, Tiles::BrickArchRight);
  // Both halves use the same centre, 16, in the pair's shared coordinates; only the offset
  // differs.
  ArchHalf(archRight, 16, 16, 13);
  TTile archSmall(sheet, Tiles::BrickArchSmall);
  ArchHalf(archSmall, 0, 8, 5);

  TTile vent(sheet, Tiles::BrickVent);
  RedBrick(vent, 0);
  vent.Fill(3, 4, 10, 8, Gray3);
  vent.Frame(3, 4, 10, 8, Gray0);
  for (int y = 6; y < 11; y += 2) {
    vent.HLine(4, 11, y, Gray0);
  }
  vent.HLine(4, 11, 5, Gray5);

  TTile ruinTop(sheet, Tiles::BrickRuinTop);
  RedBrick(ruinTop, 0);
  Jagged(ruinTop, false);
  TTile ruinLeft(sheet, Tiles::BrickRuinLeft);
  RedBrick(ruinLeft, 0);
  Jagged(ruinLeft, true);
  TTile ruinRight(sheet, Tiles::BrickRuinRight);
  ruinRight.CopyFrom(Tiles::BrickRuinLeft);
  // Mirrors the whole tile, so the brick pattern and its bevels are reversed along with the torn
  // edge.
  ruinRight.FlipH();

  TTile chimney(sheet, Tiles::BrickChimney);
  BrickCourses(chimney, 0, 15, Red0, Red3, Red2, Red1);
  chimney.Fill(0, 0, 2, 16, Backdrop);
  chimney.Fill(14, 0, 2, 16, Backdrop);
  chimney.VLine(2, 4, 15, Gray0);
  chimney.VLine(13, 4, 15, Gray0);
  // The cap spans the full width while the shaft is only columns 2 to 13, so it must be painted
  // after the side strips are cleared or it would lose its ends.
  chimney.Fill(0, 0, 16, 4, Gray5);
  chimney.HLine(0, 15, 0, Gray6);
  chimney.HLine(0, 15, 3, Gray3);
  chimney.Fill(3, 0, 10, 2, Gray0);

  TTile ivy(sheet, Tiles::BrickIvy);
  RedBrick(ivy, 0);
  const int vines[3] = {2, 8, 13};
  for (int v : vines) {
    const int length = 8 + static_cast<int>(Scatter(v, 3, 61) % 7);
    for (int y = 0; y < length; ++y) {
      // The stem steps one pixel sideways every three rows and back again. Leaves sit on both
      // sides of the middle row of each step; the vine at 13 reaches x = 14 and its leaf x = 15,
      // the last column.
      const int x = v + ((y / 3) % 2);
      ivy.Dot(x, y, Green2);
      if (y % 3 == 1) {
        ivy.Dot(x - 1, y, Green3);
        ivy.Dot(x + 1, y, Green4);
      }
    }
  }

  TTile shadow(sheet, Tiles::BrickShadow);
  BrickCourses(shadow, 0, 15, Gray1, Red1, Red0, Gray2);
}

// ---- stone ------------------------------------------------------------------------------------

namespace {

// Two courses of big blocks, the joints in different places in each.
void StoneBlocks(TTile& t, int y0, int y1, int seed) {
  for (int y = y0; y <= y1; ++y) {
    for (int x = 0; x < 16; ++x) {
      const int course = y / 8;
      const int joint = course == 0 ? 11 : 3;
      // Counts columns from the pixel right of the joint, so the joint itself is 15. The + 16
      // avoids a negative remainder: with the joint at 11, x = 0 gives 4, x = 11 gives 15 and x =
      // 12 gives 0. A block is as wide as a tile and continues into the next one.
      const int col = (x - joint - 1 + 16) % 16;
      const int row = y % 8;
      TInk ink = Gray5;
      if (row == 7 || col == 15) {
        ink = Gray3;
      } else if (row == 0 || col == 0) {
        ink = Gray6;
      } else if (row == 6 || col == 14) {
        ink = Gray4;
      }
      t.Dot(x, y, ink);
    }
  }
  t.Speckle(1, y0, 14, y1 - y0 + 1, Gray4, 8, seed);
  t.Speckle(1, y0, 14, y1 - y0 + 1, Gray6, 3, seed + 1);
}

// Works like RedBrick, with the same meaning of mask and row range. The fixed seed gives the stone
// variants one common grain.
void CastleStone(TTile& t, int mask, int y0 = 0, int y1 = 15) {
  StoneBlocks(t, y0, y1, 71);
  OutlineOpenSides(t, mask, 0, y0, 15, y1, Gray0, Gray7, Gray3);
}

// Callers let stones cross the tile border: centre x = 2 with rx = 3 reaches x = -1. This relies
// on Dot accepting coordinates outside 0 to 15.
void Cobble(TTile& t, int cx, int cy, int rx, int ry) {
  for (int y = cy - ry; y <= cy + ry; ++y) {
    for (int x = cx - rx; x <= cx + rx; ++x) {
      const int dx = (x - cx) * ry;
      const int dy = (y - cy) * rx;
      // The ellipse equation multiplied out, so no division is needed. With both radii 3 the limit
      // is 81: offset (2, 2) gives 72 and is inside, (3, 1) gives 90 and is skipped.
      if (dx * dx + dy * dy > rx * rx * ry * ry) {
        continue;
      }
      TInk ink = Gray5;
      // Shades by diagonal position: the upper left is lit and the lower right dark.
      if (x - cx + y - cy <= -rx) {
        ink = Gray6;
      } else if (x - cx + y - cy >= rx) {
        ink = Gray4;
      }
      t.Dot(x, y, ink);
    }
  }
}

// The flutes are the same in each row, so shaft tiles stack without a seam and meet the capital
// and base in line.
void Pillar(TTile& t) {
  t.Clear(Backdrop);
  t.Fill(3, 0, 10, 16, Gray5);
  t.VLine(3, 0, 15, Gray0);
  t.VLine(12, 0, 15, Gray0);
  t.VLine(4, 0, 15, Gray6);
  t.VLine(11, 0, 15, Gray4);
  t.VLine(6, 0, 15, Gray4);
  t.VLine(9, 0, 15, Gray4);
  t.VLine(7, 0, 15, Gray6);
}

}  // namespace

void PaintStone(TSheet& sheet) {
  for (int mask = 0; mask < 16; ++mask) {
    TTile t(sheet, Tiles::Stone + mask);
    CastleStone(t, mask);
  }

  TTile cobbles(sheet, Tiles::Cobbles);
  cobbles.Clear(Gray3);
  Cobble(cobbles, 3, 3, 3, 3);
  Cobble(cobbles, 10, 2, 4, 3);
  Cobble(cobbles, 2, 10, 3, 4);
  Cobble(cobbles, 9, 9, 4, 3);
  Cobble(cobbles, 14, 12, 2, 3);
  Cobble(cobbles, 6, 14, 3, 2);
  Cobble(cobbles, 15, 5, 1, 2);

  TTile rubble(sheet, Tiles::Rubble);
  rubble.Clear(Gray2);
  for (int i = 0; i < 12; ++i) {
    // Centres stay within 1 to 14 and heights alternate between 1 and 2. Later stones cover
    // earlier ones.
    const int x = static_cast<int>(Scatter(i, 4, 81) % 14) + 1;
    const int y = static_cast<int>(Scatter(i, 5, 81) % 14) + 1;
    Cobble(rubble, x, y, 2, 1 + i % 2);
  }

  TTile rune(sheet, Tiles::RuneStone);
  CastleStone(rune, EdgeAll);
  rune.Fill(4, 3, 8, 10, Gray4);
  rune.VLine(8, 4, 11, Blue4);
  rune.Line(5, 5, 8, 8, Blue4);
  rune.Line(11, 5, 8, 8, Blue4);
  rune.HLine(6, 10, 11, Blue4);
  rune.Dot(8, 4, Blue6);

  TTile pillar(sheet, Tiles::PillarShaft);
  Pillar(pillar);
  TTile capital(sheet, Tiles::PillarTop);
  Pillar(capital);
  capital.Fill(0, 0, 16, 3, Gray6);
  capital.HLine(0, 15, 3, Gray4);
  capital.HLine(1, 14, 4, Gray5);
  capital.HLine(1, 14, 5, Gray3);
  capital.Frame(0, 0, 16, 4, Gray0);
  // The corners are knocked out after Frame, which would otherwise draw them again. The base
  // inherits this shape through the copy below.
  capital.Dot(0, 0, Backdrop);
  capital.Dot(15, 0, Backdrop);
  TTile base(sheet, Tiles::PillarBase);
  base.CopyFrom(Tiles::PillarTop);
  base.FlipV();

  const int slabs[3] = {EdgeTop | EdgeBottom | EdgeLeft, EdgeTop | EdgeBottom,
                        EdgeTop | EdgeBottom | EdgeRight};
  for (int i = 0; i < 3; ++i) {
    TTile slab(sheet, Tiles::SlabLeft + i);
    // Stops at row 6, just before the mortar on row 7, so the slab's bottom edge falls on stone.
    CastleStone(slab, slabs[i], 0, 6);
  }

  // Set side by side, merlons and crenels alternate into a battlement of whole-tile teeth.
  TTile merlon(sheet, Tiles::Merlon);
  CastleStone(merlon, 0);
  OutlineOpenSides(merlon, EdgeTop | EdgeLeft | EdgeRight, 0, 0, 15, 6, Gray0, Gray7, Gray3);
  // Carries the side outlines one row further down to meet the crenel's top outline, which lies on
  // row 7.
  merlon.Dot(0, 7, Gray0);
  merlon.Dot(15, 7, Gray0);
  TTile crenel(sheet, Tiles::Crenel);
  CastleStone(crenel, 0);
  crenel.Fill(0, 0, 16, 7, Backdrop);
  OutlineOpenSides(crenel, EdgeTop, 0, 7, 15, 15, Gray0, Gray7, Gray3);

  TTile mossy(sheet, Tiles::StoneMossy);
  CastleStone(mossy, 0);
  mossy.Speckle(0, 0, 16, 5, Green2, 45, 91);
  mossy.Speckle(0, 5, 16, 4, Green1, 25, 92);
  mossy.Speckle(0, 0, 16, 3, Green3, 20, 93);

  TTile cracked(sheet, Tiles::StoneCracked);
  CastleStone(cracked, 0);
  cracked.Line(12, 0, 9, 4, Gray0);
  cracked.Line(9, 4, 10, 9, Gray0);
  cracked.Line(10, 9, 6, 13, Gray0);
  cracked.Line(9, 4, 4, 6, Gray0);

  TTile skull(sheet, Tiles::StoneSkull);
  CastleStone(skull, 0);
  skull.Disc(8, 7, 4, Gray7);
  skull.Fill(6, 10, 5, 3, Gray7);
  skull.Fill(6, 6, 2, 2, Gray0);
  skull.Fill(9, 6, 2, 2, Gray0);
  skull.Dot(8, 9, Gray3);
  skull.Dot(7, 12, Gray3);
  skull.Dot(9, 12, Gray3);

  TTile stairs(sheet, Tiles::StairsUp);
  CastleStone(stairs, 0);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      // Works in 4 x 4 cells. In rows 0 to 3 the three left cells are cleared and only columns 12
      // to 15 remain; in rows 12 to 15 nothing is cleared. The steps therefore climb to the right,
      // each with a bright first row as its tread.
      if (x / 4 < 3 - y / 4) {
        stairs.Dot(x, y, Backdrop);
      } else if (x / 4 == 3 - y / 4 && y % 4 == 0) {
        stairs.Dot(x, y, Gray7);
      }
    }
  }
  TTile down(sheet, Tiles::StairsDown);
  down.CopyFrom(Tiles::StairsUp);
  down.FlipH();
}

// ---- earth ------------------------------------------------------------------------------------

namespace {

// Starts with a Clear, so it must come before any decoration. The pebbles are at fixed places and
// appear in each tile built on this body unless something covers them.
void EarthBody(TTile& t, int seed) {
  t.Clear(Brown2);
  t.Speckle(0, 0, 16, 16, Brown1, 16, seed);
  t.Speckle(0, 0, 16, 16, Brown3, 10, seed + 1);
  t.Dot(4, 9, Gray4);
  t.Dot(5, 9, Gray5);
  t.Dot(11, 4, Gray4);
  t.Dot(12, 13, Brown4);
}

void GrassTop(TTile& t, int x0, int x1) {
  for (int x = x0; x <= x1; ++x) {
    // One hash per column decides everything about its blade. For h = 6: a gap at row 0, Green4 at
    // row 1, Green2 at row 3, then 6 % 4 = 2 drip pixels on rows 4 and 5.
    const unsigned h = Scatter(x, 0, 101);
    if (h % 3 != 0) {
      t.Dot(x, 0, Green4);
    } else {
      t.Dot(x, 0, Backdrop);
    }
    t.Dot(x, 1, h % 5 == 0 ? Green5 : Green4);
    t.Dot(x, 2, Green3);
    t.Dot(x, 3, h % 2 == 0 ? Green2 : Green3);
    const int drip = static_cast<int>(h % 4);
    for (int d = 0; d < drip; ++d) {
      t.Dot(x, 4 + d, d == 0 ? Green2 : Green1);
    }
  }
}

// inward is 1 for the left side and -1 for the right, pointing into the tile. Where a two-row
// notch is cut, the dark outline moves one pixel inward so the contour stays closed.
void RoughSide(TTile& t, int x, int inward, int y0, int seed) {
  for (int y = y0; y < 16; ++y) {
    if (Scatter(x, y / 2, seed) % 3 == 0) {
      t.Dot(x, y, Backdrop);
      t.Dot(x + inward, y, Brown0);
    } else {
      t.Dot(x, y, Brown0);
      t.Dot(x + inward, y, inward > 0 ? Brown3 : Brown1);
    }
  }
}

void GrassEarth(TTile& t, int mask) {
  EarthBody(t, 103);
  const bool top = (mask & EdgeTop) != 0;
  if (mask & EdgeBottom) {
    for (int x = 0; x < 16; ++x) {
      const int cut = static_cast<int>(Scatter(x / 2, 9, 107) % 2);
      t.Dot(x, 14, cut ? Brown1 : Brown0);
      t.Dot(x, 15, cut ? Backdrop : Brown0);
    }
  }
  if (mask & EdgeLeft) {
    // With grass on top the roughening starts at row 3, leaving the grass rows alone.
    RoughSide(t, 0, 1, top ? 3 : 0, 109);
  }
  if (mask & EdgeRight) {
    RoughSide(t, 15, -1, top ? 3 : 0, 113);
  }
  if (top) {
    // Grass runs the full width, over the sides just drawn. The corner code must follow it: it
    // clears two pixels to round the corner and lets grass hang down the side to row 7.
    GrassTop(t, 0, 15);
    if (mask & EdgeLeft) {
      t.Dot(0, 0, Backdrop);
      t.Dot(0, 1, Backdrop);
      t.VLine(0, 2, 5, Green2);
      t.VLine(1, 3, 7, Green2);
    }
    if (mask & EdgeRight) {
      t.Dot(15, 0, Backdrop);
      t.Dot(15, 1, Backdrop);
      t.VLine(15, 2, 5, Green1);
      t.VLine(14, 3, 7, Green1);
    }
  }
}

}  // namespace

void PaintEarth(TSheet& sheet) {
  for (int mask = 0; mask < 16; ++mask) {
    TTile t(sheet, Tiles::Earth + mask);
    GrassEarth(t, mask);
  }

  TTile stones(sheet, Tiles::EarthStones);
  EarthBody(stones, 103);
  Cobble(stones, 4, 4, 2, 2);
  Cobble(stones, 11, 7, 3, 2);
  Cobble(stones, 6, 12, 2, 1);

  TTile roots(sheet, Tiles::EarthRoots);
  EarthBody(roots, 103);
  roots.Line(3, 0, 5, 6, Brown4);
  roots.Line(5, 6, 4, 12, Brown4);
  roots.Line(5, 6, 9, 9, Brown4);
  roots.Line(12, 0, 11, 7, Brown4);
  roots.Line(11, 7, 14, 13, Brown4);

  TTile fossil(sheet, Tiles::EarthFossil);
  EarthBody(fossil, 103);
  fossil.Ring(8, 8, 5, Brown5);
  fossil.Ring(8, 8, 3, Brown5);
  fossil.Dot(8, 8, Brown6);
  fossil.Line(8, 3, 8, 5, Brown5);
  fossil.Line(3, 8, 5, 8, Brown5);

  TTile deep(sheet, Tiles::EarthDeep);
  deep.Clear(Brown1);
  deep.Speckle(0, 0, 16, 16, Brown0, 22, 117);
  deep.Speckle(0, 0, 16, 16, Brown2, 10, 118);

  TTile up(sheet, Tiles::SlopeUp);
  EarthBody(up, 103);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const int above = (15 - x) - y;  // > 0 above the surface line
      if (above > 0) {
        up.Dot(x, y, Backdrop);
      } else if (above > -2) {
        // The grass follows the diagonal. In column 5 the surface is row 10: rows 10 and 11 are
        // Green4, 12 and 13 Green3, 14 Green2, and earth remains below.
        up.Dot(x, y, Green4);
      } else if (above > -4) {
        up.Dot(x, y, Green3);
      } else if (above > -5) {
        up.Dot(x, y, Green2);
      }
    }
  }
  TTile down(sheet, Tiles::SlopeDown);
  down.CopyFrom(Tiles::SlopeUp);
  down.FlipH();

  TTile innerLeft(sheet, Tiles::GrassInnerLeft);
  EarthBody(innerLeft, 103);
  innerLeft.Fill(0, 0, 5, 3, Green3);
  innerLeft.Fill(0, 0, 3, 5, Green3);
  innerLeft.Dot(0, 0, Backdrop);
  innerLeft.Dot(1, 0, Green4);
  innerLeft.Dot(0, 1, Green4);
  // The darker lines on row 3 and column 3 cross the two green rectangles, so they have to be
  // drawn after them.
  innerLeft.HLine(0, 5, 3, Green2);
  innerLeft.VLine(3, 0, 5, Green2);
  TTile innerRight(sheet, Tiles::GrassInnerRight);
  innerRight.CopyFrom(Tiles::GrassInnerLeft);
  innerRight.FlipH();

  TTile dirt(sheet, Tiles::DirtTop);
  EarthBody(dirt, 103);
  dirt.HLine(0, 15, 0, Brown4);
  dirt.HLine(0, 15, 1, Brown3);
  dirt.Speckle(0, 0, 16, 2, Brown5, 20, 121);

  TTile mud(sheet, Tiles::Mud);
  mud.Clear(Brown1);
  mud.Speckle(0, 0, 16, 16, Brown2, 25, 125);
  mud.HLine(2, 6, 4, Gray4);
  mud.HLine(9, 13, 9, Gray4);
  mud.HLine(3, 5, 13, Gray4);
  mud.Dot(3, 4, Gray6);
  mud.Dot(10, 9, Gray6);

  TTile gems(sheet, Tiles::EarthGems);
  EarthBody(gems, 103);
  gems.Fill(3, 4, 2, 2, Blue4);
  gems.Dot(3, 4, Blue6);
  gems.Fill(10, 9, 2, 2, Violet3);
  gems.Dot(10, 9, Violet4);
  gems.Fill(6, 12, 2, 2, Blue4);
  gems.Dot(6, 12, Blue6);

  TTile gold(sheet, Tiles::EarthGold);
  EarthBody(gold, 103);
  gold.Fill(4, 3, 3, 2, Gold2);
  gold.Dot(4, 3, Gold4);
  gold.Fill(11, 8, 2, 2, Gold2);
  gold.Dot(11, 8, Gold4);
  gold.Fill(5, 11, 3, 2, Gold2);
  gold.Dot(5, 11, Gold3);

  TTile hanging(sheet, Tiles::HangingRoots);
  hanging.Clear(Backdrop);
  EarthBody(hanging, 103);
  hanging.Fill(0, 8, 16, 8, Backdrop);
  hanging.HLine(0, 15, 7, Brown0);
  const int rootX[4] = {2, 6, 9, 13};
  for (int i = 0; i < 4; ++i) {
    // Used as the root's last row, not its length: 10 to 14, starting from row 8. Even roots lean
    // one pixel left, odd ones right.
    const int length = 10 + static_cast<int>(Scatter(i, 6, 127) % 5);
    hanging.Line(rootX[i], 8, rootX[i] + (i % 2 ? 1 : -1), length, Brown3);
  }

  TTile clay(sheet, Tiles::Clay);
  for (int y = 0; y < 16; ++y) {
    clay.HLine(0, 15, y, (y / 3) % 2 == 0 ? Red2 : Brown3);
  }
  clay.Speckle(0, 0, 16, 16, Red1, 10, 131);

  TTile worm(sheet, Tiles::EarthWorm);
  EarthBody(worm, 103);
  worm.Line(3, 9, 6, 7, Rose1);
  worm.Line(6, 7, 9, 9, Rose1);
  worm.Line(9, 9, 12, 7, Rose1);
  worm.Dot(12, 7, Rose0);

  TTile burrow(sheet, Tiles::Burrow);
  EarthBody(burrow, 103);
  burrow.Disc(8, 9, 5, Brown0);
  // Sits one row lower and is one pixel smaller than the brown disc, so the rim shows thickest
  // along the top.
  burrow.Disc(8, 10, 4, Gray0);
  burrow.HLine(4, 12, 4, Brown3);
}

// ---- ice and sand -----------------------------------------------------------------------------

namespace {

void SnowIce(TTile& t, int mask) {
  t.Clear(Blue5);
  t.Line(0, 12, 6, 6, Blue4);
  t.Line(6, 6, 9, 8, Blue4);
  t.Line(9, 8, 15, 2, Blue4);
  t.Line(4, 15, 11, 10, Blue4);
  t.Dot(3, 3, Blue6);
  t.Dot(12, 11, Blue6);
  t.Dot(13, 12, Blue6);
  // The bottom bit is removed because that side gets icicles instead of a straight outline. The
  // top bit stays, and the snow is painted over that outline later.
  OutlineOpenSides(t, mask & ~EdgeBottom, 0, 0, 15, 15, Blue1, Blue6, Blue3);
  if (mask & EdgeBottom) {
    for (int x = 0; x < 16; ++x) {
      const int length = (x % 5 == 2) ? 4 : (x % 5 == 1 || x % 5 == 3) ? 2 : 0;
      t.Dot(x, 15 - 3, Blue3);
      for (int y = 16 - 3; y < 16; ++y) {
        // A five-column pattern hangs below the Blue3 line on row 12. Length 4 keeps ice on rows
        // 13 to 15, length 2 only on row 13, and length 0 clears all three rows.
        t.Dot(x, y, y - 13 < length - 1 ? Blue5 : Backdrop);
      }
    }
  }
  if (mask & EdgeTop) {
    for (int x = 0; x < 16; ++x) {
      // Snow is 3 to 5 rows deep, in steps two columns wide, with a Gray7 line beneath it.
      const int drop = 3 + static_cast<int>(Scatter(x / 2, 7, 137) % 3);
      t.VLine(x, 0, drop - 1, Gray8);
      t.Dot(x, drop, Gray7);
    }
    t.HLine(0, 15, 0, Gray7);
    if (mask & EdgeLeft) {
      t.Dot(0, 0, Backdrop);
    }
    if (mask & EdgeRight) {
      t.Dot(15, 0, Backdrop);
    }
  }
}

void Sandstone(TTile& t, int mask) {
  t.Clear(Brown5);
  for (int y = 3; y < 16; y += 5) {
    t.HLine(0, 15, y, Brown4);
  }
  t.Speckle(0, 0, 16, 16, Brown6, 8, 141);
  t.Speckle(0, 0, 16, 16, Brown4, 6, 142);
  // The top bit is left out because the rippled sand below forms that edge itself.
  OutlineOpenSides(t, mask & ~EdgeTop, 0, 0, 15, 15, Brown1, Brown6, Brown3);
  if (mask & EdgeTop) {
    for (int x = 0; x < 16; ++x) {
      // Columns 0, 1, 8 and 9 dip by one pixel. The period of 8 fits the tile width, so ripples
      // continue into the next tile. Where wave is 0, the cleared pixel on row 0 is immediately
      // repainted Gold3.
      const int wave = (x / 2) % 4 == 0 ? 1 : 0;
      t.VLine(x, 0, wave, Backdrop);
      t.Dot(x, wave, Gold3);
      t.Dot(x, wave + 1, Gold2);
      t.Dot(x, wave + 2, Brown6);
    }
    if (mask & EdgeLeft) {
      t.Dot(0, 1, Backdrop);
    }
    if (mask & EdgeRight) {
      t.Dot(15, 1, Backdrop);
    }
  }
}

}  // namespace

void PaintIceAndSand(TSheet& sheet) {
  for (int mask = 0; mask < 16; ++mask) {
    TTile ice(sheet, Tiles::Ice + mask);
    SnowIce(ice, mask);
    TTile sand(sheet, Tiles::Sand + mask);
    Sandstone(sand, mask);
  }
}
