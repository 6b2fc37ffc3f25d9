#include <wayland-client.h>

#include <vector>
