# Writes OUTPUT, a C++ source that holds every table of TABLES as a raw string literal,
# keyed by the file's base name (the localization).
file(GLOB TABLES ${FOLDER}/*.strings)
list(SORT TABLES)
set(body "")
set(entries "")
foreach(table IN LISTS TABLES)
  get_filename_component(localization ${table} NAME_WE)
  file(READ ${table} text)
  string(FIND "${text}" ")tunewell\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${table} contains the raw string delimiter")
  endif()
  string(MAKE_C_IDENTIFIER "${localization}" id)
  string(APPEND body "constexpr char k_${id}[] = R\"tunewell(${text})tunewell\";\n")
  string(APPEND entries "    {\"${localization}\", k_${id}},\n")
endforeach()
file(WRITE ${OUTPUT}.tmp "// Generated from resources/strings; do not edit.\n"
  "#include \"foundation/stringTableResources.h\"\n\nnamespace {\n${body}}  // namespace\n\n"
  "const StringTableResource kStringTableResources[] = {\n${entries}};\n"
  "const std::size_t kStringTableResourceCount = sizeof kStringTableResources / sizeof kStringTableResources[0];\n")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
