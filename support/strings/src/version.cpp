// File and product version of libVoxlin, read by the program's version list (the help file's
// row is derived from the file version of this library).
#include "desktop/file_version.h"

LUMIVO_FILE_VERSION(4, 3, 0, 0, 4, 3, 0, 0);
