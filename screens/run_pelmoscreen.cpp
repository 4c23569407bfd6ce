#include "screens/run_pelmoscreen.h"
