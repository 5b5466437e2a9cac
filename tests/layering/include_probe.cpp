// Compiled against one library's include roots: builds only if that library may use the header.
#include QV_PROBE_HEADER

int qv_include_probe() { return 0; }
