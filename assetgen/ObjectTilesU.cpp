// The object tiles: treasure, keys and doors, switches, power-ups, hazards, creatures and signs,
// each on the empty background so that it can be set down anywhere in open space.
#include "assetgen/TileFamiliesU.h"
#include "assetgen/TileIndexU.h"

#include <algorithm>

namespace {

// Light, middle and dark tone of one hue.
struct TTone {
  // Callers fill this by position, as in {Red4, Red3, Red1}, so changing the order of the fields
  // would swap highlights and shadows in the callers without a compile error.
  TInk Light;
  TInk Mid;
  TInk Dark;
};

// Clears the tile before the sprite goes on, so whatever the sprite leaves alone shows Backdrop
// and not older pixels. No legend in this file lists '.', which the tables use for empty space.
// The array parameter is really a pointer, so the 16 rows are not checked here; a table with fewer
// initialisers would hold null pointers at its end. The tile is a non-const reference, so callers
// need a named TTile, as a temporary would not bind.
void Picture(TTile& t, const char* const rows[16], TLegend legend) {
  t.Clear(Backdrop);
  t.Sprite(rows, legend);
}

}  // namespace

// ---- treasure ---------------------------------------------------------------------------------

namespace {

// clang-format off
const char* const GemRows[16] = {
    "................",
    "................",
    "................",
    "....kkkkkkkk....",
    "...kLwLLMMMMk...",
    "..kLwLLMMMMDDk..",
    ".kLLLLMMMMMDDDk.",
    ".kkMMMMMMMDDDkk.",
    "..kMMMMMMMDDDk..",
    "...kMMMMMDDDk...",
    "....kMMMMDDk....",
    ".....kMMMDk.....",
    "......kMDk......",
    ".......kk.......",
    "................",
    "................",
};
// clang-format on

void Coin(TTile& t, TTone tone) {
  t.Clear(Backdrop);
  // The dark disc sits at (8, 8) and the mid one at (7, 7), so a dark rim stays visible at the
  // lower right, as if light fell from the upper left. Each shape covers the one before it, so the
  // order is part of the drawing.
  t.Disc(8, 8, 6, tone.Dark);
  t.Disc(7, 7, 5, tone.Mid);
  t.Ring(7, 7, 5, tone.Light);
  t.Disc(8, 8, 3, tone.Dark);
  t.Disc(8, 8, 2, tone.Mid);
  t.Dot(5, 4, Gray8);
  // Outline is given nothing but an ink, so it has to work from the pixels already in the tile.
  // Whatever is meant to get a dark edge must be drawn before this call, and whatever is meant to
  // stay bare must come after it.
  t.Outline(Gray0);
}

// clang-format off
const char* const CrownRows[16] = {
    "................",
    "................",
    "................",
    "..k....kk....k..",
    ".kLk..kLLk..kLk.",
    ".kMk..kMMk..kMk.",
    ".kMMk.kMMk.kMMk.",
    ".kMMMkMMMMkMMMk.",
    ".kMMMMMMMMMMMMk.",
    ".kMMrMMbbMMrMMk.",
    ".kMMMMMMMMMMMMk.",
    ".kLLLLLLLLLLLLk.",
    ".kDDDDDDDDDDDDk.",
    "..kkkkkkkkkkkk..",
    "................",
    "................",
};
// clang-format on

// clang-format off
const char* const ChestRows[16] = {
    "................",
    "................",
    "................",
    "................",
    "...kkkkkkkkkk...",
    "..kLLLLLLLLLLk..",
    ".kLMMMMMMMMMMMk.",
    ".kMMMMMMMMMMMMk.",
    ".kggggggyygggggk",
    ".kMMMMMMyyMMMMk.",
    ".kMMMMMMMMMMMMk.",
    ".kMMMMMMMMMMMMk.",
    ".kDDDDDDDDDDDDk.",
    ".kggggggggggggk.",
    "..kkkkkkkkkkkk..",
    "................",
};
// clang-format on

// clang-format off
const char* const OpenChestRows[16] = {
    "................",
    "...kkkkkkkkkk...",
    "..kDDDDDDDDDDk..",
    "..kMMMMMMMMMMk..",
    "..kMMMMMMMMMMk..",
    "..kggggggggggk..",
    ".kkyywyyywyyyyk.",
    ".kyyyywyyyyyyyk.",
    ".kggggggyygggggk",
    ".kMMMMMMyyMMMMk.",
    ".kMMMMMMMMMMMMk.",
    ".kMMMMMMMMMMMMk.",
    ".kDDDDDDDDDDDDk.",
    ".kggggggggggggk.",
    "..kkkkkkkkkkkk..",
    "................",
};
// clang-format on

}  // namespace

void PaintTreasure(TSheet& sheet) {
  // The position in this list is the gem's offset from Tiles::Gems, so reordering it changes which
  // tile shows which colour. More entries than GemCount fail to compile, while fewer leave the
  // last gems with value-initialised inks.
  const TTone gems[Tiles::GemCount] = {
      {Red4, Red3, Red1},       {Red5, Red4, Red2},    {Gold4, Gold3, Gold1},
      {Green5, Green4, Green2}, {Blue5, Blue4, Blue2}, {Violet4, Violet3, Violet1},
      {Gray8, Blue6, Gray6},
  };
  // One drawing serves all the gems and just the legend changes: i = 2 paints Tiles::Gems + 2 in
  // the gold tones. For the last entry Light is Gray8, the same ink as 'w', so its glint melts
  // into the light facet.
  for (int i = 0; i < Tiles::GemCount; ++i) {
    TTile gem(sheet, Tiles::Gems + i);
    Picture(gem, GemRows,
            {{'k', Gray0},
             {'w', Gray8},
             {'L', gems[i].Light},
             {'M', gems[i].Mid},
             {'D', gems[i].Dark}});
  }

  TTile gold(sheet, Tiles::GoldCoin);
  Coin(gold, {Gold4, Gold3, Gold1});
  TTile silver(sheet, Tiles::SilverCoin);
  Coin(silver, {Gray8, Gray7, Gray5});

  TTile stack(sheet, Tiles::CoinStack);
  stack.Clear(Backdrop);
  // Coins are laid from the bottom up at y = 13, 10, 7 and 4. Each is two rows high, which leaves
  // one empty row between neighbours, and i % 2 shifts every second coin a pixel to the right so
  // that the pile looks uneven.
  for (int i = 0; i < 4; ++i) {
    const int y = 13 - i * 3;
    const int x = 3 + (i % 2);
    stack.Fill(x, y, 9, 2, Gold2);
    stack.HLine(x, x + 8, y, Gold4);
    stack.HLine(x, x + 8, y + 1, Gold1);
  }
  stack.Outline(Gray0);

  TTile bar(sheet, Tiles::GoldBar);
  bar.Clear(Backdrop);
  // The three upper rows form the slanted top face: the inset is 3, 2 and 1 for y = 5, 6 and 7,
  // giving x = 4..11, 3..12 and 2..13. From y = 8 on it is 0 and the front face runs over the full
  // 1..14.
  for (int y = 5; y <= 12; ++y) {
    const int inset = y < 8 ? 8 - y : 0;
    bar.HLine(1 + inset, 14 - inset, y, y < 8 ? Gold4 : Gold2);
  }
  // The edges go over the filled faces. The right-hand line is drawn after this one and takes the
  // shared corner pixel (14, 8), so the shaded side runs unbroken from top to bottom.
  bar.HLine(1, 14, 8, Gold3);
  bar.HLine(1, 14, 12, Gold1);
  bar.VLine(14, 8, 12, Gold1);
  bar.HLine(6, 9, 10, Gold1);
  bar.Dot(5, 6, Gray8);
  bar.Outline(Gray0);

  TTile crown(sheet, Tiles::Crown);
  Picture(crown, CrownRows,
          {{'k', Gray0}, {'L', Gold4}, {'M', Gold3}, {'D', Gold1}, {'r', Red3}, {'b', Blue4}});

  // Both chests share this legend so that their wood and fittings match. Only the open chest's
  // rows use 'w', for the glints on the gold.
  const TLegend chest = {{'k', Gray0}, {'L', Brown5}, {'M', Brown3}, {'D', Brown2},
                         {'g', Gold2}, {'y', Gold3},  {'w', Gray8}};
  TTile closed(sheet, Tiles::ChestClosed);
  Picture(closed, ChestRows, chest);
  TTile open(sheet, Tiles::ChestOpen);
  Picture(open, OpenChestRows, chest);

  TTile ring(sheet, Tiles::Ring);
  ring.Clear(Backdrop);
  // The band is two rings about (8, 10), bright outside and dark inside. Its outer radius of 4
  // puts the top at y = 6, so the stone in rows 3 to 5 rests directly on it; move one and the
  // other must follow.
  ring.Ring(8, 10, 4, Gold3);
  ring.Ring(8, 10, 3, Gold1);
  ring.Fill(6, 3, 4, 3, Red3);
  ring.Dot(7, 3, Red5);
  ring.Outline(Gray0);

  TTile orb(sheet, Tiles::Orb);
  orb.Clear(Backdrop);
  // Each disc is smaller and its centre moves a pixel up and left, from (8, 8) to (6, 6), which
  // rounds the ball with light from the upper left. They must go from largest to smallest or the
  // inner ones would be covered.
  orb.Disc(8, 8, 5, Violet2);
  orb.Disc(7, 7, 4, Violet3);
  orb.Disc(6, 6, 2, Violet4);
  orb.Dot(5, 5, Gray8);
  orb.Outline(Gray0);
  // These sparks are set after Outline, so they stay single bright pixels without a dark edge
  // around them.
  orb.Dot(1, 8, Violet3);
  orb.Dot(14, 5, Violet4);
  orb.Dot(13, 13, Violet3);
}

