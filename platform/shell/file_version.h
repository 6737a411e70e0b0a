#pragma once
// The version blob's former place, still included by the link library's version file;
// everything else includes desktop/file_version.h.
#include "desktop/file_version.h"
