// SPDX-License-Identifier: MIT
// The library's error manager: fatal errors jump back to the decode instead of ending the
// process, and warnings are kept for the decode's result instead of being printed.
#include "truecolour/library.h"

namespace {

LibraryErrors* ErrorsOf(j_common_ptr library) {
  return reinterpret_cast<LibraryErrors*>(library->err);
}

[[noreturn]] void FatalError(j_common_ptr library) {
  LibraryErrors* errors = ErrorsOf(library);
  (*library->err->format_message)(library, errors->fatal);
  errors->end = LibraryEnd::FATAL;
  std::longjmp(errors->escape, 1);
}

// Level -1 is a warning about damaged data; higher levels are trace messages, never shown.
void Message(j_common_ptr library, int level) {
  if (level >= 0) return;
  LibraryErrors* errors = ErrorsOf(library);
  if (library->err->num_warnings == 0)
    (*library->err->format_message)(library, errors->first_warning);
  ++library->err->num_warnings;
}

void NoOutput(j_common_ptr) {}

}  // namespace

void EndLibrary(j_common_ptr library, LibraryEnd end) {
  LibraryErrors* errors = ErrorsOf(library);
  errors->end = end;
  std::longjmp(errors->escape, 1);
}

jpeg_error_mgr* UseLibraryErrors(LibraryErrors* errors) {
  jpeg_std_error(&errors->manager);
  errors->manager.error_exit = FatalError;
  errors->manager.emit_message = Message;
  errors->manager.output_message = NoOutput;
  errors->end = LibraryEnd::FATAL;
  errors->fatal[0] = '\0';
  errors->first_warning[0] = '\0';
  return &errors->manager;
}