// ---- keys and doors ---------------------------------------------------------------------------

namespace {

// clang-format off
const char* const KeyRows[16] = {
    "................",
    "................",
    "................",
    "..kkkk..........",
    ".kLLLMk.........",
    "kLMkkMDkkkkkkkk.",
    "kLk..kMLLLLLLLMk",
    "kMk..kMMMMMMMMDk",
    "kMDkkDDkkkMDkMDk",
    ".kMDDDk..kMDkDk.",
    "..kkkk...kkk.kk.",
    "................",
    "................",
    "................",
    "................",
    "................",
};
// clang-format on

// A door of upright boards in a dark frame; the top tile is arched, the bottom one stands on
// the floor. `emblem` marks locked doors with their key's colour.
void DoorPart(TTile& t, bool top, TTone wood, TInk band, bool locked) {
  // The caller gives a locked door its key's colour through the wood tone. The locked flag itself
  // only changes the fittings: a gold disc on the top half, and a gold plate in place of a grey
  // one on the bottom half.
  t.Clear(Backdrop);
  for (int y = 0; y < 16; ++y) {
    for (int x = 1; x <= 14; ++x) {
      if (top) {
        // Coordinates are doubled so that the arch can be centred between pixels, at x = 7.5, y =
        // 8, with whole numbers; 14 is then a radius of 7. At y = 2, dy is -12, so dx * dx may be
        // at most 52 and x = 4..11 is painted. At y = 1, dy * dy is already 196 and dx is odd,
        // hence never 0, so the row stays empty, as does row 0.
        const int dx = 2 * x - 15;
        const int dy = 2 * y - 16;
        if (y < 8 && dx * dx + dy * dy > 14 * 14) {
          continue;
        }
      }
      // Boards are four pixels wide, x = 2..5, 6..9 and 10..13, each light on its left edge and
      // dark on its right. At x = 1 the remainder is -1, since C++ keeps the sign, which falls
      // through to Mid.
      const int board = (x - 2) % 4;
      TInk ink = board == 0 ? wood.Light : board == 3 ? wood.Dark : wood.Mid;
      t.Dot(x, y, ink);
    }
  }
  t.Outline(Gray0);
  // The side posts replace the board pixels in columns 1 and 14. On the top half they start at row
  // 8, where the arch ends; on the bottom half they run the full height, so the two tiles join
  // without a break in the frame.
  t.VLine(1, top ? 8 : 0, 15, Gray0);
  t.VLine(14, top ? 8 : 0, 15, Gray0);
  // The iron band goes on after the boards and the outline, with a shadow row beneath and a bright
  // rivet near each end. It stays within x = 2..13 to leave the posts whole.
  const int bandY = top ? 8 : 9;
  t.HLine(2, 13, bandY, band);
  t.HLine(2, 13, bandY + 1, Gray2);
  t.Dot(3, bandY, Gray8);
  t.Dot(12, bandY, Gray8);
  // Only the bottom half carries the floor line and the handle plate, which covers x = 10..12, y =
  // 3..6 with a keyhole of two dots down its middle.
  if (!top) {
    t.HLine(0, 15, 15, Gray3);
    t.Fill(10, 3, 3, 4, locked ? Gold3 : Gray6);
    t.Dot(11, 4, Gray0);
    t.Dot(11, 5, Gray0);
  } else if (locked) {
    // The dot in the middle of the gold disc takes wood.Mid, which for a locked door is the key's
    // own colour.
    t.Disc(8, 4, 2, Gold3);
    t.Dot(8, 4, wood.Mid);
  }
}

void ExitDoorPart(TTile& t, bool top) {
  t.Clear(Backdrop);
  // Three nested fills make the frame, the glow and its white core, 14, 10 and 6 pixels wide, so
  // the widest must come first. On the top half glow and core start at rows 4 and 6 and reach row
  // 15, and on the bottom half they start at row 0, so the light runs on across the seam. The
  // bottom fills are 15 high to leave row 15 for the floor.
  t.Fill(1, 0, 14, 16, Gray5);
  t.Fill(3, top ? 4 : 0, 10, top ? 12 : 15, Gold4);
  t.Fill(5, top ? 6 : 0, 6, top ? 10 : 15, Gray8);
  t.VLine(1, 0, 15, Gray6);
  t.VLine(14, 0, 15, Gray3);
  if (top) {
    t.HLine(1, 14, 0, Gray7);
    t.HLine(3, 12, 3, Gray3);
    // The green plate fits between the bright top edge at row 0 and the shadow at row 3, both of
    // which are part of the lintel above the glow.
    t.Fill(6, 1, 4, 2, Green3);
    t.HLine(6, 9, 1, Green4);
  } else {
    t.HLine(0, 15, 15, Gray3);
    // Row 14 is painted over both the glow and the white core, which ends the light in a darker
    // gold strip just above the floor line.
    t.HLine(3, 12, 14, Gold3);
  }
  t.Outline(Gray0);
}

}  // namespace

void PaintKeysAndDoors(TSheet& sheet) {
  // One entry colours a key and both halves of its door, so the pair cannot drift apart. Changing
  // the order moves key and door together to other tile indexes.
  const TTone colours[Tiles::KeyCount] = {
      {Red4, Red3, Red1}, {Blue5, Blue3, Blue1}, {Green4, Green3, Green1}, {Gold4, Gold3, Gold1}};
  for (int i = 0; i < Tiles::KeyCount; ++i) {
    TTile key(sheet, Tiles::Keys + i);
    Picture(key, KeyRows,
            {{'k', Gray0}, {'L', colours[i].Light}, {'M', colours[i].Mid}, {'D', colours[i].Dark}});
    // The key's rows have no letter for a glint, so one of their 'L' pixels is painted over here.
    // It has to follow Picture, which clears the tile.
    key.Dot(3, 4, Gray8);
    for (int part = 0; part < 2; ++part) {
      // Locked doors lie in pairs, top before bottom, in the same order as the keys. For i = 2 the
      // top half is LockedDoors + 4 and the bottom half LockedDoors + 5.
      TTile door(sheet, Tiles::LockedDoors + 2 * i + part);
      DoorPart(door, part == 0, colours[i], Gray5, true);
    }
  }
  TTile woodTop(sheet, Tiles::WoodDoorTop);
  // With locked false the top half gets no disc and the bottom half a grey plate.
  DoorPart(woodTop, true, {Brown4, Brown3, Brown1}, Gray4, false);
  TTile woodBottom(sheet, Tiles::WoodDoorBottom);
  DoorPart(woodBottom, false, {Brown4, Brown3, Brown1}, Gray4, false);
  TTile exitTop(sheet, Tiles::ExitDoorTop);
  ExitDoorPart(exitTop, true);
  TTile exitBottom(sheet, Tiles::ExitDoorBottom);
  ExitDoorPart(exitBottom, false);
}

