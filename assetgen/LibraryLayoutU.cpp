/*
 * Builds the library level, a fixed scrapbook of ready pieces laid out by hand and returned as a
 * TWorld. The drawing functions share one TScrapbook, which turns rectangles, runs and block
 * shapes into single cells and passes them to the world. TShape handles outlines that are not
 * plain rectangles: cells are set and cleared first, then Draw picks a tile for each solid one. A
 * later Put replaces an earlier one, so many functions lay a background or wall first and then cut
 * details into it; their statements cannot be reordered freely. Coordinates are absolute, so
 * moving or enlarging a piece means checking its neighbours.
 */
#include "assetgen/LibraryLayoutU.h"

#include "assetgen/TileIndexU.h"

#include <initializer_list>
#include <vector>

namespace {

// Places tiles and pieces; cells outside the grid are dropped by TWorld::Put.
class TScrapbook {
 public:
  explicit TScrapbook(TWorld& world) : World(world) {}

  void Put(int col, int row, int index) { World.Put(col, row, index); }
  void Fill(int col, int row, int w, int h, int index) {
    for (int j = 0; j < h; ++j) {
      for (int i = 0; i < w; ++i) {
        Put(col + i, row + j, index);
      }
    }
  }
  // `col` is a copy that moves right after each tile, so a list may hold Tiles::Empty to leave a
  // gap and keep the later tiles in place.
  void Row(int col, int row, std::initializer_list<int> indices) {
    for (int index : indices) {
      Put(col++, row, index);
    }
  }
  void Column(int col, int row, std::initializer_list<int> indices) {
    for (int index : indices) {
      Put(col, row++, index);
    }
  }
  // A run of a three-part piece: left end, middles, right end.
  void Span(int col, int row, int length, int left, int middle, int right) {
    // Needs a length of at least 2. With 1, both ends fall on the same cell and the right end,
    // written last, replaces the left one.
    Put(col, row, left);
    for (int i = 1; i + 1 < length; ++i) {
      Put(col + i, row, middle);
    }
    Put(col + length - 1, row, right);
  }
  // A vertical run: top, middles, bottom.
  void Stack(int col, int row, int length, int top, int middle, int bottom) {
    Put(col, row, top);
    // The bound leaves out both ends: a length of 5 gives middles at offsets 1, 2 and 3, and a
    // length of 2 gives none.
    for (int i = 1; i + 1 < length; ++i) {
      Put(col, row + i, middle);
    }
    Put(col, row + length - 1, bottom);
  }
  // A solid rectangle of a block family, each cell open on the sides that face outside.
  void Block(int col, int row, int w, int h, int base) {
    for (int j = 0; j < h; ++j) {
      for (int i = 0; i < w; ++i) {
        // The mask is the tile's offset within its family, so `base` must be the family's first
        // tile. A cell can be open on several sides: in a block one tile high each cell has
        // EdgeTop and EdgeBottom, and a single tile has all four.
        const int mask = (j == 0 ? EdgeTop : 0) | (i == w - 1 ? EdgeRight : 0) |
                         (j == h - 1 ? EdgeBottom : 0) | (i == 0 ? EdgeLeft : 0);
        Put(col + i, row + j, base + mask);
      }
    }
  }

 private:
  // Only a reference, so the world must outlive the scrapbook.
  TWorld& World;
};

// Any shape of a block family: cells are marked solid or cleared, and each solid cell then
// takes the tile that is open towards every neighbour that is not solid.
class TShape {
 public:
  // `col` and `row` place the shape in the world; all other coordinates in this class count from
  // its own top left cell. Nothing is solid until Set is called.
  TShape(int col, int row, int w, int h)
      : Col(col), Row(row), W(w), H(h), Solid(static_cast<std::size_t>(w * h), false) {}

  // Calls are applied in order, so a hollow shape is a solid rectangle followed by a smaller one
  // with `solid` false. Parts outside the shape are ignored.
  void Set(int i, int j, int w, int h, bool solid) {
    for (int y = j; y < j + h; ++y) {
      for (int x = i; x < i + w; ++x) {
        if (Inside(x, y)) {
          Solid[static_cast<std::size_t>(y * W + x)] = solid;
        }
      }
    }
  }
  // Cells outside the shape count as not solid, which is what opens its outer border. The bounds
  // test has to come first, as Mask asks for neighbours at -1, W and H.
  bool At(int x, int y) const { return Inside(x, y) && Solid[static_cast<std::size_t>(y * W + x)]; }
  int Mask(int x, int y) const {
    // Looks only at this shape's own cells, not at what the world already holds. Where a piece
    // touches other tiles, the side has to be closed through `keepClosed`.
    return (At(x, y - 1) ? 0 : EdgeTop) | (At(x + 1, y) ? 0 : EdgeRight) |
           (At(x, y + 1) ? 0 : EdgeBottom) | (At(x - 1, y) ? 0 : EdgeLeft);
  }
  // `keepClosed` sides are never opened, e.g. the top of ground under water.
  void Draw(TScrapbook& book, int base, int keepClosed = 0) const {
    for (int y = 0; y < H; ++y) {
      for (int x = 0; x < W; ++x) {
        if (At(x, y)) {
          // Cells that are not solid are skipped, not erased, so whatever was drawn there before
          // stays.
          book.Put(Col + x, Row + y, base + (Mask(x, y) & ~keepClosed));
        }
      }
    }
  }

