#pragma once

#include <filesystem>

#include "services/places.h"

// Every place of the program inside `folder`: the settings store, the Wine prefix, the lock's
// folders and the backups, each where the environment would put it under a home of that name.
Places PlacesUnder(const std::filesystem::path& folder);