// ---- switches and power-ups -------------------------------------------------------------------

namespace {

void Lever(TTile& t, bool on) {
  t.Clear(Backdrop);
  // The knob's column steers the whole drawing: on leans right to x = 12, off leans left to x = 3.
  // The second, darker line ends a pixel nearer the middle, at 11 or 4, and so shades the inner
  // side of the stick in both positions.
  const int tipX = on ? 12 : 3;
  t.Line(8, 11, tipX, 4, Gray6);
  t.Line(8, 12, tipX + (on ? -1 : 1), 4, Gray4);
  t.Disc(tipX, 3, 2, on ? Green3 : Red3);
  t.Dot(tipX - 1, 2, on ? Green5 : Red5);
  // The base comes after the stick because it hides the lower end of the darker line, which starts
  // at row 12.
  t.Fill(3, 12, 10, 4, Gray4);
  t.HLine(3, 12, 12, Gray6);
  // Of the two lamps one is lit at a time: the left one green when on, the right one red when off.
  // The other is dark grey.
  t.Dot(5, 14, on ? Green4 : Gray2);
  t.Dot(10, 14, on ? Gray2 : Red4);
  t.Outline(Gray0);
}

void Button(TTile& t, bool down) {
  t.Clear(Backdrop);
  // The height 13 - top keeps the cap's lower edge at row 12, right on the base: five rows from 8
  // when up, two rows from 11 when pressed. The highlight lies one row above top, so it moves
  // along with the cap.
  const int top = down ? 11 : 8;
  t.Fill(4, top, 8, 13 - top, Red3);
  t.HLine(5, 10, top - 1, Red4);
  t.HLine(5, 7, top, Red5);
  t.Fill(1, 13, 14, 3, Gray4);
  t.HLine(1, 14, 13, Gray6);
  t.Outline(Gray0);
}

// clang-format off
const char* const HeartRows[16] = {
    "................",
    "................",
    "..kkkk...kkkk...",
    ".kLwLMk.kLMMMk..",
    "kLwLMMMkMMMMMDk.",
    "kLLMMMMMMMMMMDk.",
    "kLMMMMMMMMMMMDk.",
    "kMMMMMMMMMMMDDk.",
    ".kMMMMMMMMMDDk..",
    "..kMMMMMMMDDk...",
    "...kMMMMMDDk....",
    "....kMMMDDk.....",
    ".....kMDDk......",
    "......kDk.......",
    ".......k........",
    "................",
};
// clang-format on

// clang-format off
const char* const LifeRows[16] = {
    "................",
    "....kkkkkkk.....",
    "...kRRRRRRRk....",
    "..kRRRRRRRRRk...",
    "..kkkkkkkkkkkk..",
    "...kssssssssk...",
    "...kswkssskwsk..",
    "...ksskssskssk..",
    "...kssssssssk...",
    "....ksssssk.....",
    ".....kkkkk......",
    "...kRRRRRRRk....",
    "..kRRRwwwRRRRk..",
    "..kRRRwRRRRRRk..",
    "..kkkkkkkkkkkk..",
    "................",
};
// clang-format on

// clang-format off
const char* const StarRows[16] = {
    "................",
    ".......kk.......",
    ".......kk.......",
    "......kLMk......",
    "......kLMk......",
    "kkkkkkLLMMkkkkkk",
    ".kLLLLLwMMMMMDk.",
    "..kLLLkMMkMMDk..",
    "...kLLkMMkMDk...",
    "...kLLMMMMMDk...",
    "..kLLMMMMMMMDk..",
    "..kLMMMkkMMMDk..",
    ".kLMMkk..kkMDDk.",
    ".kMkk......kkDk.",
    ".kk..........kk.",
    "................",
};
// clang-format on

// clang-format off
const char* const ShieldRows[16] = {
    "................",
    "..kkkkkkkkkkkk..",
    ".kyLLLLwwMMMMyk.",
    ".kyLLLLwwMMMMyk.",
    ".kyLLLLwwMMMMyk.",
    ".kywwwwwwwwwwyk.",
    ".kywwwwwwwwwwyk.",
    ".kyMMMMwwDDDDyk.",
    ".kyMMMMwwDDDDyk.",
    "..kyMMMwwDDDyk..",
    "..kyyMMwwDDyyk..",
    "...kyyMwwDyyk...",
    "....kyywwyyk....",
    ".....kyyyyk.....",
    "......kkkk......",
    "................",
};
// clang-format on

// clang-format off
const char* const BootRows[16] = {
    "................",
    "................",
    "....kkkkk.......",
    "...kLLMMDk......",
    "...kLMMMDk......",
    "...kLMMMDk..kk..",
    "...kLMMMDk.kwk..",
    "...kLMMMDkkwwk..",
    "...kLMMMMMDkwk..",
    "...kLMMMMMMDkk..",
    "..kLMMMMMMMMDk..",
    "..kLMMMMMMMMMDk.",
    "..kDDDDDDDDDDDk.",
    "..kggggggggggggk",
    "...kkkkkkkkkkkk.",
    "................",
};
// clang-format on

// clang-format off
const char* const WingRows[16] = {
    "................",
    "................",
    "kk............kk",
    "kwk..........kwk",
    "kwwk........kwwk",
    ".kwwk......kwwk.",
    ".kwwwk....kwwwk.",
    ".klwwwk..kwwwlk.",
    "..klwwwkkwwwlk..",
    "..kllwwyywwllk..",
    "...kllwyywllk...",
    "....kllkkllk....",
    ".....kk..kk.....",
    "................",
    "................",
    "................",
};
// clang-format on

// clang-format off
const char* const PotionRows[16] = {
    "................",
    "......kkkk......",
    "......kbbk......",
    ".......kk.......",
    "......kGGk......",
    "......kGGk......",
    ".....kGGGGk.....",
    "....kGLLLLLk....",
    "...kLwLLLLLMk...",
    "...kLwLLLLMMk...",
    "...kLLLLLLMMk...",
    "...kMMMMMMMDk...",
    "....kMMMMMDk....",
    ".....kkkkkk.....",
    "................",
    "................",
};
// clang-format on

// clang-format off
const char* const MushroomRows[16] = {
    "................",
    "................",
    ".....kkkkkk.....",
    "...kkMMwwMMkk...",
    "..kMMMwwwwMMMk..",
    ".kwwMMMwwMMMMMk.",
    ".kwwwMMMMMMwwMk.",
    ".kMwMMMMMMwwwMk.",
    ".kMMMMMMMMMwwDk.",
    "..kkkkkkkkkkkk..",
    "....kssssssk....",
    "....kskssksk....",
    "....kssssssk....",
    "....ksssssDk....",
    ".....kkkkkk.....",
    "................",
};
// clang-format on

// clang-format off
const char* const AppleRows[16] = {
    "................",
    ".........kk.....",
    "........kGk.....",
    "....kkk.kGkk....",
    "...kLLLkGkLLk...",
    "..kLwLLLkLLLMk..",
    "..kLwLLLLLLLMk..",
    ".kLLLLLLLLLLMMk.",
    ".kLLLLLLLLLLMMk.",
    ".kLLLLLLLLLMMMk.",
    ".kMLLLLLLLLMMMk.",
    "..kMLLLLLLMMMk..",
    "..kMMMLLLMMMMk..",
    "...kMMkkkMMMk...",
    "....kk...kk.....",
    "................",
};
// clang-format on

// clang-format off
const char* const HourglassRows[16] = {
    "................",
    "..kkkkkkkkkkkk..",
    "..kbbbbbbbbbbk..",
    "...kwyyyyyyyk...",
    "...kwyyyyyyyk...",
    "....kwyyyyyk....",
    ".....kwyyyk.....",
    "......kwyk......",
    "......kwyk......",
    ".....kw.y.k.....",
    "....kw..y..k....",
    "...kw..yyy..k...",
    "...kwyyyyyyyk...",
    "..kbbbbbbbbbbk..",
    "..kkkkkkkkkkkk..",
    "................",
};
// clang-format on

// clang-format off
const char* const LightningRows[16] = {
    "................",
    ".........kkkkk..",
    "........kLLLMk..",
    ".......kLLLMk...",
    "......kLLLMk....",
    ".....kLLLMk.....",
    "....kLLLMkkkk...",
    "...kLwwwwwwMk...",
    "...kkkkkLLMk....",
    "......kLLMk.....",
    ".....kLLMk......",
    ".....kLMk.......",
    "....kLMk........",
    "....kMk.........",
    "....kk..........",
    "................",
};
// clang-format on

}  // namespace

