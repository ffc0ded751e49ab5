# The host's own platform libraries, under the names of their stand-ins in sim/. Each is looked for
# in the usual places and CMAKE_LIBRARY_PATH; its variable can also name the file itself.
#
#   vmkmgmt, nicmgmt   the hypervisor's management libraries, linked into yvkd
#   dfc, fckit         the adapter vendor's DFC library and its HBA API kit (a static library),
#                      linked into fcvendorlib

function(yvk_host_library name)
  cmake_parse_arguments(arg "" "" "NAMES" ${ARGN})
  find_library(YVK_${name}_LIBRARY NAMES ${arg_NAMES} REQUIRED)
  add_library(${name} UNKNOWN IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES IMPORTED_LOCATION ${YVK_${name}_LIBRARY})
endfunction()

yvk_host_library(vmkmgmt NAMES vmkmgmt)
yvk_host_library(nicmgmt NAMES nicmgmt)
yvk_host_library(dfc NAMES dfc)
yvk_host_library(fckit NAMES libfckit.a fckit)
target_link_libraries(fckit INTERFACE dfc)
