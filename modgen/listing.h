// The lines of modgen's mode listings, from an image and a date: what
// print_data and secretprint send to the printer, and what codeplug and the
// page show as modgen's listing.
#pragma once
#include <string>
#include <vector>

#include "modgen/image.h"

namespace modgen {

// The full listing of the image's modes in use (date: the calendar text of
// the header, with its line end).
std::vector<std::string> listing_lines(const Image& img, const std::string& date);
// The quick listing of the receive frequencies (F8 in the main menu).
std::vector<std::string> quick_listing_lines(const Image& img);

}  // namespace modgen
