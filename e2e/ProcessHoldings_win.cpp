#include "e2e/ProcessHoldings_win.h"

#include <psapi.h>
#include <winternl.h>

#include <algorithm>
#include <vector>

namespace {

// Where the process block keeps the address of the GDI handle table, and the size of an entry
// of it (an object pointer, owner, uniqueness, type and flags, a user pointer).
#ifdef _WIN64
constexpr SIZE_T PEB_GDI_TABLE = 0xF8;
constexpr SIZE_T GDI_ENTRY_SIZE = 24;
#else
constexpr SIZE_T PEB_GDI_TABLE = 0x94;
constexpr SIZE_T GDI_ENTRY_SIZE = 16;
#endif
constexpr SIZE_T GDI_ENTRIES = 0x10000;
// Bytes of an entry that may name its type: after the object pointer and the owner.
constexpr int FIRST_TYPE_OFFSET = sizeof(void*) + 4;
constexpr int LAST_TYPE_OFFSET = sizeof(void*) + 7;
constexpr int CALIBRATION_BRUSHES = 64;

typedef NTSTATUS(NTAPI* QueryProcessFunc)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG, PULONG);

bool ReadGdiTable(HANDLE process, std::vector<unsigned char>& table) {
    static const auto query = reinterpret_cast<QueryProcessFunc>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryInformationProcess")));
    PROCESS_BASIC_INFORMATION basic{};
    if (query == nullptr ||
        query(process, ProcessBasicInformation, &basic, sizeof basic, nullptr) != 0 ||
        basic.PebBaseAddress == nullptr) {
        return false;
    }
    void* address = nullptr;
    SIZE_T read = 0;
    if (!ReadProcessMemory(process,
                           reinterpret_cast<const char*>(basic.PebBaseAddress) + PEB_GDI_TABLE,
                           &address, sizeof address, &read) ||
        address == nullptr) {
        return false;
    }
    table.resize(GDI_ENTRIES * GDI_ENTRY_SIZE);
    return ReadProcessMemory(process, address, table.data(), table.size(), &read) &&
           read == table.size();
}

std::vector<long> InUseByOffset(const std::vector<unsigned char>& table) {
    std::vector<long> counts(LAST_TYPE_OFFSET + 1, 0);
    for (SIZE_T entry = 0; entry + GDI_ENTRY_SIZE <= table.size(); entry += GDI_ENTRY_SIZE) {
        for (int o = FIRST_TYPE_OFFSET; o <= LAST_TYPE_OFFSET; ++o) {
            counts[o] += table[entry + o] != 0 ? 1 : 0;
        }
    }
    return counts;
}

struct AWindowCount {
    DWORD processId;
    double windows;
};

BOOL CALLBACK CountChild(HWND window, LPARAM data) {
    auto* count = reinterpret_cast<AWindowCount*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    count->windows += owner == count->processId ? 1 : 0;
    return TRUE;
}

BOOL CALLBACK CountTopLevel(HWND window, LPARAM data) {
    CountChild(window, data);
    EnumChildWindows(window, CountChild, data);
    return TRUE;
}

// Every window of the process: top-level ones, message-only ones, and their descendants.
double WindowsOf(DWORD processId) {
    AWindowCount count{processId, 0};
    EnumWindows(CountTopLevel, reinterpret_cast<LPARAM>(&count));
    for (HWND w = FindWindowExA(HWND_MESSAGE, nullptr, nullptr, nullptr); w != nullptr;
         w = FindWindowExA(HWND_MESSAGE, w, nullptr, nullptr)) {
        CountTopLevel(w, reinterpret_cast<LPARAM>(&count));
    }
    return count.windows;
}

// The system's handle table as Wine fills it (NtQuerySystemInformation's
// SystemHandleInformation): the count, then an entry for every handle of every process.
struct ASystemHandle {
    ULONG processId;
    BYTE objectType;
    BYTE flags;
    USHORT value;
    PVOID object;
    ACCESS_MASK access;
};
constexpr ULONG SYSTEM_HANDLE_INFORMATION = 16;
constexpr NTSTATUS INFO_LENGTH_MISMATCH = static_cast<NTSTATUS>(0xC0000004);

