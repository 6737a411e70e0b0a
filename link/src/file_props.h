#pragma once
// One entry of an instrument catalog, and the list of the last catalog read.
#include <cstdint>
#include <string>
#include <vector>

class CFileProps {
public:
    std::string name = "<none>";
    std::string suffix;
    int16_t directory = 0;
    int16_t EntryNumber = 0;
    int16_t year = 0, month = 0, day = 0;
    int16_t hour = 0, minute = 0, second = 0;
};

// File entries first, then directory entries, in the order read.
using CFilePropsList = std::vector<CFileProps>;
