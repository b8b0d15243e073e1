// The input and output of one command: a file, the interpreter's own standard
// streams, or the text that passes between the stages of a pipe; with the
// failures, the printable forms and the signal set-up they share.
#pragma once

#include "interpreter/failure.h"
#include "interpreter/input.h"
#include "interpreter/stage_output.h"
#include "interpreter/printable.h"
#include "interpreter/signals.h"
