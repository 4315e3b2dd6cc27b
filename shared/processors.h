#pragma once
// How many processors this process may run on, for sizing worker pools.

namespace tavrik {

// The CPUs in this process's affinity mask; the machine's count when the mask cannot be read;
// at least 1.
unsigned logical_processors();

}  // namespace tavrik
