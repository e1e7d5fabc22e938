// Pictures as the screenshot tools write them (binary portable pixmaps, P6), read into a census,
// and kept as PNG files to look at.
#pragma once

#include <optional>
#include <string>

#include "linux/tests/PixelCensus.h"

// The picture in `path`; empty when it is no 8-bit P6 file.
std::optional<ACensus> ReadPortablePixmap(const std::string& path);

// Writes `census` as a P6 file; true when written.
bool WritePortablePixmap(const ACensus& census, const std::string& path);

// Keeps a copy of `census` as NAME.png in the build's picture folder (through ImageMagick), for a
// person to look at; the path, or empty when it could not be written.
std::string KeepPicture(const ACensus& census, const std::string& name);
