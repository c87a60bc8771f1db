#pragma once
// Scene objects: a tree of named GameObjects, each with a Transform and a list of Components. The
// pieces live in headers of their own; this one brings them all.
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/layers.h"
#include "engine/lookup.h"
#include "engine/object_life.h"
#include "engine/scene.h"
#include "engine/transform.h"
