// The printer "LPT1:": the system's print spooler, the POSIX `lp` command found
// on PATH, started with no options (the user's default queue and options
// apply) and given exactly the bytes written on its standard input. Its own
// output goes to /dev/null.
//
// Every failure raises platform::Error with one printer failure, from one
// table (and the fatal report's words for it):
//
//   what happened                                   failure
//   ----------------------------------------------  --------------------------
//   no `lp` on PATH, or it cannot be executed       kDeviceTimeout
//     (also exit status 126 or 127 from it): no     ("Device timeout")
//     printer answers
//   `lp` cannot be started for lack of resources    kDeviceFault ("Device fault")
//   `lp` ends with a non-zero exit status           kDeviceTimeout
//     (no printer, no default queue, job refused)
//   `lp` is killed by a signal                      kDeviceFault
//   `lp` stops reading before the whole report      EIO ("Device I/O error")
//     but exits with status 0
//   writing to `lp` fails for another reason        EIO
//
// Running out of paper is never told: the spooler does not tell.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "platform/errors.h"
#include "platform/fd.h"
#include "platform/sink.h"

namespace platform {

// The failure of a printer job that ended with a wait() status; none for a
// job that worked.
std::optional<Failure> printer_failure_for_status(int wait_status);
// The failure to start the spooler (the errno of posix_spawnp).
Failure printer_failure_for_spawn(int err);

class Printer final : public Sink {
 public:
  // Starts the spooler; raises when it cannot be started.
  Printer();
  // A printer never finished is abandoned: the spooler is stopped (SIGTERM)
  // before its input is closed, so no partial job is queued, and waited for.
  ~Printer();
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  // The line followed by CR LF (buffered).
  void write_line(std::string_view line) override;
  // Raw bytes (buffered).
  void write(std::string_view bytes) override;
  // Hands over what is buffered, ends the input, waits for the spooler and
  // raises when the job failed.
  void finish() override;

 private:
  void flush();
  int end_job();  // closes the pipe, waits; returns the wait status

  pid_t pid_ = -1;
  Fd fd_;  // the spooler's input
  std::string buffer_;
};

}  // namespace platform