typedef NTSTATUS(NTAPI* QuerySystemFunc)(ULONG, PVOID, ULONG, PULONG);

// The handles of `processId` in the system's table. The table is read into pages of its own,
// not the heap, so that a night that reads itself does not see its own reading in its heap.
bool HandlesInSystemTable(DWORD processId, double& handles) {
    static const auto query = reinterpret_cast<QuerySystemFunc>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQuerySystemInformation")));
    static void* buffer = nullptr;
    static SIZE_T bufferBytes = 1 << 20;
    NTSTATUS status = INFO_LENGTH_MISMATCH;
    for (int tries = 0; query != nullptr && status == INFO_LENGTH_MISMATCH && tries < 8; ++tries) {
        if (buffer == nullptr) {
            buffer = VirtualAlloc(nullptr, bufferBytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
        }
        if (buffer == nullptr) {
            return false;
        }
        ULONG needed = 0;
        status = query(SYSTEM_HANDLE_INFORMATION, buffer, static_cast<ULONG>(bufferBytes), &needed);
        if (status == INFO_LENGTH_MISMATCH) {
            VirtualFree(buffer, 0, MEM_RELEASE);
            buffer = nullptr;
            bufferBytes *= 2;
        }
    }
    if (status != 0) {
        return false;
    }
    const ULONG count = *static_cast<const ULONG*>(buffer);
    const auto* entries = reinterpret_cast<const ASystemHandle*>(static_cast<const char*>(buffer) +
                                                                 sizeof(ULONG_PTR));
    if (sizeof(ULONG_PTR) + count * sizeof(ASystemHandle) > bufferBytes) {
        return false;
    }
    handles = 0;
    for (ULONG i = 0; i < count; ++i) {
        handles += entries[i].processId == processId ? 1 : 0;
    }
    return true;
}

// The committed private regions of the process's address space.
bool PrivateCommitted(HANDLE process, double& bytes) {
    bytes = 0;
    MEMORY_BASIC_INFORMATION region{};
    const char* at = nullptr;
    bool any = false;
    while (VirtualQueryEx(process, at, &region, sizeof region) == sizeof region) {
        any = true;
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) {
            bytes += static_cast<double>(region.RegionSize);
        }
        const char* next = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
        if (next <= at) {
            break;
        }
        at = next;
    }
    return any;
}

} // namespace

AHoldingsReader::AHoldingsReader() {
    HANDLE self = GetCurrentProcess();
    const DWORD before = GetGuiResources(self, GR_GDIOBJECTS);
    std::vector<unsigned char> table;
    const bool haveTable = ReadGdiTable(self, table);
    const std::vector<long> countsBefore = haveTable ? InUseByOffset(table) : std::vector<long>{};
    std::vector<HBRUSH> brushes;
    for (int i = 0; i < CALIBRATION_BRUSHES; ++i) {
        brushes.push_back(CreateSolidBrush(RGB(i, 0, 0)));
    }
    guiResourcesCount = GetGuiResources(self, GR_GDIOBJECTS) == before + CALIBRATION_BRUSHES;
    if (!guiResourcesCount && haveTable && ReadGdiTable(self, table)) {
        const std::vector<long> countsWith = InUseByOffset(table);
        for (int o = FIRST_TYPE_OFFSET; o <= LAST_TYPE_OFFSET && typeOffset < 0; ++o) {
            typeOffset = countsWith[o] - countsBefore[o] == CALIBRATION_BRUSHES ? o : -1;
        }
    }
    for (HBRUSH b : brushes) {
        DeleteObject(b);
    }
    if (typeOffset >= 0 && ReadGdiTable(self, table) &&
        InUseByOffset(table)[typeOffset] != countsBefore[typeOffset]) {
        typeOffset = -1; // the freed brushes did not leave the table: not a count to trust
    }
    // Handles: an event made here must add one, and go again when closed.
    const DWORD selfId = GetCurrentProcessId();
    for (int way = hcProcessCount; way <= hcSystemTable && handleCount == hcNone; ++way) {
        handleCount = static_cast<AHandleCount>(way);
        double before = 0;
        double with = 0;
        double after = 0;
        const bool readBefore = Handles(self, selfId, before);
        HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        const bool readWith = Handles(self, selfId, with);
        CloseHandle(event);
        const bool counts = readBefore && readWith && Handles(self, selfId, after) &&
                            with == before + 1 && after == before;
        handleCount = counts ? handleCount : hcNone;
    }
    howCounted = guiResourcesCount ? "GDI and USER objects by GetGuiResources"
                 : typeOffset >= 0
                     ? "GetGuiResources answers 0 here: GDI objects counted in the process's GDI "
                       "handle table (entries with a type, byte " +
                           std::to_string(typeOffset) +
                           " of each, checked with 64 brushes made and freed); USER objects "
                           "counted as the process's windows"
                     : "GetGuiResources answers 0 and no GDI handle table was found: GDI objects "
                       "are not counted; USER objects counted as the process's windows";
    howCounted += handleCount == hcProcessCount ? "; handles by GetProcessHandleCount"
                  : handleCount == hcSystemTable
                      ? "; GetProcessHandleCount answers 0 here: handles counted in the system's "
                        "handle table (checked with an event made and closed)"
                      : "; handles are not counted here";
}

