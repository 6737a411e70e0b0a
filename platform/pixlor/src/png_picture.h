#pragma once
// A PNG decoded into an RGBA image, allocated only once its header passed the size checks
// and the picture budget.
#include <QImage>

#include <cstddef>
#include <cstdint>

namespace pixlor {

bool pngToImage(const uint8_t* data, size_t size, int32_t maxSide, QImage& out);

}  // namespace pixlor
