# The recordings, made by the voice builder (tools/voice) from recordings.tsv and staged as
#   ${VERBIA_STAGE_DIR}/verbia/som/letras/   characters, front-end prompts, number and time words
#   ${VERBIA_STAGE_DIR}/verbia/som/navora/   the generator's prompts
# The builder writes into ${CMAKE_CURRENT_BINARY_DIR}/voice (BUILD/data/voice); a build configured with
# -DVERBIA_VOICE=OFF -DVERBIA_VOICE_DATA_DIR=DIR stages by copying DIR instead (the sanitizer build reuses
# the normal build's voice that way).
set(VERBIA_VOICE_DATA_DIR "" CACHE PATH
    "With VERBIA_VOICE off: the voice folder (letras/, navora/) of a build that made it")
set(voice_stage_som ${VERBIA_STAGE_DIR}/verbia/som)
set(voice_table ${CMAKE_CURRENT_SOURCE_DIR}/recordings.tsv)

if(VERBIA_VOICE)
  set(voice_source ${CMAKE_CURRENT_BINARY_DIR}/voice)
  set(voice_made ${voice_source}/recordings.stamp)
  # One run makes all recordings in about a second, so it is not split; it reruns when the table or the
  # builder changes.
  add_custom_command(OUTPUT ${voice_made}
    COMMAND verbia-voice recordings ${voice_table} ${voice_source}
    COMMAND ${CMAKE_COMMAND} -E touch ${voice_made}
    DEPENDS verbia-voice ${voice_table}
    COMMENT "Recording the characters, prompts and number words"
    VERBATIM)
elseif(VERBIA_VOICE_DATA_DIR)
  set(voice_source ${VERBIA_VOICE_DATA_DIR})
  set(voice_made ${voice_source}/recordings.stamp)
  if(NOT EXISTS ${voice_made})
    message(WARNING "VERBIA_VOICE_DATA_DIR=${VERBIA_VOICE_DATA_DIR} holds no recordings yet "
                    "(build the voice there first); staging will fail until it does")
  endif()
else()
  message(STATUS "Voice: VERBIA_VOICE is off and VERBIA_VOICE_DATA_DIR is not set; no recordings staged")
  return()
endif()

# The stamp of the staging stays out of the stage: the program mirrors the whole stage into the user's
# data folder. Old files go first, so a recording taken out of the table does not linger.
set(voice_staged ${CMAKE_CURRENT_BINARY_DIR}/voice-staged.stamp)
add_custom_command(OUTPUT ${voice_staged}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${voice_stage_som}/letras ${voice_stage_som}/navora
  COMMAND ${CMAKE_COMMAND} -E make_directory ${voice_stage_som}/letras ${voice_stage_som}/navora
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${voice_source}/letras ${voice_stage_som}/letras
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${voice_source}/navora ${voice_stage_som}/navora
  COMMAND ${CMAKE_COMMAND} -E touch ${voice_staged}
  DEPENDS ${voice_made}
  COMMENT "Staging the recordings"
  VERBATIM)
add_custom_target(verbia_stage_voice ALL DEPENDS ${voice_staged})
