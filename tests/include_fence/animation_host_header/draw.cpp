#include <SDL2/SDL.h>

#include <cmath>
