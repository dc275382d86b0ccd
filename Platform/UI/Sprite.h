// The sprite type of the UI and the sprite tools: the one sprite of Platform/Assets.
#pragma once

#include "Platform/Assets/Sprite.h"
