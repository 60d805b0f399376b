/*
 * Gives the settings record its storage; static zeroing leaves flags off and texts empty.
 */
#include "config_info.h"

ConfigInfo CI;
