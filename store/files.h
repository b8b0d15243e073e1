// The file operations of the program: the only code that touches the schedule
// file. Every failure raises platform::Error with the file's path. One
// include for all of them.
#pragma once

#include "platform/line_writer.h"
#include "platform/paths.h"
#include "platform/replace_writer.h"
#include "store/append.h"
#include "store/line_reader.h"
