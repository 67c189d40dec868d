// SPDX-License-Identifier: MIT
// libjpeg's interface as the true-colour decoder's parts share it: the library's header, and the
// error manager that turns the library's fatal errors into a jump back to the decode and keeps
// its warnings, so that nothing leaves the process and nothing is printed.
#pragma once

#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE

#include <jerror.h>
#include <jpeglib.h>

#if !defined(JCS_EXTENSIONS)
#error "the true-colour decoder needs libjpeg-turbo (JCS_EXT_BGR)"
#endif

// Why the library's work ended before its end: its own fatal error, or the decode's choice.
enum class LibraryEnd { FATAL, STOPPED, TOO_MANY_SCANS };

struct LibraryErrors {
  jpeg_error_mgr manager;  // first, so that the library's pointer to it is one to this record
  std::jmp_buf escape;     // where a fatal error returns to; set by the decode with setjmp
  LibraryEnd end;          // why it jumped
  char fatal[JMSG_LENGTH_MAX];
  char first_warning[JMSG_LENGTH_MAX];
};

// Sets up `errors` and returns the manager to put in the decompressor's `err`. A fatal error
// then formats its text into `fatal` and jumps to `escape`; the first warning's text is kept in
// `first_warning` and every warning is counted in manager.num_warnings.
jpeg_error_mgr* UseLibraryErrors(LibraryErrors* errors);
// Ends the library's work from outside it, as a fatal error does: jumps to `escape` with `end`.
[[noreturn]] void EndLibrary(j_common_ptr library, LibraryEnd end);