void PaintSwitchesAndPowerUps(TSheet& sheet) {
  // Both states of a lever or button come from one function, so they differ in the moving parts
  // alone and the base does not jump when one tile replaces the other.
  TTile off(sheet, Tiles::LeverOff);
  Lever(off, false);
  TTile on(sheet, Tiles::LeverOn);
  Lever(on, true);
  TTile up(sheet, Tiles::ButtonUp);
  Button(up, false);
  TTile down(sheet, Tiles::ButtonDown);
  Button(down, true);

  TTile heart(sheet, Tiles::Heart);
  Picture(heart, HeartRows, {{'k', Gray0}, {'w', Gray8}, {'L', Red4}, {'M', Red3}, {'D', Red1}});
  TTile life(sheet, Tiles::ExtraLife);
  // Letters have meaning only within their own legend: 'R' is green here, while the hero's legend
  // makes it red. Check the legend next to the rows before copying either.
  Picture(life, LifeRows, {{'k', Gray0}, {'w', Gray8}, {'R', Green3}, {'s', Brown5}});
  TTile star(sheet, Tiles::Star);
  Picture(star, StarRows, {{'k', Gray0}, {'w', Gray8}, {'L', Gold4}, {'M', Gold3}, {'D', Gold1}});
  TTile shield(sheet, Tiles::Shield);
  Picture(shield, ShieldRows,
          {{'k', Gray0}, {'w', Gray8}, {'y', Gold2}, {'L', Blue4}, {'M', Blue3}, {'D', Blue2}});
  TTile boots(sheet, Tiles::Boots);
  Picture(boots, BootRows,
          {{'k', Gray0}, {'w', Gray8}, {'L', Red4}, {'M', Red3}, {'D', Red1}, {'g', Gold2}});
  TTile wings(sheet, Tiles::Wings);
  Picture(wings, WingRows, {{'k', Gray0}, {'w', Gray8}, {'l', Blue5}, {'y', Gold3}});
  // The two potions share their rows, and also the ink of cork, glass and glint. Just 'L', 'M' and
  // 'D', the liquid, differ, so a change to the bottle has to be made in both legends.
  TTile red(sheet, Tiles::RedPotion);
  Picture(red, PotionRows,
          {{'k', Gray0},
           {'w', Gray8},
           {'b', Brown3},
           {'G', Blue6},
           {'L', Red4},
           {'M', Red3},
           {'D', Red1}});
  TTile blue(sheet, Tiles::BluePotion);
  Picture(blue, PotionRows,
          {{'k', Gray0},
           {'w', Gray8},
           {'b', Brown3},
           {'G', Blue6},
           {'L', Blue4},
           {'M', Blue3},
           {'D', Blue1}});
  TTile mushroom(sheet, Tiles::Mushroom);
  // 'D' shades the cap and also one pixel near the foot of the stem, so a new ink for it shows in
  // both places.
  Picture(mushroom, MushroomRows,
          {{'k', Gray0}, {'w', Gray8}, {'M', Rose1}, {'D', Rose0}, {'s', Brown6}});
  TTile apple(sheet, Tiles::Apple);
  Picture(apple, AppleRows, {{'k', Gray0}, {'w', Gray8}, {'G', Green3}, {'L', Red4}, {'M', Red3}});
  TTile hourglass(sheet, Tiles::Hourglass);
  // Here 'w' is the pale blue of the glass and not the white glint it stands for in most of the
  // other legends.
  Picture(hourglass, HourglassRows, {{'k', Gray0}, {'w', Blue6}, {'b', Brown3}, {'y', Gold3}});
  TTile lightning(sheet, Tiles::Lightning);
  Picture(lightning, LightningRows, {{'k', Gray0}, {'w', Gray8}, {'L', Gold4}, {'M', Gold2}});
}

// ---- hazards ----------------------------------------------------------------------------------

namespace {

// clang-format off
const char* const SpikeRows[16] = {
    "................",
    "................",
    "................",
    "..k...k...k...k.",
    ".klk.klk.klk.klk",
    ".klk.klk.klk.klk",
    "kllmkllmkllmkllm",
    "kllmkllmkllmkllm",
    "klmmklmmklmmklmm",
    "lllmlllmlllmlllm",
    "llmmllmmllmmllmm",
    "lmmmlmmmlmmmlmmm",
    "ggggggggggggggg.",
    "bbbbbbbbbbbbbbbb",
    "dddddddddddddddd",
    "kkkkkkkkkkkkkkkk",
};
// clang-format on

// clang-format off
const char* const BombRows[16] = {
    "................",
    "..........y.y...",
    "...........w....",
    "..........y.y...",
    ".........k......",
    "........kb......",
    "......kkkkk.....",
    "....kkGGGGGkk...",
    "...kGGwGGGGGGk..",
    "...kGwGGGGGGGk..",
    "..kGGGGGGGGGGGk.",
    "..kGGGGGGGGGGGk.",
    "..kGGGGGGGGGGDk.",
    "...kGGGGGGGGDk..",
    "....kkDDDDDkk...",
    "......kkkkk.....",
};
// clang-format on

// clang-format off
const char* const FireRows[16] = {
    "................",
    ".......r........",
    "......rr....r...",
    "......rOr..rr...",
    ".....rOOr..rOr..",
    "..r..rOOOr.rOr..",
    "..rr.rOyOOrOOr..",
    ".rOr.rOyyOrOOOr.",
    ".rOOrOOyyOOOyOr.",
    "rOOOOOyyyyOyyOOr",
    "rOOyOyyyyyyyyOOr",
    "rOOyyyywwwyyyOOr",
    "rOOyyywwwwwyyOOr",
    ".rOOyywwwwyyOOr.",
    "..rrOOOOOOOOrr..",
    "....rrrrrrrr....",
};
// clang-format on

// clang-format off
const char* const CrusherRows[16] = {
    "......kGGk......",
    "......kGGk......",
    "..kkkkkkkkkkkk..",
    ".kLLLLLLLLLLLLk.",
    ".kLMMMMMMMMMMDk.",
    ".kLMyyMMMMyyMDk.",
    ".kLMyyMMMMyyMDk.",
    ".kLMMMMMMMMMMDk.",
    ".kLMMMMMMMMMMDk.",
    ".kDDDDDDDDDDDDk.",
    ".kkkkkkkkkkkkkk.",
    "..klk.klk.klk...",
    "..klk.klk.klk...",
    "...k...k...k....",
    "................",
    "................",
};
// clang-format on

// clang-format off
const char* const CannonRows[16] = {
    "................",
    "................",
    "................",
    "................",
    "......kkkkkkkkkk",
    "....kkLLLLLLLLLk",
    "...kLLMMMMMMMMMk",
    "..kLMMMMMMMMMMMk",
    "..kMMMMMMMMMDDDk",
    "..kMMMMMMMDkkkkk",
    "...kkkbbbbkk....",
    "..kbbbbkbbbbk...",
    ".kbbkbbkbbkbbk..",
    ".kbbbbbkbbbbbk..",
    "..kbbbk.kbbbk...",
    "...kkk...kkk....",
};
// clang-format on

// clang-format off
const char* const BarrelRows[16] = {
    "................",
    "....kkkkkkkk....",
    "...kGGGGGGGGk...",
    "...kddddddddk...",
    "..kGGGGGGGGGGk..",
    "..kGGGwwwwGGGk..",
    "..kGGwkwwkwGGk..",
    "..kGGwwwwwwGGk..",
    "..kGGGwkkwGGGk..",
    "..kGGGwwwwGGGk..",
    "..kddddddddddk..",
    "..kGGGGGGGGGGk..",
    "..kGGGGGGGGGGk..",
    "...kddddddddk...",
    "....kkkkkkkk....",
    "................",
};
// clang-format on

}  // namespace

