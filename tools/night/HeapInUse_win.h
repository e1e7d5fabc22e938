// The bytes this process holds in its heaps: every heap of the process walked, the blocks in use
// summed. Unlike its private memory this does not move when the allocator keeps or returns pages,
// or when large buffers come and go outside the heaps, so a small leak of the heap shows in a
// short night.
#pragma once

// False when the heaps could not be listed.
bool HeapInUse(double& bytes);
