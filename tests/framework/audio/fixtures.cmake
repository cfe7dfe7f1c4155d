# The audio tests' Ogg fixtures, made at build time by make_fixtures.sh (sox
# and oggenc) in the working folder of each test program that uses them.
set(VELM_AUDIO_FIXTURE_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/make_fixtures.sh)
function(velm_audio_fixtures exe)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${exe}.work/audio)
  add_custom_command(OUTPUT ${dir}/stamp
    COMMAND sh ${VELM_AUDIO_FIXTURE_SCRIPT} ${dir}
    DEPENDS ${VELM_AUDIO_FIXTURE_SCRIPT}
    COMMENT "Making the Ogg fixtures of ${exe}"
    VERBATIM)
  add_custom_target(${exe}_fixtures DEPENDS ${dir}/stamp)
  add_dependencies(${exe} ${exe}_fixtures)
endfunction()
