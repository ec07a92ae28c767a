#pragma once
// Writes an RGB picture as a PNG file through libpng.

#include "analysis/spectrogramPicture.h"

#include <string>

// Writes to a temporary name beside path and renames it over path once whole, so that a failed
// write leaves no half picture. Answers the reason when it fails, else an empty text.
std::string writePngFile(const std::string& path, const RgbImage& image);
