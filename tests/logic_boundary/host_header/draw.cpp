#include <cmath>
#include <SDL2/SDL.h>
