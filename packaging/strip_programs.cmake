# SPDX-License-Identifier: MIT
# Run by CPack on the files that it is about to package: strips the programs as Debian's own
# packages are stripped, without the symbols and without the sections that nothing reads at run
# time (.comment, .note), keeping the build id.
file(GLOB programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/bin/*")
foreach(program IN LISTS programs)
  execute_process(
    COMMAND "${CPACK_KESTRIX_STRIP}" --remove-section=.comment --remove-section=.note "${program}"
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