void PaintHazards(TSheet& sheet) {
  const TLegend spikes = {{'k', Gray0}, {'l', Gray7}, {'m', Gray5},
                          {'g', Gray6}, {'b', Gray4}, {'d', Gray3}};
  TTile up(sheet, Tiles::SpikesUp);
  // This row must be on the sheet before the loop below, which copies it by index to make the
  // other three directions.
  Picture(up, SpikeRows, spikes);
  // Quarter turns clockwise of the upward row: right, down, left.
  const int turns[3][2] = {{Tiles::SpikesRight, 1}, {Tiles::SpikesDown, 2}, {Tiles::SpikesLeft, 3}};
  // Each entry gives a tile index and a number of quarter turns. One turn takes the base from the
  // bottom edge to the left edge, so the points face right; two put it at the top and three at the
  // right. Since all are copies, a change to the upward drawing or its legend reaches every
  // direction.
  for (const auto& [index, count] : turns) {
    TTile t(sheet, index);
    t.CopyFrom(Tiles::SpikesUp);
    for (int i = 0; i < count; ++i) {
      t.Turn();
    }
  }

  TTile saw(sheet, Tiles::SawBlade);
  saw.Clear(Backdrop);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      // Doubled coordinates put the centre between pixels at (7.5, 7.5). In these units 144 is a
      // radius of 6, the solid blade, and 210 a radius of about 7.2, the reach of the teeth.
      const int dx = 2 * x - 15;
      const int dy = 2 * y - 15;
      const int d = dx * dx + dy * dy;
      // Two sets of diagonal stripes, each two pixels wide, are combined so that a pixel is a
      // tooth when it lies in exactly one of them. Both (7, 1) and (4, 2) have d = 170: the first
      // has remainders 0 and 2 and is painted, the second has 2 and 2 and stays a gap. Adding 16
      // keeps x - y from going negative, as its lowest value is -15.
      const bool tooth = ((x + y) % 4 < 2) != ((x - y + 16) % 4 < 2);
      if (d <= 144 || (d <= 210 && tooth)) {
        // Inside the solid blade the sign of dx + dy splits light from shade along a diagonal,
        // with the upper left half lighter.
        saw.Dot(x, y, d <= 144 ? (dx + dy < 0 ? Gray7 : Gray6) : Gray5);
      }
    }
  }
  saw.Disc(8, 8, 2, Gray3);
  saw.Dot(8, 8, Gray0);
  saw.Outline(Gray0);

  TTile fire(sheet, Tiles::Fire);
  // The flames have no black in their legend and get no Outline, so their red rim meets the
  // backdrop directly and looks like light, not a solid thing.
  Picture(fire, FireRows, {{'r', Red3}, {'O', Red4}, {'y', Gold3}, {'w', Gold4}});

  TTile bomb(sheet, Tiles::Bomb);
  Picture(bomb, BombRows,
          {{'k', Gray0}, {'w', Gray6}, {'G', Gray3}, {'D', Gray2}, {'b', Brown4}, {'y', Gold3}});
  // In this legend 'w' is a dull grey that suits the sheen on the casing, but the same letter
  // marks the middle of the fuse's spark at (11, 2). That pixel is brightened here, after the
  // sprite is down.
  bomb.Dot(11, 2, Gray8);

  TTile mine(sheet, Tiles::Mine);
  mine.Clear(Backdrop);
  for (int y = 9; y <= 14; ++y) {
    // The dome widens from x = 5..10 at row 9 to 3..12 at row 10 and 2..13 below. Using 8 - half
    // on the left and 7 + half on the right keeps it even about the tile's middle, which lies
    // between two columns.
    const int half = y == 9 ? 3 : y == 10 ? 5 : 6;
    mine.HLine(8 - half, 7 + half, y, y < 12 ? Gray4 : Gray3);
  }
  mine.HLine(1, 14, 15, Gray2);
  // The red button fills rows 7 and 8, so it stands directly on the dome's first row.
  mine.Fill(7, 7, 2, 2, Red4);
  mine.Dot(7, 7, Red5);
  mine.Dot(3, 8, Gray5);
  mine.Dot(12, 8, Gray5);
  mine.Outline(Gray0);

  TTile acid(sheet, Tiles::AcidDrip);
  acid.Clear(Backdrop);
  // The ceiling spans the whole width so that it joins up with tiles beside it. No Outline follows
  // in this tile, which leaves drop and pool with their own bright edges.
  acid.Fill(0, 0, 16, 2, Gray3);
  acid.HLine(0, 15, 2, Gray2);
  acid.Fill(6, 3, 3, 2, Green4);
  acid.Disc(7, 8, 2, Green4);
  acid.Dot(7, 6, Green4);
  acid.Dot(6, 7, Green5);
  acid.Fill(3, 14, 10, 2, Green3);
  acid.HLine(4, 11, 13, Green4);
  acid.Dot(5, 12, Green5);
  acid.Dot(10, 12, Green4);

  TTile spark(sheet, Tiles::Spark);
  spark.Clear(Backdrop);
  spark.Fill(0, 6, 3, 4, Gray4);
  spark.Fill(13, 6, 3, 4, Gray4);
  // Corner points of the bolt from left to right. The first, x = 3, lies just beside the left
  // electrode, which covers columns 0 to 2, and the last, x = 13, lands on the right one. The
  // loop's limit of 6 must change with the number of points.
  const int zig[6][2] = {{3, 8}, {5, 4}, {7, 11}, {9, 5}, {11, 10}, {13, 7}};
  for (int i = 0; i + 1 < 6; ++i) {
    // Each stretch is drawn twice, first in violet one row higher and then in pale blue on the
    // points themselves, so the violet reads as a glow above the bolt. Six points make five
    // stretches, hence the i + 1 in the loop test.
    spark.Line(zig[i][0], zig[i][1] - 1, zig[i + 1][0], zig[i + 1][1] - 1, Violet3);
    spark.Line(zig[i][0], zig[i][1], zig[i + 1][0], zig[i + 1][1], Blue6);
  }
  spark.Dot(6, 2, Blue5);
  spark.Dot(10, 13, Blue5);
  spark.Outline(Gray0);

  TTile crusher(sheet, Tiles::Crusher);
  Picture(crusher, CrusherRows,
          {{'k', Gray0},
           {'L', Gray6},
           {'M', Gray5},
           {'D', Gray3},
           {'y', Gold3},
           {'G', Gray4},
           {'l', Gray7}});

  TTile rock(sheet, Tiles::FallingRock);
  rock.Clear(Backdrop);
  rock.Disc(8, 10, 5, Brown2);
  rock.Disc(7, 9, 3, Brown3);
  rock.Dot(6, 8, Brown4);
  rock.Line(9, 12, 12, 10, Brown1);
  rock.Outline(Gray0);
  // The streaks that show the fall are added after Outline so that they stay thin grey lines.
  rock.VLine(4, 1, 3, Gray4);
  rock.VLine(8, 0, 2, Gray4);
  rock.VLine(12, 1, 4, Gray4);

  TTile jet(sheet, Tiles::FlameJet);
  jet.Clear(Backdrop);
  jet.Fill(4, 12, 8, 4, Gray4);
  jet.HLine(4, 11, 12, Gray6);
  jet.Fill(6, 11, 4, 1, Gray3);
  for (int y = 0; y < 11; ++y) {
    // The flame widens downwards in steps: half is 1 for rows 0 to 3, 2 for rows 4 to 7 and 3 for
    // rows 8 to 10. The red layer so grows from x = 6..9 at the tip to 4..11 at the nozzle.
    const int half = 1 + y / 4;
    jet.HLine(8 - half - 1, 7 + half + 1, y, Red3);
    jet.HLine(8 - half, 7 + half, y, Red4);
    // The layers go from widest to narrowest, each covering the middle of the last. For rows 0 to
    // 3 this one has the same ink as the layer under it, so the yellow begins only at row 4.
    jet.HLine(8 - half / 2 - 1, 7 + half / 2, y, y > 3 ? Gold3 : Red4);
  }
  jet.Fill(7, 6, 2, 5, Gold4);
  jet.Outline(Gray0);

  TTile ball(sheet, Tiles::SpikeBall);
  ball.Clear(Backdrop);
  // Tips of the spikes, four straight and four diagonal. Every line runs in to the centre, so the
  // discs must be drawn afterwards to hide where they meet.
  const int points[8][2] = {{8, 0}, {8, 15}, {0, 8}, {15, 8}, {2, 2}, {13, 2}, {2, 13}, {13, 13}};
  for (const auto& p : points) {
    ball.Line(p[0], p[1], 8, 8, Gray6);
  }
  ball.Disc(8, 8, 4, Gray4);
  ball.Disc(7, 7, 2, Gray6);
  ball.Dot(6, 6, Gray8);
  ball.Outline(Gray0);

  TTile cannon(sheet, Tiles::Cannon);
  Picture(cannon, CannonRows,
          {{'k', Gray0}, {'L', Gray5}, {'M', Gray3}, {'D', Gray2}, {'b', Brown3}});

  TTile barrel(sheet, Tiles::PoisonBarrel);
  Picture(barrel, BarrelRows, {{'k', Gray0}, {'w', Gray8}, {'G', Green3}, {'d', Green1}});
}

