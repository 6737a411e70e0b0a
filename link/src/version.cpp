// File and product version of this library, read by the program's version list.
#include "desktop/file_version.h"

LUMIVO_FILE_VERSION(4, 3, 0, 0, 4, 3, 0, 0);
