#pragma once
// What the program tells the system about its memory, one small function each.
#include <cstddef>

// Asks for large pages behind a large buffer that will be filled soon: far fewer page
// faults when it is first written. Best effort; nothing changes for the program.
void AdviseLargePages(void* memory, std::size_t size);

// Gives the memory that the heap holds free back to the system, after a large piece of
// work has released much of it.
void ReleaseFreeMemory();
