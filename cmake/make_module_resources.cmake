# Writes OUTPUT, a C++ source that registers every file of FILES (a
# ";"-list) as a module resource of the program: a file named
# <kind>_<id>.<extension> is the resource of that id, the kind being
# "bitmap" (type 2), "string" (type 6) or a type number.
set(body "")
set(registrations "")
set(index 0)
foreach(file ${FILES})
  get_filename_component(name ${file} NAME_WE)
  if(NOT name MATCHES "^([A-Za-z0-9]+)_([0-9]+)$")
    message(FATAL_ERROR "module resource ${file}: the name must be <kind>_<id>")
  endif()
  set(kind ${CMAKE_MATCH_1})
  set(id ${CMAKE_MATCH_2})
  if(kind STREQUAL "bitmap")
    set(type 2)
  elseif(kind STREQUAL "string")
    set(type 6)
  elseif(kind MATCHES "^[0-9]+$")
    set(type ${kind})
  else()
    message(FATAL_ERROR "module resource ${file}: unknown kind ${kind}")
  endif()
  file(READ ${file} hex HEX)
  string(LENGTH "${hex}" length)
  math(EXPR size "${length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND body "const uint8_t kResource${index}[] = {${bytes}0};\n")
  string(APPEND registrations
    "        plat::RegisterModuleResource(module, ${type}, ${id}, kResource${index}, ${size});\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE ${OUTPUT}.new
"// Generated from the program's resource files: do not edit.
#include <cstdint>

#include \"platform/modules/modules.h\"

namespace {
${body}
struct cRegistrar {
    cRegistrar()
    {
        const uintptr_t module = plat::GetModuleInstance();
        (void)module;
${registrations}    }
};
const cRegistrar gRegistrar;
}  // namespace
")
# Only a changed table is written, so nothing rebuilds for nothing.
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
