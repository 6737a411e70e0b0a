#pragma once
// Marks a function exported from one of our shared libraries with a plain C name.
#define LUMIVO_EXPORT extern "C" __attribute__((visibility("default")))
