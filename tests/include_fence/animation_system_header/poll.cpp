#include <termios.h>

#include "animation/constants.h"
