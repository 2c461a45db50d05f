#pragma once

// What the benchmarks of a window put beside their figures: the process's memory with nothing but an
// empty window, measured before anything else is built.

namespace orvel::bench {

// Resident memory in MiB, once the allocator has handed back what it keeps of freed blocks.
double residentMiB();

// Shows an empty Qt Quick window of `width` × `height`, lets it draw for 300 ms, closes it and
// answers the resident memory measured while it was shown.
double emptyWindowResidentMiB(int width, int height);

}  // namespace orvel::bench
