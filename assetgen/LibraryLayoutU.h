// The starter library: a scrapbook of ready-made pieces, each with empty space around it so
// that a right-drag picks it up whole.
#pragma once

#include "assetgen/AssetFilesU.h"

TWorld BuildLibrary();