 private:
  bool Inside(int x, int y) const { return x >= 0 && x < W && y >= 0 && y < H; }
  int Col;
  int Row;
  int W;
  int H;
  std::vector<bool> Solid;
};

// ---- platforms of several lengths, one family to a row ----------------------------------------

void Platforms(TScrapbook& book) {
  // Each start is the previous start plus its length plus one empty column: 1 + 1 + 1 = 3, 3 + 2 +
  // 1 = 6, up to 16. The longest run ends in column 23, so a changed length shifts every start
  // after it.
  const int lengths[5] = {1, 2, 3, 5, 8};
  const int starts[5] = {1, 3, 6, 10, 16};
  const int blocks[5][2] = {{1, Tiles::Brick},
                            {3, Tiles::Stone},
                            {7, Tiles::Earth},
                            {15, Tiles::Metal},
                            {17, Tiles::Ice}};
  for (const auto& [row, base] : blocks) {
    for (int i = 0; i < 5; ++i) {
      book.Block(starts[i], row, lengths[i], 1, base);
    }
  }
  for (int i = 0; i < 5; ++i) {
    book.Block(starts[i], 19, lengths[i], 1, Tiles::Sand);
    book.Block(starts[i], 23, lengths[i], 2, Tiles::Earth);
  }
  // A run piece with separate end tiles, as Span takes them, and the row it is shown in.
  struct TRun {
    int Row;
    int Left;
    int Middle;
    int Right;
  };
  const TRun runs[5] = {
      {5, Tiles::SlabLeft, Tiles::Slab, Tiles::SlabRight},
      {9, Tiles::WoodLedgeLeft, Tiles::WoodLedge, Tiles::WoodLedgeRight},
      {11, Tiles::SteelLedgeLeft, Tiles::SteelLedge, Tiles::SteelLedgeRight},
      {13, Tiles::GirderLeft, Tiles::Girder, Tiles::GirderRight},
      {21, Tiles::BrickLedgeLeft, Tiles::BrickLedge, Tiles::BrickLedgeRight},
  };
  for (const auto& run : runs) {
    // Starts at 1 to skip the length of one tile, which Span cannot draw.
    for (int i = 1; i < 5; ++i) {
      book.Span(starts[i], run.Row, lengths[i], run.Left, run.Middle, run.Right);
    }
  }
  // Single tiles fill column 1, the place of length one, in the rows of the run pieces.
  book.Put(1, 13, Tiles::GirderShort);
  book.Put(1, 9, Tiles::Crate);
  book.Put(1, 11, Tiles::Barrel);
  book.Put(1, 5, Tiles::RuneStone);
  book.Put(1, 21, Tiles::BrickArchSmall);
}

// ---- wall and floor sections with their corners, and pillars ----------------------------------

void Sections(TScrapbook& book) {
  const int families[6] = {Tiles::Brick, Tiles::Stone, Tiles::Earth,
                           Tiles::Metal, Tiles::Ice,   Tiles::Sand};
  for (int k = 0; k < 6; ++k) {
    // Two families side by side and three pairs down: k = 3 gives column 35 and row 7. A section
    // takes 5 columns, a gap and a pillar, 7 of the 9 columns in a step; the 4 rows leave 2 free
    // below.
    const int col = 26 + (k % 2) * 9;
    const int row = 1 + (k / 2) * 6;
    book.Block(col, row, 5, 4, families[k]);
    book.Block(col + 6, row, 1, 4, families[k]);
  }
  // A long floor and a hill with slopes on it.
  book.Block(26, 19, 14, 2, Tiles::Earth);

  // A hill three tiles high, its slopes on a strip of ground.
  const int col = 26;
  const int row = 22;
  // Drawn before the hill, because the loop below replaces part of its open top.
  book.Block(col, row + 3, 14, 2, Tiles::Earth);
  // Each step goes one row down and one column out on both sides. The slopes stand in columns 30
  // and 35 at the top, 29 and 36 next, and 28 and 37 at the foot.
  for (int step = 0; step < 3; ++step) {
    const int left = col + 4 - step;
    const int right = col + 9 + step;
    book.Put(left, row + step, Tiles::SlopeUp);
    book.Put(right, row + step, Tiles::SlopeDown);
    // Only the top layer has nothing above it and gets an open top. The lower layers lie under the
    // slopes and earth of the step before, so they take the closed tile.
    book.Fill(left + 1, row + step, right - left - 1, 1,
              step == 0 ? Tiles::Earth + EdgeTop : Tiles::Earth);
    // Closes the top of the strip where the hill stands on it. The widest step covers columns 28
    // to 37, and the two columns on either side keep their open top.
    book.Fill(left, row + 3, right - left + 1, 1, Tiles::Earth);
  }
}

// ---- ladders, ropes, chains and vines ---------------------------------------------------------

void Climbables(TScrapbook& book) {
  book.Stack(45, 1, 8, Tiles::LadderTop, Tiles::Ladder, Tiles::LadderBottom);
  book.Stack(47, 1, 8, Tiles::SteelLadderTop, Tiles::SteelLadder, Tiles::SteelLadderBottom);
  book.Fill(49, 1, 1, 6, Tiles::RopeLadder);
  book.Stack(51, 1, 6, Tiles::RopeTop, Tiles::Rope, Tiles::RopeEnd);
  book.Stack(53, 1, 6, Tiles::ChainTop, Tiles::Chain, Tiles::ChainHook);
  book.Stack(55, 1, 6, Tiles::VineTop, Tiles::Vine, Tiles::VineEnd);
  // A ladder up to a ledge, ready to stamp.
  book.Span(45, 11, 5, Tiles::WoodLedgeLeft, Tiles::WoodLedge, Tiles::WoodLedgeRight);
  // Column 49 is also the ledge's right end, so the ladder top must be written after the ledge.
  // The ladder fills rows 11 to 15 and stands on the stone in row 16.
  book.Stack(49, 11, 5, Tiles::LadderTop, Tiles::Ladder, Tiles::LadderBottom);
  book.Block(45, 16, 6, 1, Tiles::Stone);
}

// ---- doors in their frames --------------------------------------------------------------------

void Doors(TScrapbook& book) {
  struct TDoor {
    int Top;
    int Frame;
  };
  // `Top` is the upper half of a door and the tile after it the lower half, so the two must stay
  // next to each other in the tile order. That is also why the locked doors go up in twos.
  const TDoor doors[6] = {
      {Tiles::WoodDoorTop, Tiles::Stone},     {Tiles::LockedDoors, Tiles::Brick},
      {Tiles::LockedDoors + 2, Tiles::Metal}, {Tiles::LockedDoors + 4, Tiles::Stone},
      {Tiles::LockedDoors + 6, Tiles::Brick}, {Tiles::ExitDoorTop, Tiles::Stone},
  };
  for (int k = 0; k < 6; ++k) {
    const int col = 58 + 4 * k;
    TShape frame(col, 1, 3, 3);
    frame.Set(0, 0, 3, 3, true);
    // Clears the middle column below the lintel. The posts and the lintel are then drawn open
    // towards the door, which fills these two cells.
    frame.Set(1, 1, 1, 2, false);
    frame.Draw(book, doors[k].Frame);
    book.Column(col + 1, 2, {doors[k].Top, doors[k].Top + 1});
  }
}

// ---- a small furnished room -------------------------------------------------------------------

void Room(TScrapbook& book) {
  const int col = 84;
  const int row = 1;
  TShape walls(col, row, 16, 11);
  walls.Set(0, 0, 16, 11, true);
  walls.Set(1, 1, 14, 9, false);
  // The gap for the door in the right wall, two cells high and directly above the floor. It has to
  // be cleared before Draw so that the wall around it gets open edges.
  walls.Set(15, 8, 1, 2, false);
  walls.Draw(book, Tiles::Brick);
  // Covers just the hollow inside. It comes before the furniture, which replaces single cells of
  // it.
  book.Fill(col + 1, row + 1, 14, 9, Tiles::BackWall);
  book.Column(col + 15, row + 8, {Tiles::WoodDoorTop, Tiles::WoodDoorBottom});

  book.Put(col + 1, row + 1, Tiles::Cobweb);
  book.Put(col + 2, row + 3, Tiles::Torch);
  book.Put(col + 13, row + 3, Tiles::Torch);
  book.Column(col + 6, row + 1, {Tiles::BannerTop, Tiles::BannerBottom});
  book.Put(col + 9, row + 2, Tiles::Painting);
  book.Put(col + 11, row + 1, Tiles::Lantern);
  book.Fill(col + 1, row + 8, 2, 2, Tiles::Bookshelf);
  // The ledge ends in column `col + 7`, right beside the ladder, and the chest stands on it one
  // row higher. The ladder's last tile is in `row + 9`, just above the floor.
  book.Span(col + 4, row + 6, 4, Tiles::WoodLedgeLeft, Tiles::WoodLedge, Tiles::WoodLedgeRight);
  book.Put(col + 5, row + 5, Tiles::ChestClosed);
  book.Stack(col + 8, row + 6, 4, Tiles::LadderTop, Tiles::Ladder, Tiles::LadderBottom);
  book.Put(col + 10, row + 9, Tiles::PottedPlant);
  book.Put(col + 11, row + 9, Tiles::Candles);
  book.Put(col + 12, row + 9, Tiles::Cauldron);
  book.Put(col + 11, row + 5, Tiles::SkullShelf);
  book.Put(col + 4, row + 9, Tiles::Bones);
  book.Put(col + 13, row + 1, Tiles::HangingChains);
}

// ---- pipe runs --------------------------------------------------------------------------------

void PipeRun(TScrapbook& book, int col, int row, int base) {
  using namespace Tiles;
  // One pipe tile: its place from the corner of the run, and its shape as an offset into a pipe
  // family.
  struct TCell {
    int X;
    int Y;
    int Shape;
  };
  const TCell cells[] = {
      {0, 1, PipeEndLeft},   {1, 1, PipeAcross},   {2, 1, PipeTeeDown},  {3, 1, PipeAcross},
      {4, 1, PipeValve},     {5, 1, PipeAcross},   {6, 1, PipeDownLeft}, {6, 2, PipeUpright},
      {6, 3, PipeTeeLeft},   {5, 3, PipeAcross},   {4, 3, PipeCross},    {4, 2, PipeEndTop},
      {3, 3, PipeAcross},    {2, 2, PipeUpright},  {2, 3, PipeTeeUp},    {1, 3, PipeAcross},
      {0, 3, PipeDownRight}, {0, 4, PipeTeeRight}, {1, 4, PipeEndRight}, {0, 5, PipeUpRight},
      {1, 5, PipeAcross},    {2, 5, PipeAcross},   {3, 5, PipeAcross},   {4, 4, PipeUpright},
      {4, 5, PipeTeeUp},     {5, 5, PipeAcross},   {6, 5, PipeUpLeft},   {6, 4, PipeUpright},
      {4, 6, PipeEndBottom},
  };
  for (const auto& c : cells) {
    // One table serves both pipe families, which works only while they hold their shapes in the
    // same order. The run is 7 columns wide and its first tiles are at Y = 1, one row below `row`.
    book.Put(col + c.X, row + c.Y, base + c.Shape);
  }
}

// ---- water, lava and a waterfall --------------------------------------------------------------

void Pool(TScrapbook& book, int col, int row, int bank, int surface, int body, int bed) {
  TShape ground(col, row, 14, 5);
  ground.Set(0, 0, 14, 5, true);
  // Leaves banks two columns wide on both sides and one row of ground below. The hollow is filled
  // from the top: one row of surface, two of body and one of bed.
  ground.Set(2, 0, 10, 4, false);
  ground.Draw(book, bank);
  book.Fill(col + 2, row, 10, 1, surface);
  book.Fill(col + 2, row + 1, 10, 2, body);
  book.Fill(col + 2, row + 3, 10, 1, bed);
  // The ground under the liquid stays closed on top.
  TShape floor(col + 2, row + 4, 10, 1);
  floor.Set(0, 0, 10, 1, true);
  // Draws the bottom row again, since the first drawing saw the cleared hollow above it and opened
  // its top. This strip cannot see the banks beside it either, so its left and right ends are
  // closed as well; only the bottom stays open.
  floor.Draw(book, bank, EdgeTop | EdgeLeft | EdgeRight);
}

void Liquids(TScrapbook& book) {
  Pool(book, 102, 19, Tiles::Earth, Tiles::WaterSurface, Tiles::Water, Tiles::WaterSandBed);
  book.Put(105, 19, Tiles::LilyPad);
  book.Put(107, 20, Tiles::WaterBubbles);
  book.Put(110, 21, Tiles::WaterWeeds);
  book.Put(104, 21, Tiles::Kelp);
  book.Put(104, 22, Tiles::Coral);

  Pool(book, 102, 27, Tiles::Stone, Tiles::LavaSurface, Tiles::Lava, Tiles::LavaDeep);
  book.Put(106, 28, Tiles::LavaBubble);
  book.Put(109, 29, Tiles::LavaBubble);
  // Spans columns 104 to 113, the exact width of the lava, two rows above its surface.
  book.Span(104, 25, 10, Tiles::GirderLeft, Tiles::Girder, Tiles::GirderRight);

  // A waterfall off a grassy cliff into a pond.
  const int col = 52;
  const int row = 37;
  TShape cliff(col, row, 12, 11);
  // The cliff is four columns wide and full height. The two calls below add the pond's floor and
  // its right bank, which starts at the row of the water surface.
  cliff.Set(0, 0, 4, 11, true);
  cliff.Set(4, 10, 8, 1, true);
  cliff.Set(11, 7, 1, 4, true);
  cliff.Draw(book, Tiles::Earth);
  book.Stack(col + 4, row, 8, Tiles::WaterfallTop, Tiles::Waterfall, Tiles::WaterfallFoot);
  // Starts one column further right than the water below it, because the foot of the waterfall,
  // the last of its 8 tiles, already takes the surface row in column `col + 4`.
  book.Fill(col + 5, row + 7, 6, 1, Tiles::WaterSurface);
  book.Fill(col + 4, row + 8, 7, 1, Tiles::Water);
  book.Fill(col + 4, row + 9, 7, 1, Tiles::WaterSandBed);
  TShape bed(col + 4, row + 10, 7, 1);
  bed.Set(0, 0, 7, 1, true);
  bed.Draw(book, Tiles::Earth, EdgeTop | EdgeLeft | EdgeRight);
}

// ---- a castle wall with battlements and windows -----------------------------------------------

void CastleWall(TScrapbook& book) {
  const int col = 60;
  const int row = 5;
  for (int i = 0; i < 12; ++i) {
    book.Put(col + i, row, i % 2 == 0 ? Tiles::Merlon : Tiles::Crenel);
  }
  TShape wall(col, row + 1, 12, 6);
  wall.Set(0, 0, 12, 6, true);
  // The battlements stand right on the wall but are not part of its shape, so the top is kept
  // closed by hand.
  wall.Draw(book, Tiles::Stone, EdgeTop);
  // From here on the windows and worn stones replace inner wall cells, from `col + 1` to `col +
  // 10` and `row + 2` to `row + 5`. The outer ring with its open edges stays whole.
  book.Put(col + 1, row + 2, Tiles::ArrowSlit);
  book.Column(col + 2, row + 2, {Tiles::ArchWindowTop, Tiles::ArchWindowBottom});
  book.Row(col + 4, row + 2, {Tiles::BigWindowTopLeft, Tiles::BigWindowTopLeft + 1});
  book.Row(col + 4, row + 3, {Tiles::BigWindowBottomLeft, Tiles::BigWindowBottomLeft + 1});
  book.Row(col + 7, row + 2, {Tiles::WindowSmall, Tiles::WindowLit, Tiles::Curtains});
  book.Put(col + 10, row + 2, Tiles::ArrowSlit);
  book.Row(col + 7, row + 4, {Tiles::StainedGlass, Tiles::BarredWindow, Tiles::RoundWindow});
  book.Row(col + 2, row + 5, {Tiles::Shutters});
  book.Row(col + 4, row + 5,
           {Tiles::BrokenWindow, Tiles::StoneMossy, Tiles::StoneCracked, Tiles::StoneSkull});
}

// ---- the back wall of rooms with every indoor decoration --------------------------------------

void IndoorStrip(TScrapbook& book) {
  const int col = 60;
  const int row = 14;
  // The wall goes first, and the decorations then take every second column, so that plain wall
  // separates them.
  book.Fill(col, row, 36, 2, Tiles::BackWall);
  book.Put(col, row, Tiles::Cobweb);
  book.Column(col + 2, row, {Tiles::BannerTop, Tiles::BannerBottom});
  book.Put(col + 4, row + 1, Tiles::Torch);
  book.Put(col + 6, row, Tiles::Lantern);
  book.Put(col + 8, row + 1, Tiles::Candles);
  book.Put(col + 10, row, Tiles::Painting);
  book.Column(col + 12, row, {Tiles::Bookshelf, Tiles::Bookshelf});
  book.Put(col + 14, row, Tiles::WallShield);
  book.Put(col + 16, row, Tiles::Swords);
  book.Put(col + 18, row, Tiles::SkullShelf);
  book.Put(col + 20, row + 1, Tiles::PottedPlant);
  book.Put(col + 22, row + 1, Tiles::Bones);
  book.Put(col + 24, row, Tiles::HangingChains);
  book.Put(col + 26, row + 1, Tiles::Cauldron);
  book.Put(col + 28, row + 1, Tiles::Vase);
  book.Put(col + 30, row, Tiles::BackWallCracked);
  book.Put(col + 32, row + 1, Tiles::BackWallGrate);
  book.Put(col + 34, row + 1, Tiles::BackWallMoss);
}

// ---- machinery: a steel wall with its fittings, a belt, a scaffold ----------------------------

void Machinery(TScrapbook& book) {
  const int col = 60;
  const int row = 19;
  book.Block(col, row, 10, 5, Tiles::Metal);
  // The fittings stay inside the steel edge. The inside is 8 cells wide, which the second of these
  // rows fills completely, so a longer list would overwrite the right edge.
  book.Row(col + 1, row + 1,
           {Tiles::Porthole, Tiles::Vent, Tiles::Hatch, Tiles::Gauge, Tiles::RustPlate,
            Tiles::Porthole});
  book.Row(col + 1, row + 2,
           {Tiles::ControlPanel, Tiles::Monitor, Tiles::LightPanel, Tiles::Fan, Tiles::ServerRack,
            Tiles::TechPanel, Tiles::TechPanel, Tiles::Monitor});
  book.Row(col + 1, row + 3, {Tiles::HazardStripes, Tiles::HazardStripes, Tiles::HazardStripes});
  book.Span(col + 1, row + 6, 8, Tiles::ConveyorLeft, Tiles::Conveyor, Tiles::ConveyorRight);
  book.Span(col, row + 8, 10, Tiles::CableAcross, Tiles::CableAcross, Tiles::CableAcross);
  // The tank has no bottom tile of its own here, so the middle is repeated as the last tile.
  book.Stack(col + 12, row, 4, Tiles::TankTop, Tiles::Tank, Tiles::Tank);
  book.Fill(col + 14, row, 1, 5, Tiles::EnergyBeam);
  book.Put(col + 16, row, Tiles::Gear);
  book.Put(col + 16, row + 2, Tiles::Gear);
  book.Fill(col + 18, row, 1, 5, Tiles::CableUpright);

  // A girder scaffold with a grating deck.
  const int sc = 82;
  book.Stack(sc, row, 7, Tiles::GirderTop, Tiles::GirderShaft, Tiles::GirderBottom);
  book.Stack(sc + 7, row, 7, Tiles::GirderTop, Tiles::GirderShaft, Tiles::GirderBottom);
  // Replaces a shaft tile on each post where the beam meets it, so it must follow the two stacks.
  // The beam fills the six columns between the posts.
  book.Put(sc, row + 2, Tiles::GirderCross);
  book.Put(sc + 7, row + 2, Tiles::GirderCross);
  book.Fill(sc + 1, row + 2, 6, 1, Tiles::Girder);
  book.Fill(sc + 1, row + 5, 6, 1, Tiles::Grating);
}

// ---- outdoors: fences, a garden strip, trees, skies, a cave -----------------------------------

void Fences(TScrapbook& book) {
  // The runs are two rows apart, and single posts and gates stand in column 8, after a run's last
  // column 6 and a gap.
  book.Span(1, 27, 6, Tiles::FenceLeft, Tiles::Fence, Tiles::FenceRight);
  book.Span(1, 29, 6, Tiles::PicketLeft, Tiles::Picket, Tiles::PicketRight);
  book.Span(1, 31, 6, Tiles::IronFenceLeft, Tiles::IronFence, Tiles::IronFenceRight);
  book.Span(1, 33, 6, Tiles::RailLeft, Tiles::Rail, Tiles::RailRight);
  book.Fill(1, 35, 6, 1, Tiles::BarbedWire);
  book.Put(8, 27, Tiles::FencePost);
  book.Put(8, 29, Tiles::Gate);
  book.Put(8, 31, Tiles::IronPost);
  book.Row(10, 27, {Tiles::Fence, Tiles::FencePost, Tiles::Fence});
  book.Row(10, 29, {Tiles::Picket, Tiles::Gate, Tiles::Picket});
}

// Everything here stands in row 32, directly on the earth strip that starts in row 33. Taller
// pieces are placed by counting up from that row: the lamp has 3 tiles, so it starts at `row - 2`.
void Garden(TScrapbook& book) {
  const int row = 32;
  book.Block(14, row + 1, 46, 2, Tiles::Earth);
  book.Row(15, row, {Tiles::BushLeft, Tiles::Bush, Tiles::BushRight});
  book.Row(19, row, {Tiles::RedFlowers, Tiles::YellowFlowers, Tiles::TallGrass, Tiles::TallGrass});
  book.Row(24, row, {Tiles::Mushrooms, Tiles::Empty, Tiles::Boulder, Tiles::Pebbles});
  book.Row(29, row, {Tiles::Fern, Tiles::Empty, Tiles::Reeds, Tiles::Reeds});
  book.Put(34, row, Tiles::Tombstone);
  book.Stack(36, row - 2, 3, Tiles::LampTop, Tiles::LampPole, Tiles::LampBase);
  book.Put(38, row, Tiles::Crystals);
  book.Row(40, row, {Tiles::BushLeft, Tiles::BushRight});

  // A broad tree and a pine, both standing on the strip.
  for (int part = 0; part < 9; ++part) {
    // The nine canopy tiles follow each other row by row, three to a row: part 5 goes to column
    // 45, row 28. The trunk starts right below the middle column, and its roots end in row 32.
    book.Put(43 + part % 3, row - 5 + part / 3, Tiles::CanopyTopLeft + part);
  }
  book.Column(44, row - 2, {Tiles::TrunkBranchRight, Tiles::TrunkBranchLeft, Tiles::TrunkRoots});
  book.Column(48, row - 5,
              {Tiles::PineTop, Tiles::PineMiddle, Tiles::PineMiddle, Tiles::PineFoot, Tiles::Trunk,
               Tiles::TrunkRoots});
  book.Row(50, row, {Tiles::FenceLeft, Tiles::Fence, Tiles::Fence, Tiles::FenceRight});
  book.Row(55, row, {Tiles::Bush, Tiles::BushRight});
}

void Skies(TScrapbook& book) {
  const int row = 38;
  book.Fill(1, row, 14, 6, Tiles::DaySky);
  for (int part = 0; part < 6; ++part) {
    // Six cloud tiles in two rows of three, in tile order. The sky is already there, so the cloud
    // only replaces its own cells.
    book.Put(2 + part % 3, row + 1 + part / 3, Tiles::CloudTopLeft + part);
  }
  book.Put(7, row + 3, Tiles::CloudPuff);
  book.Put(11, row + 1, Tiles::Sun);
  book.Put(10, row + 4, Tiles::CloudPuff);

  book.Fill(17, row, 14, 4, Tiles::NightSky);
  // Four rows of night and one row for each dusk tile make the same height of 6 as the day sky.
  book.Fill(17, row + 4, 14, 1, Tiles::DuskHigh);
  book.Fill(17, row + 5, 14, 1, Tiles::DuskLow);
  book.Put(19, row + 1, Tiles::NightStars);
  book.Put(22, row, Tiles::NightTwinkle);
  book.Put(24, row + 2, Tiles::NightStars);
  book.Put(27, row + 1, Tiles::Moon);
  book.Put(29, row + 3, Tiles::NightStars);
  book.Put(18, row + 3, Tiles::NightTwinkle);
}

void Cave(TScrapbook& book) {
  const int col = 33;
  const int row = 38;
  const int w = 16;
  const int h = 10;
  book.Fill(col, row, w, h, Tiles::CaveWall);
  book.Fill(col, row, w, 1, Tiles::CaveEdgeTop);
  book.Fill(col, row, 1, h, Tiles::CaveEdgeLeft);
  book.Fill(col + w - 1, row, 1, h, Tiles::CaveEdgeRight);
  // The side edges were filled from the first row and have replaced both corners, so the top edge
  // is put back there.
  book.Put(col, row, Tiles::CaveEdgeTop);
  book.Put(col + w - 1, row, Tiles::CaveEdgeTop);
  book.Row(
      col + 2, row + 1,
      {Tiles::Stalactite, Tiles::Stalactites, Tiles::CaveWall, Tiles::Stalactite, Tiles::CaveMoss,
       Tiles::Stalactites, Tiles::CaveWall, Tiles::Stalactite, Tiles::Stalactites});
  book.Put(col + 4, row + 4, Tiles::CaveCrystals);
  book.Put(col + 10, row + 5, Tiles::CaveCracked);
  book.Put(col + 7, row + 3, Tiles::CaveMoss);
  // These stand in the row directly above the floor, which starts at `row + 8`. CaveWall in the
  // list keeps a plain cell between the groups.
  book.Row(col + 2, row + 7,
           {Tiles::Stalagmites, Tiles::Stalagmite, Tiles::CaveWall, Tiles::Stalagmites,
            Tiles::Crystals, Tiles::CaveWall, Tiles::Stalagmite, Tiles::Stalagmites,
            Tiles::Stalagmite, Tiles::Stalagmites});
  // The cave floor.
  book.Block(col, row + 8, w, 2, Tiles::Stone);
  // Replaces three cells of the floor's top row, so it has to come after the block.
  book.Row(col + 3, row + 8, {Tiles::Cobbles, Tiles::Cobbles, Tiles::Rubble});
}

// ---- volcanic ground and a spike pit ----------------------------------------------------------

void Volcano(TScrapbook& book) {
  // A basalt cliff with lava pouring down its face into a pool.
  const int col = 66;
  const int row = 37;
  // Basalt is a single tile without open edges, so plain rectangles do instead of a TShape: the
  // cliff, the floor of the pool and its right rim.
  book.Fill(col, row, 3, 8, Tiles::Basalt);
  book.Fill(col + 3, row + 7, 7, 1, Tiles::Basalt);
  book.Fill(col + 9, row + 4, 1, 4, Tiles::Basalt);
  book.Row(col, row, {Tiles::ObsidianShards, Tiles::SmokeVent, Tiles::HotRock});
  book.Put(col + 1, row + 2, Tiles::MagmaVein);
  book.Put(col + 2, row + 3, Tiles::HotRock);
  book.Put(col, row + 4, Tiles::Obsidian);
  book.Put(col + 1, row + 5, Tiles::MagmaVein);
  book.Put(col + 9, row + 4, Tiles::HotRock);
  // Five tiles, with the foot in the surface row `row + 4`. The surface therefore starts one
  // column further right, while the lava below reaches back to the cliff.
  book.Stack(col + 3, row, 5, Tiles::LavafallTop, Tiles::Lavafall, Tiles::LavafallFoot);
  book.Fill(col + 4, row + 4, 5, 1, Tiles::LavaSurface);
  book.Fill(col + 3, row + 5, 6, 1, Tiles::Lava);
  book.Fill(col + 3, row + 6, 6, 1, Tiles::LavaDeep);
  book.Put(col + 5, row + 5, Tiles::LavaBubble);
  book.Put(col + 7, row + 5, Tiles::LavaCrust);
  book.Row(col + 5, row + 2, {Tiles::Embers, Tiles::Empty, Tiles::Embers});
}

void SpikePit(TScrapbook& book) {
  const int col = 77;
  const int row = 40;
  TShape floor(col, row, 14, 3);
  floor.Set(0, 0, 14, 3, true);
  // The pit is four wide and two deep, and the third row remains as its bottom. The spikes fill
  // the lower of the two rows and leave the upper one empty.
  floor.Set(5, 0, 4, 2, false);
  floor.Draw(book, Tiles::Brick);
  book.Fill(col + 5, row + 1, 4, 1, Tiles::SpikesUp);
  book.Put(col + 2, row - 1, Tiles::Fire);
  book.Put(col + 11, row - 1, Tiles::SawBlade);
  // A hanging slab of one row: the middle cells are open above and below, and the two calls after
  // this give the ends their outer side. These are the tiles that Block would choose for a height
  // of 1.
  book.Fill(col + 5, row - 4, 4, 1, Tiles::Brick + (EdgeTop | EdgeBottom));
  book.Put(col + 5, row - 4, Tiles::Brick + (EdgeTop | EdgeBottom | EdgeLeft));
  book.Put(col + 8, row - 4, Tiles::Brick + (EdgeTop | EdgeBottom | EdgeRight));
  book.Fill(col + 5, row - 3, 4, 1, Tiles::SpikesDown);
}

// ---- every object, and every background family ------------------------------------------------

void ObjectRows(TScrapbook& book) {
  const int col = 1;
  const int row = 56;
  for (int index = Tiles::FirstObject; index < Tiles::FirstWithoutCode; ++index) {
    const int k = index - Tiles::FirstObject;
    const int line = k / 16;
    const int slot = k % 16;
    const bool door = index >= Tiles::LockedDoors && index <= Tiles::ExitDoorBottom;
    if (door) {
      // Door tops and bottoms stand one above the other.
      const int pair = (index - Tiles::LockedDoors) / 2;
      // An even distance from LockedDoors is a top, an odd one a bottom, one row lower.
      // LockedDoors + 3 is pair 1, part 1, and lands in column 11. The pairs start at the fixed
      // slot 4 whatever their index, so a change in the tile order must be checked against it.
      const int part = (index - Tiles::LockedDoors) % 2;
      book.Put(col + 2 * (4 + pair), row + 3 * line + part, index);
      continue;
    }
    book.Put(col + 2 * slot, row + 3 * line, index);
  }
}

// One family of 16 tiles to a column, in index order, so that row 56 + i shows offset i. Family 2
// with i = 5 is tile 37, at column 40, row 61. The columns start at 36, clear of the object rows,
// which end at column 31.
void FamilyColumns(TScrapbook& book) {
  const int col = 36;
  const int row = 56;
  for (int family = 0; family < Tiles::FirstObject / 16; ++family) {
    for (int i = 0; i < 16; ++i) {
      book.Put(col + 2 * family, row + i, family * 16 + i);
    }
  }
}

// ---- a small level to start from --------------------------------------------------------------

void SampleLevel(TScrapbook& book) {
  const int col = 1;
  const int row = 75;
  // The ground's top is at `row + 11`, so whatever stands on it goes in `row + 10`, such as the
  // start, the spikes and the ladder's foot. Moving the ground means moving all of these.
  book.Block(col, row + 11, 40, 3, Tiles::Earth);
  book.Block(col + 4, row + 7, 5, 1, Tiles::Brick);
  book.Span(col + 12, row + 5, 6, Tiles::WoodLedgeLeft, Tiles::WoodLedge, Tiles::WoodLedgeRight);
  // Takes the place of the ledge's right end, so it must be drawn after the ledge. Its six tiles
  // reach from the ledge to just above the ground.
  book.Stack(col + 17, row + 5, 6, Tiles::LadderTop, Tiles::Ladder, Tiles::LadderBottom);
  book.Span(col + 21, row + 3, 6, Tiles::GirderLeft, Tiles::Girder, Tiles::GirderRight);
  book.Block(col + 30, row + 6, 8, 5, Tiles::Stone);
  // The stone block starts at `row + 6`, so the door's lower half rests on it, as do the coins and
  // the flag in `row + 5`.
  book.Column(col + 36, row + 4, {Tiles::ExitDoorTop, Tiles::ExitDoorBottom});
  book.Put(col + 2, row + 10, Tiles::PlayerStart);
  book.Row(col + 5, row + 6, {Tiles::Gems, Tiles::Empty, Tiles::Gems + 3});
  book.Put(col + 14, row + 4, Tiles::Keys + 3);
  book.Put(col + 23, row + 2, Tiles::Star);
  book.Put(col + 10, row + 10, Tiles::GreenSlime);
  book.Put(col + 26, row + 10, Tiles::Crab);
  book.Fill(col + 20, row + 10, 3, 1, Tiles::SpikesUp);
  book.Put(col + 24, row + 1, Tiles::Bat);
  book.Row(col + 31, row + 5, {Tiles::GoldCoin, Tiles::GoldCoin, Tiles::GoldCoin});
  book.Put(col + 28, row + 10, Tiles::ArrowRight);
  book.Row(col + 6, row + 10, {Tiles::RedFlowers, Tiles::TallGrass});
  book.Put(col + 34, row + 5, Tiles::CheckpointFlag);
}

}  // namespace

// The pieces reach at least to column 117 and row 88. A smaller grid would lose cells without any
// error, since Put drops whatever lies outside.
TWorld BuildLibrary() {
  TWorld world;
  // Writes straight into `world`, so the level is complete once the last call returns and nothing
  // has to be flushed.
  TScrapbook book(world);
  Platforms(book);
  Sections(book);
  Climbables(book);
  Doors(book);
  Room(book);
  PipeRun(book, 102, 1, Tiles::BigPipe);
  PipeRun(book, 111, 1, Tiles::ThinPipe);
  Liquids(book);
  CastleWall(book);
  IndoorStrip(book);
  Machinery(book);
  Fences(book);
  Garden(book);
  Skies(book);
  Cave(book);
  Volcano(book);
  SpikePit(book);
  ObjectRows(book);
  FamilyColumns(book);
  SampleLevel(book);
  return world;
}
