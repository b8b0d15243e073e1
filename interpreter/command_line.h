// Parsing a command line: the command name, its arguments, redirections and pipes.
#pragma once
