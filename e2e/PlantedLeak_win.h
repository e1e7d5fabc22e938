// A leak at the night's limit, planted into a real program for a night's self-test: from Start
// on, a thread of its own keeps 64 KiB of heap per simulated hour, a KiB at a time, and one GDI
// object, one window and one handle at the end of every simulated hour. It runs until the process
// ends. Never part of the program that ships: only the saver's leaking copy and the layouts night's
// self-test start it.
#pragma once

// The bytes and objects kept per simulated hour: the night's limits, exactly.
inline constexpr double PLANTED_BYTES_PER_HOUR = 64.0 * 1024.0;
inline constexpr int PLANTED_SLICES_PER_HOUR = 64;

// hourSeconds: the night's simulated hour. False when the thread could not be started.
bool StartPlantedLeak(double hourSeconds);
