// A leak at the night's limits, planted into a real program for a night's self-test: from Start
// on, a thread of its own keeps 64 KiB of heap per simulated hour of the nights that make test
// runs (60 s), a KiB at a time, and one GDI object, one window and one handle at the end of every
// simulated hour of the self-test's night (shorter, so that objects rise often enough to be
// seen). It runs until the process ends. Never in the program that ships: only the saver's
// leaking copy and the layouts night's self-test start it.
#pragma once

// The bytes kept per simulated hour: the night's limit, exactly.
inline constexpr double PLANTED_BYTES_PER_HOUR = 64.0 * 1024.0;
inline constexpr int PLANTED_SLICES_PER_HOUR = 64;
// The simulated hour of the nights that make test runs, at whose limit the bytes leak.
inline constexpr double PLANTED_BYTES_HOUR_SECONDS = 60.0;

// objectHourSeconds: the self-test's simulated hour. False when the thread could not be started.
bool StartPlantedLeak(double objectHourSeconds);
