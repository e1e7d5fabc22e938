// The ball pictures of resources/, compiled into the program byte for byte (the build writes the
// definitions from the BITMAP lines of resources/Zephirol.rc, so both front ends carry the same
// files under the same numbers).
#pragma once

#include <cstddef>

struct AEmbeddedFile {
    int resourceId; // resources/ResourceIds.h
    const unsigned char* bytes;
    std::size_t size;
};

extern const AEmbeddedFile EMBEDDED_PICTURES[];
extern const std::size_t EMBEDDED_PICTURE_COUNT;
