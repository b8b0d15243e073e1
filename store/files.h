// The file operations of the program: the only code that touches the schedule
// file. Every failure raises platform::RuntimeError with the message of the
// fatal error report. One include for all of them.
#pragma once

#include "platform/line_writer.h"
#include "platform/paths.h"
#include "platform/replace_writer.h"
#include "store/append.h"
#include "store/line_reader.h"
