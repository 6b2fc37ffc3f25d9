#include "animation/constants.h"
#include <termios.h>
