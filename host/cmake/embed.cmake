# Turns a file into a C++ byte array: cmake -DNAME=… -DINPUT=… -DOUTPUT_DIR=… [-DRAW_FILE=…] -P embed.cmake
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
if(RAW_FILE)
  file(SIZE "${RAW_FILE}" RAW_SIZE)
endif()
if(NOT RAW_SIZE)
  set(RAW_SIZE ${size})
endif()
file(WRITE "${OUTPUT_DIR}/${NAME}.h"
"#pragma once\n#include <cstddef>\n#include <cstdint>\nnamespace stowly::${NAME} {\nextern const std::uint8_t BYTES[];\ninline constexpr std::size_t SIZE = ${size};\ninline constexpr std::size_t RAW_SIZE = ${RAW_SIZE};\n}\n")
file(WRITE "${OUTPUT_DIR}/${NAME}.cpp"
"#include \"${NAME}.h\"\nnamespace stowly::${NAME} {\nconst std::uint8_t BYTES[] = {\n${bytes}0};\n}\n")