// ---- creatures --------------------------------------------------------------------------------

namespace {

// clang-format off
const char* const SlimeRows[16] = {
    "................",
    "................",
    "................",
    "................",
    "................",
    "......kkkk......",
    "....kkLLMMkk....",
    "...kLLwLMMMMk...",
    "..kLLwwMMMMMMk..",
    "..kLMMMMMMMMMk..",
    ".kMMkkMMMMkkMMk.",
    ".kMMkwMMMMkwMDk.",
    ".kMMMMMMMMMMMDk.",
    ".kDMMMMkkMMMDDk.",
    "..kDDDDDDDDDDk..",
    "...kkkkkkkkkk...",
};
// clang-format on

// clang-format off
const char* const BatRows[16] = {
    "................",
    "................",
    "................",
    "................",
    "..k..........k..",
    ".kMk..k..k..kMk.",
    ".kMMk.kkkk.kMMk.",
    "kMMMMkMMMMkMMMMk",
    "kMMMMMrMMrMMMMMk",
    "kMMDMMMMMMMMDMMk",
    "kMDkDMMwwMMDkDMk",
    "kDk.kDMMMMDk.kDk",
    "kk...kDDDDk...kk",
    "......kkkk......",
    "................",
    "................",
};
// clang-format on

// clang-format off
const char* const SpiderRows[16] = {
    ".......ll.......",
    ".......ll.......",
    ".......ll.......",
    "..M....ll....M..",
    "...M.kkkkkk.M...",
    ".M..kMMMMMMk..M.",
    "..MMkMMMMMMkMM..",
    "....kMrMMrMk....",
    ".MMMkMMMMMMkMMM.",
    "M...kMMMMMMk...M",
    "..MMkDMMMMDkMM..",
    ".M..kDDDDDDk..M.",
    "M....kkkkkk....M",
    "................",
    "................",
    "................",
};
// clang-format on

// clang-format off
const char* const SnakeRows[16] = {
    "................",
    "................",
    "................",
    "..........kkkk..",
    ".........kLLMMk.",
    ".........kLwkMk.",
    ".........kMMMMkr",
    "..........kMMk.r",
    "...........kMk..",
    "...kkkk...kMMk..",
    "..kLLMMk..kMMk..",
    ".kLMkkMMkkMMk...",
    ".kMk..kMMMMk....",
    ".kMMk.kDDDk.....",
    "..kDDkkkkk......",
    "...kkk..........",
};
// clang-format on

// clang-format off
const char* const SkeletonRows[16] = {
    "................",
    "......kkkk......",
    ".....kwwwwk.....",
    ".....kkwwkk.....",
    ".....kwwwwk.....",
    "......kwwk......",
    ".......kk.......",
    "....kkwwwwkk....",
    "...kw.kwwk.wk...",
    "...kw.kwwk.wk...",
    ".......ww.......",
    "......kwwk......",
    "......kwwk......",
    "......w..w......",
    ".....ww..ww.....",
    "................",
};
// clang-format on

// clang-format off
const char* const GhostRows[16] = {
    "................",
    "......kkkk......",
    "....kkwwwwkk....",
    "...kwwwwwwwwk...",
    "..kwwkkwwkkwwk..",
    "..kwwkbwwkbwwk..",
    "..kwwwwwwwwwwk..",
    "..kwwwwkkwwwwk..",
    "..kwwwwkkwwwwk..",
    "..kwwwwwwwwwwk..",
    "..kwwwwwwwwwlk..",
    "..klwwwwwwwllk..",
    "..kllwlwwlwllk..",
    "..kwk.kwk.kwlk..",
    "..kk...k...kk...",
    "................",
};
// clang-format on

// clang-format off
const char* const CrabRows[16] = {
    "................",
    "................",
    "................",
    "................",
    ".kk..........kk.",
    "kMMk........kMMk",
    "kMkMk......kMkMk",
    ".kMMk.k..k.kMMk.",
    "..kMkkwkkwkkMk..",
    "...kMMMMMMMMk...",
    "..kMMLLMMLLMMk..",
    ".kMkMMMMMMMMkMk.",
    "kMk.kDDDDDDk.kMk",
    "kk..k.k..k.k..kk",
    "................",
    "................",
};
// clang-format on

// clang-format off
const char* const BirdRows[16] = {
    "................",
    "................",
    "................",
    "...kk...........",
    "..kLLk..........",
    "..kLMMk.........",
    "...kLMMk...kkk..",
    "....kLMMkkkMMwk.",
    ".....kMMMMMMMkyy",
    "..kkkMMMMMMMMk..",
    ".kDDDDMMMMMMk...",
    "..kkkDDDDDkk....",
    ".....kk.kk......",
    "......y..y......",
    "................",
    "................",
};
// clang-format on

// clang-format off
const char* const FishRows[16] = {
    "................",
    "................",
    "................",
    "................",
    ".......kkkk.....",
    "k....kkLLLLkk...",
    "kMk.kLLLLLLLLk..",
    "kMMkLLLLLLLwkLk.",
    ".kMMMMLLLLLkkLk.",
    "kMMkMMMMMMMMMMk.",
    "kMk.kMMMMMMMMk..",
    "k....kkMMMMkk...",
    ".......kkkk.....",
    "................",
    "................",
    "................",
};
// clang-format on

// clang-format off
const char* const BeetleRows[16] = {
    "................",
    "....k......k....",
    ".....k....k.....",
    "......kkkk......",
    ".....kDDDDk.....",
    "..k.kLLkkMMk.k..",
    "...kLLwkkMMMk...",
    "..kLLLLkkMMMMk..",
    "kkkLLLLkkMMMMkkk",
    "..kLLLLkkMMMMk..",
    "..kLLLLkkMMMMk..",
    "kkkLLLLkkMMMMkkk",
    "...kLLLkkMMMk...",
    "..k.kLLkkMMk.k..",
    ".....kkkkkk.....",
    "................",
};
// clang-format on

// clang-format off
const char* const FrogRows[16] = {
    "................",
    "................",
    "................",
    "...kkk....kkk...",
    "..kwwwk..kwwwk..",
    "..kwkwkkkkwkwk..",
    "..kLLLLLLLLLMk..",
    ".kLLLLLLLLLLLMk.",
    ".kLLkLLLLLLkLMk.",
    ".kLLLkkkkkkLMMk.",
    "..kLLLLLLLLMMk..",
    ".kMkLyyyyyyLkMk.",
    "kMMkLyyyyyyLkMMk",
    "kMMMkLLLLLLkMMMk",
    ".kkkkkkkkkkkkkk.",
    "................",
};
// clang-format on

// clang-format off
const char* const RobotRows[16] = {
    ".......kk.......",
    ".......kr.......",
    ".......kk.......",
    "....kkkkkkkk....",
    "...kLLLLLLLLk...",
    "...kLkkLLkkMk...",
    "...kLkcLLkcMk...",
    "...kLLLLLLLMk...",
    "...kLMkkkkMMk...",
    "....kkkkkkkk....",
    "..kkLLLLLLLMkk..",
    ".kMkLgLLyLLMkMk.",
    ".kMkLLLLLLLMkMk.",
    ".kkkkMMMMMMkkkk.",
    "....kMk..kMk....",
    "...kkkk..kkkk...",
};
// clang-format on

// clang-format off
const char* const EyeRows[16] = {
    "................",
    "................",
    "..k....kk....k..",
    "...k..kkkk..k...",
    ".....kwwwwwk....",
    "...kwwwwwwwwwk..",
    "..kwwwwbbbbwwwk.",
    ".kwwwwbbkkbwwwwk",
    ".kwwwwbbkkbwwwwk",
    "..kwwwwbbbbwwwk.",
    "...kwwwwwwwwwk..",
    ".....kwwwwwk....",
    "...k..kkkkk..k..",
    "..k....rr....k..",
    "......r..r......",
    "................",
};
// clang-format on

// clang-format off
const char* const MoleRows[16] = {
    "................",
    "................",
    "................",
    "................",
    "......kkkk......",
    "....kkMMMMkk....",
    "...kMMMMMMMMk...",
    "..kMMkMMMMkMMk..",
    "..kMMMMppMMMMk..",
    "..kMMMppppMMMk..",
    ".kMMMMMwwMMMMMk.",
    "kpppkMMMMMMkpppk",
    "kpkpkMMMMMMkpkpk",
    "bbbbbbbbbbbbbbbb",
    "dddbddddbdddbddd",
    "................",
};
// clang-format on

// clang-format off
const char* const HeroRows[16] = {
    ".....kkkkk......",
    "....kRRRRRk.....",
    "...kRRRRRRRk....",
    "...kkssssskk....",
    "....kswsswk.....",
    "....ksssssk.....",
    ".....kkkkk......",
    "...kkBBBBBkk....",
    "..ksBBBBBBBsk...",
    "..ksBByyBBBsk...",
    "...kkBBBBBkk....",
    "....kBBkBBk.....",
    "....kBk.kBk.....",
    "...kbbk.kbbk....",
    "..gggggggggggg..",
    "..gggggggggggg..",
};
// clang-format on

}  // namespace

