#pragma once

#include <optional>
#include <string>

#include "services/ansi_string.h"
#include "services/registry_hive.h"

// Where a system without a registry of its own keeps the stores that RegistryKey
// (registry_store.cpp) reads and writes: one definition of each per such system, in
// posix/registry.cpp (files) and web/registry.cpp (the page's own storage).

// What the CurrentUser store at `path` holds now: empty when there is none. One that is there but
// cannot be read as a store is moved aside when `moveAside` (then read as empty), and is otherwise
// nullopt, as is one that cannot be read at all: the caller must then not write, so that nothing
// in it is lost.
std::optional<RegistryHive> LoadUserStore(const std::string& path, bool moveAside);

// Makes `hive` the store at `path`, all or nothing.
bool SaveUserStore(const std::string& path, const RegistryHive& hive);

// The values of the LocalMachine key `path` (normalized) where `prefix` says the machine's keys
// are; nullopt when the key does not exist or cannot be read.
std::optional<RegistryHiveKey> ReadMachineKey(const std::string& prefix, const AnsiString& path);
