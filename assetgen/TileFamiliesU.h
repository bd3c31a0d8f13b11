// The painters of the palette picture: one function per family of tiles.
#pragma once

#include "assetgen/TileArtU.h"

// Rows 0 to 23.
void PaintSkies(TSheet& sheet);
void PaintCaves(TSheet& sheet);
void PaintBricks(TSheet& sheet);
void PaintStone(TSheet& sheet);
void PaintEarth(TSheet& sheet);
void PaintWood(TSheet& sheet);
void PaintMetal(TSheet& sheet);
void PaintPipes(TSheet& sheet);
void PaintWater(TSheet& sheet);
void PaintLava(TSheet& sheet);
void PaintWindows(TSheet& sheet);
void PaintClimbables(TSheet& sheet);
void PaintFences(TSheet& sheet);
void PaintIndoorDecor(TSheet& sheet);
void PaintOutdoorDecor(TSheet& sheet);
void PaintTrees(TSheet& sheet);
void PaintIceAndSand(TSheet& sheet);
void PaintMachinery(TSheet& sheet);

// Rows 24 to 29.
void PaintTreasure(TSheet& sheet);
void PaintKeysAndDoors(TSheet& sheet);
void PaintSwitchesAndPowerUps(TSheet& sheet);
void PaintHazards(TSheet& sheet);
void PaintCreatures(TSheet& sheet);
void PaintSigns(TSheet& sheet);

// Every family, in order: the whole 256 x 480 picture.
void PaintPalette(TSheet& sheet);