void PaintCreatures(TSheet& sheet) {
  // The two slimes share one set of rows, so a new pose reaches both and only the colours are set
  // apart.
  TTile green(sheet, Tiles::GreenSlime);
  Picture(green, SlimeRows,
          {{'k', Gray0}, {'w', Gray8}, {'L', Green5}, {'M', Green4}, {'D', Green2}});
  TTile blue(sheet, Tiles::BlueSlime);
  Picture(blue, SlimeRows, {{'k', Gray0}, {'w', Gray8}, {'L', Blue6}, {'M', Blue4}, {'D', Blue2}});
  TTile bat(sheet, Tiles::Bat);
  Picture(bat, BatRows, {{'k', Gray0}, {'w', Gray8}, {'M', Violet2}, {'D', Violet1}, {'r', Red4}});
  TTile spider(sheet, Tiles::Spider);
  Picture(spider, SpiderRows,
          {{'k', Gray0}, {'l', Gray6}, {'M', Gray4}, {'D', Gray3}, {'r', Red4}});
  TTile snake(sheet, Tiles::Snake);
  // 'w' is a gold eye here and 'r' the tongue, which lies in the tile's last column. Nothing can
  // be added in front of it without moving the whole snake.
  Picture(snake, SnakeRows,
          {{'k', Gray0}, {'w', Gold4}, {'L', Green5}, {'M', Green3}, {'D', Green2}, {'r', Red4}});
  TTile skeleton(sheet, Tiles::Skeleton);
  Picture(skeleton, SkeletonRows, {{'k', Gray0}, {'w', Gray7}});
  TTile ghost(sheet, Tiles::Ghost);
  Picture(ghost, GhostRows, {{'k', Gray0}, {'w', Gray8}, {'l', Blue5}, {'b', Blue2}});
  TTile crab(sheet, Tiles::Crab);
  Picture(crab, CrabRows, {{'k', Gray0}, {'w', Gray8}, {'L', Red5}, {'M', Red4}, {'D', Red2}});
  TTile bird(sheet, Tiles::Bird);
  Picture(bird, BirdRows,
          {{'k', Gray0}, {'w', Gray8}, {'L', Blue5}, {'M', Blue3}, {'D', Blue2}, {'y', Gold3}});
  TTile fish(sheet, Tiles::Fish);
  // 'L' and 'M' are two hues, not two tones of one: gold for the back, red for the belly and tail.
  Picture(fish, FishRows, {{'k', Gray0}, {'w', Gray8}, {'L', Gold3}, {'M', Red4}});
  TTile beetle(sheet, Tiles::Beetle);
  // Here 'L' and 'M' colour the left and right wing case, split by the black seam, instead of
  // running from highlight to body. 'D' is the grey head.
  Picture(beetle, BeetleRows,
          {{'k', Gray0}, {'w', Gray8}, {'L', Green4}, {'M', Green2}, {'D', Gray3}});
  TTile frog(sheet, Tiles::Frog);
  Picture(frog, FrogRows, {{'k', Gray0}, {'w', Gray8}, {'L', Green4}, {'M', Green2}, {'y', Gold3}});
  TTile robot(sheet, Tiles::Robot);
  // 'r' colours a single pixel, the lamp on the aerial, while 'c' lights the eyes and 'g' and 'y'
  // one chest lamp each.
  Picture(robot, RobotRows,
          {{'k', Gray0},
           {'L', Gray6},
           {'M', Gray4},
           {'r', Red4},
           {'c', Blue5},
           {'g', Green4},
           {'y', Gold3}});
  TTile eye(sheet, Tiles::FloatingEye);
  Picture(eye, EyeRows, {{'k', Gray0}, {'w', Gray8}, {'b', Violet3}, {'r', Red3}});
  TTile mole(sheet, Tiles::Mole);
  // The last two inks belong to the ground and not to the animal: 'b' and 'd' fill the two rows of
  // soil it rises from.
  Picture(mole, MoleRows,
          {{'k', Gray0}, {'w', Gray8}, {'M', Brown2}, {'p', Rose1}, {'b', Brown3}, {'d', Brown1}});
  TTile hero(sheet, Tiles::PlayerStart);
  // Upper and lower case are separate entries: 'B' is the blue clothing and 'b' the brown boots.
  // 'g' draws the green strip under the feet, which is part of this tile.
  Picture(hero, HeroRows,
          {{'k', Gray0},
           {'w', Gray8},
           {'R', Red3},
           {'s', Brown5},
           {'B', Blue3},
           {'y', Gold3},
           {'b', Brown2},
           {'g', Green3}});
}

// ---- signs and the tiles without a code -------------------------------------------------------

namespace {

void SignBoard(TTile& t, TInk board, TInk edge) {
  t.Clear(Backdrop);
  // The post is drawn first, from row 10 down, and the board then covers its top row, so the board
  // seems to hang in front. Callers add their symbol after this function returns, and so after
  // Outline, which leaves the symbol without an edge of its own.
  t.Fill(7, 10, 2, 6, Brown3);
  t.VLine(7, 10, 15, Brown4);
  t.Fill(1, 1, 14, 10, board);
  t.Bevel(1, 1, 14, 10, Brown5, edge);
  t.Outline(Gray0);
}

// An arrow pointing right inside the board, turned to other directions by the caller.
void ArrowRightShape(TTile& t, TInk ink) {
  // The arrow keeps to x = 4..11 and y = 3..8. PaintSigns scans just that window when it mirrors
  // the arrow for the left-hand sign, so a larger shape would lose its ends there.
  t.HLine(4, 10, 6, ink);
  t.HLine(4, 10, 5, ink);
  t.Line(8, 3, 11, 5, ink);
  t.Line(8, 8, 11, 6, ink);
  // Closes the gap inside the head, where the two slanting lines alone would leave it hollow.
  t.VLine(9, 4, 7, ink);
}

void Flag(TTile& t) {
  t.Clear(Backdrop);
  // The pole fills columns 3 and 4, so callers hang their cloth from x = 5. The knob and the foot
  // follow because they cover the ends of the pole.
  t.VLine(3, 1, 14, Gray7);
  t.VLine(4, 1, 14, Gray5);
  t.Disc(3, 1, 1, Gold3);
  t.Fill(1, 14, 6, 2, Gray4);
}

// Six tiles show although no code can name them: each wears a barred circle and a count of
// dots, so none looks like another and none is mistaken for a usable tile.
void NoCodeMark(TTile& t, int number) {
  // The ground is a full grey square instead of Backdrop, so these tiles do not look like objects
  // that can be set down in open space.
  t.Clear(Gray2);
  t.Frame(0, 0, 16, 16, Gray3);
  t.Ring(8, 7, 5, Red3);
  t.Line(4, 3, 11, 10, Red3);
  t.Line(5, 3, 12, 10, Red2);
  for (int i = 0; i < number; ++i) {
    // The sum comes to 8 - number + 2 * i, a row of dots with gaps of one pixel, roughly centred:
    // 3 gives x = 5, 7 and 9, and 6 gives 2 to 12. Up to 7 fit; with 8 the first dot would fall on
    // the frame at x = 0.
    t.Dot(8 - number + 2 * i + 1 - 1, 14, Gray7);
  }
}

}  // namespace

