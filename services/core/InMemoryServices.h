#pragma once

namespace tovira::services {

/// Wires a working service of every interface that keeps nothing past the process: the local
/// sign-in and document database over one fresh in-memory cloud, the local remote
/// configuration without a file (its defaults), a network on which every ad fails to load,
/// no push network, plays trusted and kept in memory, no desktop notifications, and analytics kept in memory.
/// For tests and tools that build the game without a data folder.
void UseInMemoryServices();

}  // namespace tovira::services