bool AHoldingsReader::Handles(HANDLE process, DWORD processId, double& handles) const {
    DWORD count = 0;
    switch (handleCount) {
    case hcProcessCount:
        if (!GetProcessHandleCount(process, &count)) {
            return false;
        }
        handles = count;
        return true;
    case hcSystemTable:
        return HandlesInSystemTable(processId, handles);
    default:
        return false;
    }
}

bool AHoldingsReader::Read(HANDLE process, DWORD processId, AProcessHoldings& holdings) const {
    PROCESS_MEMORY_COUNTERS_EX memory{};
    memory.cb = sizeof memory;
    if (!GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory),
                              sizeof memory) ||
        !PrivateCommitted(process, holdings.privateCommitted)) {
        return false;
    }
    // The same figure by definition; Wine fills only the older field for another process.
    holdings.privateResident =
        static_cast<double>(std::max(memory.PrivateUsage, memory.PagefileUsage));
    if (guiResourcesCount) {
        holdings.gdiObjects = GetGuiResources(process, GR_GDIOBJECTS);
        holdings.userObjects = GetGuiResources(process, GR_USEROBJECTS);
    } else {
        holdings.gdiObjects = 0;
        std::vector<unsigned char> table;
        if (typeOffset >= 0) {
            if (!ReadGdiTable(process, table)) {
                return false;
            }
            holdings.gdiObjects = InUseByOffset(table)[typeOffset];
        }
        holdings.userObjects = WindowsOf(processId);
    }
    holdings.kernelHandles = 0;
    return handleCount == hcNone || Handles(process, processId, holdings.kernelHandles);
}

std::vector<ANightResource> AHoldingsReader::NightResources() const {
    // Private memory moves by whole pages and regions as the allocator takes and returns them,
    // and by hundreds of kilobytes as buffers of other sizes come and go: too coarse for a short
    // night to judge 64 KiB an hour. Shown; the nights judge the heap in use beside it.
    std::vector<ANightResource> r{{"private", gkBytes, false}, {"committed", gkBytes, false}};
    if (CountsGdi()) {
        r.push_back({"GDI objects", gkObjects});
    }
    r.push_back({"USER objects", gkObjects});
    if (CountsHandles()) {
        r.push_back({"handles", gkObjects});
    }
    return r;
}

std::vector<double> AHoldingsReader::NightSample(HANDLE process, DWORD processId) const {
    AProcessHoldings h;
    if (!Read(process, processId, h)) {
        return {};
    }
    std::vector<double> values{h.privateResident, h.privateCommitted};
    if (CountsGdi()) {
        values.push_back(h.gdiObjects);
    }
    values.push_back(h.userObjects);
    if (CountsHandles()) {
        values.push_back(h.kernelHandles);
    }
    return values;
}
