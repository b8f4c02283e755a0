# Writes a gzipped manual page for a program from its --help and --version,
# with help2man; for a program of commands, each command's --help becomes a
# part of the COMMANDS section.
# cmake -DPROGRAM=… -DNAME=… -DOUTPUT=….1.gz [-DCOMMANDS=a;b] [-DEPOCH=seconds] -P HelpToMan.cmake
cmake_minimum_required(VERSION 3.25)
find_program(HELP2MAN help2man REQUIRED)
get_filename_component(work "${OUTPUT}" DIRECTORY)
get_filename_component(program_name "${PROGRAM}" NAME)
get_filename_component(program_dir "${PROGRAM}" DIRECTORY)
# Run by its bare name, so that the usage lines name the program and not the
# build folder it sits in.
set(ENV{PATH} "${program_dir}:$ENV{PATH}")
set(ENV{LC_ALL} C.UTF-8)
set(page "${work}/${program_name}.1")
set(include "${work}/${program_name}.h2m")

# The other programs of Orvane.
set(others orvane orvane-bank orvane-server)
list(REMOVE_ITEM others "${program_name}")
list(TRANSFORM others REPLACE "(.+)" ".BR \\1 (1)")
list(JOIN others ",\n" see_also)
file(WRITE "${include}" "[SEE ALSO]\n${see_also}\n")
if(COMMANDS)
    file(APPEND "${include}" "[COMMANDS]\n")
    foreach(command IN LISTS COMMANDS)
        execute_process(COMMAND "${program_name}" ${command} --help
            OUTPUT_VARIABLE help COMMAND_ERROR_IS_FATAL ANY)
        # Roff reads a backslash as an escape and a leading dot or quote as a
        # request; \e and \& keep them text.
        string(REPLACE "\\" "\\e" help "${help}")
        string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
        file(APPEND "${include}" ".SS \"${program_name} ${command}\"\n.nf\n${help}.fi\n")
    endforeach()
endif()

# The date on the page is the release's, so that the page is the same at every build.
set(ENV{SOURCE_DATE_EPOCH} "${EPOCH}")
execute_process(
    COMMAND "${HELP2MAN}" --no-info --locale=C.UTF-8 --section 1 --name "${NAME}"
            --include "${include}" --output "${page}" "${program_name}"
    COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND gzip -9nf "${page}" COMMAND_ERROR_IS_FATAL ANY)
