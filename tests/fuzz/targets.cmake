# Fuzz targets and their libraries (a missing source file is skipped).
velm_fuzz_target(fuzz_package LIBS velm_core)
velm_fuzz_target(fuzz_prefs LIBS velm_core)
velm_fuzz_target(fuzz_xml LIBS velm_core)
velm_fuzz_target(fuzz_stringtable LIBS velm_core)
velm_fuzz_target(fuzz_lua_chunk LIBS velm_lua)
velm_fuzz_target(fuzz_lua_source LIBS velm_lua)
