// What another process holds, read from outside: its private memory, its GDI and USER objects and
// its handles. Wine answers GetGuiResources with 0, so where it does the GDI objects are counted
// in the process's GDI handle table (the table its process block points to, where every GDI
// object of the process has an entry), and the USER objects are counted as the windows the
// process owns; it answers GetProcessHandleCount with 0 too, so the handles are counted in the
// system's handle table. Each way is checked on this process first: objects made here must show.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "tools/night/NightRun.h"

struct AProcessHoldings {
    double privateResident = 0;  // private bytes in memory (PrivateUsage)
    double privateCommitted = 0; // committed private regions of the address space
    double gdiObjects = 0;
    double userObjects = 0;
    double kernelHandles = 0; // 0 where the platform does not count them
};

class AHoldingsReader {
public:
    // Finds out how this platform answers: whether GetGuiResources counts, and else where the
    // GDI handle table marks an entry in use (found by making and freeing brushes here).
    AHoldingsReader();
    // What `process` holds now; false when it cannot be read (the process is gone).
    bool Read(HANDLE process, DWORD processId, AProcessHoldings& holdings) const;
    // A night's samples of it: what this platform counts (private memory shown, not judged),
    // and its values now (empty when the process cannot be read).
    std::vector<ANightResource> NightResources() const;
    std::vector<double> NightSample(HANDLE process, DWORD processId) const;
    // How the GDI and USER objects are counted, in a sentence.
    std::string HowCounted() const { return howCounted; }
    bool CountsGdi() const { return guiResourcesCount || typeOffset >= 0; }
    bool CountsHandles() const { return handleCount != hcNone; }

private:
    enum AHandleCount { hcNone, hcProcessCount, hcSystemTable };
    bool Handles(HANDLE process, DWORD processId, double& handles) const;

    bool guiResourcesCount = false;
    int typeOffset = -1; // of the byte that names an entry's type; -1: no table found
    AHandleCount handleCount = hcNone;
    std::string howCounted;
};