void PaintSigns(TSheet& sheet) {
  const TInk board = Brown3;
  TTile right(sheet, Tiles::ArrowRight);
  SignBoard(right, board, Brown1);
  ArrowRightShape(right, Gray8);
  TTile left(sheet, Tiles::ArrowLeft);
  SignBoard(left, board, Brown1);
  {
    // Opened on the right-hand sign just to read it back, so that sign must be complete by now.
    TTile scratch(sheet, Tiles::ArrowRight);
    for (int y = 3; y <= 8; ++y) {
      for (int x = 4; x <= 11; ++x) {
        // Only the arrow is white on that sign, so this test picks it out from the board.
        // Mirroring the arrow alone keeps the bevel's light on the same side on both signs. If the
        // arrow's ink changes, it must change here too.
        if (scratch.At(x, y) == Gray8) {
          // 15 - x swaps the columns about the middle of the tile: the tip at x = 11 lands on 4
          // and the tail at 4 on 11.
          left.Dot(15 - x, y, Gray8);
        }
      }
    }
  }
  TTile upSign(sheet, Tiles::ArrowUp);
  SignBoard(upSign, board, Brown1);
  // The upright arrows are drawn afresh, with a shaft in columns 7 and 8 and two strokes that meet
  // it at the tip. The ends at x = 4 and 11 lie equally far from the middle.
  upSign.VLine(7, 3, 9, Gray8);
  upSign.VLine(8, 3, 9, Gray8);
  upSign.Line(4, 6, 7, 3, Gray8);
  upSign.Line(11, 6, 8, 3, Gray8);
  TTile downSign(sheet, Tiles::ArrowDown);
  SignBoard(downSign, board, Brown1);
  downSign.VLine(7, 2, 8, Gray8);
  downSign.VLine(8, 2, 8, Gray8);
  downSign.Line(4, 5, 7, 8, Gray8);
  downSign.Line(11, 5, 8, 8, Gray8);

  TTile warning(sheet, Tiles::WarningSign);
  warning.Clear(Backdrop);
  for (int y = 2; y <= 13; ++y) {
    // Multiplying before dividing matters, as 7 / 11 alone would be 0 in whole numbers. The half
    // width grows from 0 at y = 2, giving x = 7..8, through 3 at y = 7, giving 4..11, to 7 at y =
    // 13, the full width of the tile.
    const int half = (y - 2) * 7 / 11;
    warning.HLine(8 - half - 1, 7 + half + 1, y, Gold3);
  }
  warning.HLine(1, 14, 13, Gold1);
  // The exclamation mark: a bar in rows 5 to 9, an empty row, then its point at row 11.
  warning.Fill(7, 5, 2, 5, Gray0);
  warning.Fill(7, 11, 2, 1, Gray0);
  warning.Outline(Gray0);

  TTile hint(sheet, Tiles::HintSign);
  hint.Clear(Backdrop);
  hint.Disc(8, 8, 6, Blue3);
  hint.Ring(8, 8, 6, Blue5);
  // The question mark is set out by hand: the bow from (5, 5) over the top and round to (9, 7),
  // the stem in rows 8 and 9, a free row 10, and the point in rows 11 and 12.
  hint.HLine(6, 9, 4, Gray8);
  hint.Dot(5, 5, Gray8);
  hint.Dot(10, 5, Gray8);
  hint.Dot(10, 6, Gray8);
  hint.Dot(9, 7, Gray8);
  hint.Fill(7, 8, 2, 2, Gray8);
  hint.Fill(7, 11, 2, 2, Gray8);
  hint.Outline(Gray0);

  TTile checkpoint(sheet, Tiles::CheckpointFlag);
  Flag(checkpoint);
  checkpoint.Fill(5, 2, 8, 5, Blue3);
  checkpoint.HLine(5, 12, 2, Blue4);
  checkpoint.Fill(9, 7, 4, 1, Blue2);
  // Puts one pixel back to Backdrop to nick the free edge of the cloth, so it must come after the
  // fills.
  checkpoint.Dot(12, 4, Backdrop);
  TTile goal(sheet, Tiles::GoalFlag);
  Flag(goal);
  for (int y = 2; y < 8; ++y) {
    for (int x = 5; x < 14; ++x) {
      // Dividing by 2 before adding makes checks of two by two pixels: (5, 2) is white, (7, 2)
      // black and (7, 4) white again. The cloth is nine pixels wide, so the last column shows half
      // a check.
      goal.Dot(x, y, ((x - 5) / 2 + (y - 2) / 2) % 2 == 0 ? Gray8 : Gray0);
    }
  }

  TTile danger(sheet, Tiles::DangerSign);
  SignBoard(danger, Red3, Red1);
  danger.Disc(8, 5, 3, Gray8);
  danger.Fill(6, 7, 5, 2, Gray8);
  danger.Dot(7, 5, Gray0);
  danger.Dot(9, 5, Gray0);
  // This dot has the board's own red and so looks like a gap in the jaw. If the board gets another
  // ink, this must get it too.
  danger.Dot(8, 8, Red3);

  TTile crystal(sheet, Tiles::SaveCrystal);
  crystal.Clear(Backdrop);
  for (int y = 1; y <= 10; ++y) {
    // The half width runs 1, 2, 2, 3, 3 down to row 5 and 3, 3, 2, 2, 1 from row 6, so the crystal
    // is the same above and below its middle. At its widest it covers x = 5..10.
    const int half = y <= 5 ? y / 2 + 1 : (11 - y) / 2 + 1;
    crystal.HLine(8 - half, 7 + half, y, Blue4);
    // The end pixels of each row are painted over, pale on the left and violet on the right, to
    // give the crystal a lit and a shaded edge.
    crystal.Dot(8 - half, y, Blue6);
    crystal.Dot(7 + half, y, Violet2);
  }
  // The stand starts at row 12 while the crystal ends at row 10, so a row is left between them and
  // the crystal seems to float.
  crystal.Fill(4, 12, 8, 2, Gray5);
  crystal.HLine(4, 11, 12, Gray7);
  crystal.Fill(3, 14, 10, 2, Gray4);
  crystal.Outline(Gray0);

  // Covers every index from FirstWithoutCode to the last before Count. The mark's number is i + 1,
  // so the first tile has one dot and not none.
  for (int i = 0; i < Tiles::Count - Tiles::FirstWithoutCode; ++i) {
    TTile mark(sheet, Tiles::FirstWithoutCode + i);
    NoCodeMark(mark, i + 1);
  }
}

// Fills the one sheet that is then encoded as the palette bitmap. A new family of tiles has to be
// called from here to be painted, and after any family whose tiles it copies.
void PaintPalette(TSheet& sheet) {
  PaintSkies(sheet);
  PaintCaves(sheet);
  PaintBricks(sheet);
  PaintStone(sheet);
  PaintEarth(sheet);
  PaintWood(sheet);
  PaintMetal(sheet);
  PaintPipes(sheet);
  PaintWater(sheet);
  PaintLava(sheet);
  // Windows and gauges are set into stone and steel, so those must be painted first.
  PaintWindows(sheet);
  PaintClimbables(sheet);
  PaintFences(sheet);
  PaintIndoorDecor(sheet);
  PaintOutdoorDecor(sheet);
  PaintTrees(sheet);
  PaintIceAndSand(sheet);
  PaintMachinery(sheet);
  // From here on, a painter reads back only tiles it has painted itself, such as the upward spikes
  // or the right-hand arrow, so these last six do not depend on one another's order.
  PaintTreasure(sheet);
  PaintKeysAndDoors(sheet);
  PaintSwitchesAndPowerUps(sheet);
  PaintHazards(sheet);
  PaintCreatures(sheet);
  PaintSigns(sheet);
}
