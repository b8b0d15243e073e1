#include "interpreter/command_line.h"
