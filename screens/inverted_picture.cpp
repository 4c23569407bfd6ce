#include "screens/inverted_picture.h"
