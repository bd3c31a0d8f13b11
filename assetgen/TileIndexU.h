// Where every tile of the generated palette lies. A row of 16 holds one family, or a family and
// its extras; block families hold one tile per edge mask (TEdge) at base + mask.
#pragma once

namespace Tiles {

// Row 0: the empty background and the skies.
constexpr int Empty = 0;
constexpr int NightSky = 1;
constexpr int NightStars = 2;
constexpr int NightTwinkle = 3;
constexpr int Moon = 4;
constexpr int DuskHigh = 5;
constexpr int DuskLow = 6;
constexpr int DaySky = 7;
constexpr int CloudPuff = 8;
constexpr int CloudTopLeft = 9;  // a 3 x 2 cloud: 9 10 11 over 12 13 14
constexpr int CloudBottomLeft = 12;
constexpr int Sun = 15;

// Row 1: cave backdrops and the dark back wall of rooms.
constexpr int CaveWall = 16;
constexpr int CaveCracked = 17;
constexpr int CaveCrystals = 18;
constexpr int CaveMoss = 19;
constexpr int Stalactite = 20;
constexpr int Stalactites = 21;
constexpr int Stalagmite = 22;
constexpr int Stalagmites = 23;
constexpr int BackWall = 24;
constexpr int BackWallCracked = 25;
constexpr int BackWallGrate = 26;
constexpr int BackWallMoss = 27;
constexpr int CaveEdgeTop = 28;  // cave wall fraying into the empty background
constexpr int CaveEdgeBottom = 29;
constexpr int CaveEdgeLeft = 30;
constexpr int CaveEdgeRight = 31;

// Rows 2 and 3: red brick, 16 edge masks, then extras.
constexpr int Brick = 32;
constexpr int BrickCracked = 48;
constexpr int BrickMossy = 49;
constexpr int BrickHole = 50;
constexpr int BrickLedgeLeft = 51;
constexpr int BrickLedge = 52;
constexpr int BrickLedgeRight = 53;
constexpr int BrickArchLeft = 54;
constexpr int BrickArchRight = 55;
constexpr int BrickArchSmall = 56;
constexpr int BrickVent = 57;
constexpr int BrickRuinTop = 58;
constexpr int BrickRuinLeft = 59;
constexpr int BrickRuinRight = 60;
constexpr int BrickChimney = 61;
constexpr int BrickIvy = 62;
constexpr int BrickShadow = 63;

// Rows 4 and 5: grey castle stone, 16 edge masks, then extras.
constexpr int Stone = 64;
constexpr int Cobbles = 80;
constexpr int Rubble = 81;
constexpr int RuneStone = 82;
constexpr int PillarTop = 83;
constexpr int PillarShaft = 84;
constexpr int PillarBase = 85;
constexpr int SlabLeft = 86;
constexpr int Slab = 87;
constexpr int SlabRight = 88;
constexpr int Merlon = 89;
constexpr int Crenel = 90;
constexpr int StoneMossy = 91;
constexpr int StoneCracked = 92;
constexpr int StoneSkull = 93;
constexpr int StairsUp = 94;
constexpr int StairsDown = 95;

// Rows 6 and 7: earth with grass on its open top, 16 edge masks, then extras.
constexpr int Earth = 96;
constexpr int EarthStones = 112;
constexpr int EarthRoots = 113;
constexpr int EarthFossil = 114;
constexpr int EarthDeep = 115;
constexpr int SlopeUp = 116;
constexpr int SlopeDown = 117;
constexpr int GrassInnerLeft = 118;
constexpr int GrassInnerRight = 119;
constexpr int DirtTop = 120;
constexpr int Mud = 121;
constexpr int EarthGems = 122;
constexpr int EarthGold = 123;
constexpr int HangingRoots = 124;
constexpr int Clay = 125;
constexpr int EarthWorm = 126;
constexpr int Burrow = 127;

// Row 8: wood.
constexpr int PlanksAcross = 128;
constexpr int PlanksUpright = 129;
constexpr int WoodLedgeLeft = 130;
constexpr int WoodLedge = 131;
constexpr int WoodLedgeRight = 132;
constexpr int Crate = 133;
constexpr int Barrel = 134;
constexpr int LogEnd = 135;
constexpr int LogLeft = 136;
constexpr int Log = 137;
constexpr int LogRight = 138;
constexpr int Post = 139;
constexpr int PostTop = 140;
constexpr int CrossBrace = 141;
constexpr int RopeBridge = 142;
constexpr int PlanksOld = 143;

// Rows 9 and 10: riveted steel plate, 16 edge masks, then girders and extras.
constexpr int Metal = 144;
constexpr int GirderLeft = 160;
constexpr int Girder = 161;
constexpr int GirderRight = 162;
constexpr int GirderTop = 163;
constexpr int GirderShaft = 164;
constexpr int GirderBottom = 165;
constexpr int GirderShort = 166;
constexpr int Grating = 167;
constexpr int HazardStripes = 168;
constexpr int SteelLedgeLeft = 169;
constexpr int SteelLedge = 170;
constexpr int SteelLedgeRight = 171;
constexpr int Vent = 172;
constexpr int Hatch = 173;
constexpr int RustPlate = 174;
constexpr int GirderCross = 175;

// Rows 11 and 12: a wide green pipe and a thin steel pipe, each in the same 16 shapes.
constexpr int BigPipe = 176;
constexpr int ThinPipe = 192;
// clang-format off
enum TPipeShape : int {
  PipeAcross, PipeUpright, PipeDownRight, PipeDownLeft, PipeUpRight, PipeUpLeft,
  PipeTeeDown, PipeTeeUp, PipeTeeRight, PipeTeeLeft, PipeCross,
  PipeEndLeft, PipeEndRight, PipeEndTop, PipeEndBottom, PipeValve,
};
// clang-format on

// Row 13: water.
constexpr int WaterSurface = 208;
constexpr int WaterSurfaceB = 209;
constexpr int Water = 210;
constexpr int WaterDeep = 211;
constexpr int WaterBubbles = 212;
constexpr int WaterWeeds = 213;
constexpr int WaterfallTop = 214;
constexpr int Waterfall = 215;
constexpr int WaterfallFoot = 216;
constexpr int WaterSandBed = 217;
constexpr int Seabed = 218;
constexpr int Kelp = 219;
constexpr int Coral = 220;
constexpr int IceSheet = 221;
constexpr int Rapids = 222;
constexpr int LilyPad = 223;

// Row 14: lava and volcanic rock.
constexpr int LavaSurface = 224;
constexpr int LavaSurfaceB = 225;
constexpr int Lava = 226;
constexpr int LavaDeep = 227;
constexpr int LavaBubble = 228;
constexpr int LavafallTop = 229;
constexpr int Lavafall = 230;
constexpr int LavafallFoot = 231;
constexpr int Basalt = 232;
constexpr int HotRock = 233;
constexpr int LavaCrust = 234;
constexpr int Embers = 235;
constexpr int MagmaVein = 236;
constexpr int Obsidian = 237;
constexpr int SmokeVent = 238;
constexpr int ObsidianShards = 239;

// Row 15: windows, set in the castle stone.
constexpr int WindowSmall = 240;
constexpr int WindowLit = 241;
constexpr int ArchWindowTop = 242;
constexpr int ArchWindowBottom = 243;
constexpr int BigWindowTopLeft = 244;  // 2 x 2: 244 245 over 246 247
constexpr int BigWindowBottomLeft = 246;
constexpr int StainedGlass = 248;
constexpr int BarredWindow = 249;
constexpr int RoundWindow = 250;
constexpr int Shutters = 251;
constexpr int Curtains = 252;
constexpr int BrokenWindow = 253;
constexpr int Porthole = 254;
constexpr int ArrowSlit = 255;

// Row 16: things to climb.
constexpr int LadderTop = 256;
constexpr int Ladder = 257;
constexpr int LadderBottom = 258;
constexpr int RopeLadder = 259;
constexpr int SteelLadderTop = 260;
constexpr int SteelLadder = 261;
constexpr int SteelLadderBottom = 262;
constexpr int RopeTop = 263;
constexpr int Rope = 264;
constexpr int RopeEnd = 265;
constexpr int ChainTop = 266;
constexpr int Chain = 267;
constexpr int ChainHook = 268;
constexpr int VineTop = 269;
constexpr int Vine = 270;
constexpr int VineEnd = 271;

// Row 17: fences and railings.
constexpr int FenceLeft = 272;
constexpr int Fence = 273;
constexpr int FenceRight = 274;
constexpr int FencePost = 275;
constexpr int PicketLeft = 276;
constexpr int Picket = 277;
constexpr int PicketRight = 278;
constexpr int Gate = 279;
constexpr int IronFenceLeft = 280;
constexpr int IronFence = 281;
constexpr int IronFenceRight = 282;
constexpr int IronPost = 283;
constexpr int RailLeft = 284;
constexpr int Rail = 285;
constexpr int RailRight = 286;
constexpr int BarbedWire = 287;

// Row 18: indoor decorations, on the back wall.
constexpr int Torch = 288;
constexpr int Lantern = 289;
constexpr int Candles = 290;
constexpr int BannerTop = 291;
constexpr int BannerBottom = 292;
constexpr int Painting = 293;
constexpr int Bookshelf = 294;
constexpr int WallShield = 295;
constexpr int Swords = 296;
constexpr int SkullShelf = 297;
constexpr int PottedPlant = 298;
constexpr int Cobweb = 299;
constexpr int Bones = 300;
constexpr int HangingChains = 301;
constexpr int Cauldron = 302;
constexpr int Vase = 303;

// Row 19: outdoor decorations, on the empty background.
constexpr int BushLeft = 304;
constexpr int Bush = 305;
constexpr int BushRight = 306;
constexpr int RedFlowers = 307;
constexpr int YellowFlowers = 308;
constexpr int TallGrass = 309;
constexpr int Mushrooms = 310;
constexpr int Boulder = 311;
constexpr int Pebbles = 312;
constexpr int Fern = 313;
constexpr int Reeds = 314;
constexpr int Tombstone = 315;
constexpr int LampTop = 316;
constexpr int LampPole = 317;
constexpr int LampBase = 318;
constexpr int Crystals = 319;

// Row 20: trees.
constexpr int Trunk = 320;
constexpr int TrunkRoots = 321;
constexpr int TrunkBranchLeft = 322;
constexpr int TrunkBranchRight = 323;
constexpr int CanopyTopLeft = 324;  // 3 x 3: 324 325 326 / 327 328 329 / 330 331 332
constexpr int PineTop = 333;
constexpr int PineMiddle = 334;
constexpr int PineFoot = 335;

// Rows 21 to 23: snow-capped ice and sandstone, 16 edge masks each, then machinery.
constexpr int Ice = 336;
constexpr int Sand = 352;
constexpr int ConveyorLeft = 368;
constexpr int Conveyor = 369;
constexpr int ConveyorRight = 370;
constexpr int ControlPanel = 371;
constexpr int Monitor = 372;
constexpr int CableAcross = 373;
constexpr int CableUpright = 374;
constexpr int LightPanel = 375;
constexpr int Fan = 376;
constexpr int Gear = 377;
constexpr int ServerRack = 378;
constexpr int TechPanel = 379;
constexpr int EnergyBeam = 380;
constexpr int Gauge = 381;
constexpr int TankTop = 382;
constexpr int Tank = 383;

constexpr int FirstObject = 384;

// Row 24: gems and treasure.
constexpr int Gems = 384;  // red, orange, yellow, green, blue, violet, white
constexpr int GemCount = 7;
constexpr int GoldCoin = 391;
constexpr int SilverCoin = 392;
constexpr int CoinStack = 393;
constexpr int GoldBar = 394;
constexpr int Crown = 395;
constexpr int ChestClosed = 396;
constexpr int ChestOpen = 397;
constexpr int Ring = 398;
constexpr int Orb = 399;

// Row 25: keys, doors (a top and a bottom tile each), a lever.
constexpr int Keys = 400;  // red, blue, green, yellow
constexpr int KeyCount = 4;
constexpr int LockedDoors = 404;  // red, blue, green, yellow: top at 404 + 2k, bottom below it
constexpr int WoodDoorTop = 412;
constexpr int WoodDoorBottom = 413;
constexpr int ExitDoorTop = 414;
constexpr int ExitDoorBottom = 415;

// Row 26: switches and power-ups.
constexpr int LeverOff = 416;
constexpr int LeverOn = 417;
constexpr int ButtonUp = 418;
constexpr int ButtonDown = 419;
constexpr int Heart = 420;
constexpr int ExtraLife = 421;
constexpr int Star = 422;
constexpr int Shield = 423;
constexpr int Boots = 424;
constexpr int Wings = 425;
constexpr int RedPotion = 426;
constexpr int BluePotion = 427;
constexpr int Mushroom = 428;
constexpr int Apple = 429;
constexpr int Hourglass = 430;
constexpr int Lightning = 431;

// Row 27: hazards.
constexpr int SpikesUp = 432;
constexpr int SpikesDown = 433;
constexpr int SpikesLeft = 434;
constexpr int SpikesRight = 435;
constexpr int SawBlade = 436;
constexpr int Fire = 437;
constexpr int Bomb = 438;
constexpr int Mine = 439;
constexpr int AcidDrip = 440;
constexpr int Spark = 441;
constexpr int Crusher = 442;
constexpr int FallingRock = 443;
constexpr int FlameJet = 444;
constexpr int SpikeBall = 445;
constexpr int Cannon = 446;
constexpr int PoisonBarrel = 447;

// Row 28: creatures and the player's start.
constexpr int GreenSlime = 448;
constexpr int BlueSlime = 449;
constexpr int Bat = 450;
constexpr int Spider = 451;
constexpr int Snake = 452;
constexpr int Skeleton = 453;
constexpr int Ghost = 454;
constexpr int Crab = 455;
constexpr int Bird = 456;
constexpr int Fish = 457;
constexpr int Beetle = 458;
constexpr int Frog = 459;
constexpr int Robot = 460;
constexpr int FloatingEye = 461;
constexpr int Mole = 462;
constexpr int PlayerStart = 463;

// Row 29: signs, then the six tiles that no tile code names.
constexpr int ArrowRight = 464;
constexpr int ArrowLeft = 465;
constexpr int ArrowUp = 466;
constexpr int ArrowDown = 467;
constexpr int WarningSign = 468;
constexpr int HintSign = 469;
constexpr int CheckpointFlag = 470;
constexpr int GoalFlag = 471;
constexpr int DangerSign = 472;
constexpr int SaveCrystal = 473;
constexpr int FirstWithoutCode = 474;

constexpr int Count = 480;

}  // namespace Tiles
