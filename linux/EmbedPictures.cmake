# cmake -DRESOURCE_SCRIPT=.../Zephirol.rc -DOUTPUT=.../EmbeddedPictures.cpp -P EmbedPictures.cmake
# Writes the definitions of linux/EmbeddedPictures.h: every picture that a BITMAP line of the
# resource script names, under the same number, byte for byte.
get_filename_component(folder ${RESOURCE_SCRIPT} DIRECTORY)
file(STRINGS ${RESOURCE_SCRIPT} lines REGEX "^[A-Z_]+ +BITMAP +\"[^\"]+\"")
set(arrays "")
set(entries "")
set(n 0)
foreach(line IN LISTS lines)
    string(REGEX MATCH "^([A-Z_]+) +BITMAP +\"([^\"]+)\"" _ "${line}")
    set(id ${CMAKE_MATCH_1})
    file(READ ${folder}/${CMAKE_MATCH_2} hex HEX)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    # A line break every 32 bytes keeps the file readable by tools that read it line by line.
    string(REPEAT "0x..," 32 row)
    string(REGEX REPLACE "(${row})" "\\1\n" bytes "${bytes}")
    string(APPEND arrays "const unsigned char picture${n}[] = {\n${bytes}\n};\n")
    string(APPEND entries "    {${id}, picture${n}, sizeof picture${n}},\n")
    math(EXPR n "${n} + 1")
endforeach()
if(n EQUAL 0)
    message(FATAL_ERROR "no BITMAP lines in ${RESOURCE_SCRIPT}")
endif()
file(WRITE ${OUTPUT}.new "// Written by linux/EmbedPictures.cmake from ${RESOURCE_SCRIPT}.
#include \"linux/EmbeddedPictures.h\"

#include \"resources/ResourceIds.h\"

namespace {
${arrays}} // namespace

const AEmbeddedFile EMBEDDED_PICTURES[] = {
${entries}};
const std::size_t EMBEDDED_PICTURE_COUNT = ${n};
")
# Unchanged output keeps its time stamp, so nothing is rebuilt for nothing.
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
