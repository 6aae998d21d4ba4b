# The voice, made by the voice builder (tools/voice) and staged as
#   ${VERBIA_STAGE_DIR}/verbia/som/letras/   characters, front-end prompts, number and time words
#   ${VERBIA_STAGE_DIR}/verbia/som/navora/   the generator's prompts
#   ${VERBIA_STAGE_DIR}/verbia/som/difones/  the diphone databases DIFONES, DIFONES2, DIFONES3 (.IND, .DIF)
# The builder writes into ${CMAKE_CURRENT_BINARY_DIR}/voice (BUILD/data/voice); a build configured with
# -DVERBIA_VOICE=OFF -DVERBIA_VOICE_DATA_DIR=DIR stages by copying DIR instead (the sanitizer build reuses
# the normal build's voice that way).
set(VERBIA_VOICE_DATA_DIR "" CACHE PATH
    "With VERBIA_VOICE off: the voice folder (letras/, navora/, difones/) of a build that made it")
set(VERBIA_VOICE_WORDS /usr/share/dict/brazilian CACHE FILEPATH
    "Words whose diphone names the databases must hold (Debian's wbrazilian)")
# The distinct words of two public-domain novels, kept in the tree so that the build needs nothing else:
# running text has forms the dictionary lacks (roman numerals, misprints, names). Lines starting with #
# are comments.
set(voice_corpus_words ${CMAKE_CURRENT_SOURCE_DIR}/corpus-words.txt)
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
  # The names to record: what the synthesiser asks for when it speaks every unit of our alphabet's
  # syllables (verbia-tool units --grammar: whatever words the rules are given) and the word lists with
  # our rules (verbia-tool units), joined to the list kept in data/voice-names.tsv; the list alone when
  # the word list (wbrazilian) is not installed. The builder adds the vowels, consonants and syllables
  # that the synthesiser's rebuilding falls back on.
  set(voice_names ${voice_source}/names.txt)
  set(voice_kept_names ${CMAKE_CURRENT_SOURCE_DIR}/voice-names.tsv)
  set(rules ${CMAKE_CURRENT_SOURCE_DIR}/regras.rgr)
  set(exceptions ${CMAKE_CURRENT_SOURCE_DIR}/portug.exc)
  if(EXISTS ${VERBIA_VOICE_WORDS})
    set(prefix ${CMAKE_CURRENT_BINARY_DIR}/voice-prefix)
    add_custom_command(OUTPUT ${voice_names}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${prefix} ${voice_source}
      COMMAND sh -c "{ cat '${VERBIA_VOICE_WORDS}'; grep -v '^#' '${voice_corpus_words}'; } | VERBIA_PREFIX='${prefix}' '$<TARGET_FILE:verbia-tool>' units --names --rules '${rules}' '${exceptions}' > '${voice_names}.new' && VERBIA_PREFIX='${prefix}' '$<TARGET_FILE:verbia-tool>' units --grammar --names --rules '${rules}' '${exceptions}' >> '${voice_names}.new' || { echo 'verbia-voice: verbia-tool units failed; recording the kept names only' >&2; : > '${voice_names}.new'; }"
      COMMAND sh -c "cat '${voice_kept_names}' >> '${voice_names}.new' && mv '${voice_names}.new' '${voice_names}'"
      DEPENDS verbia-tool ${rules} ${exceptions} ${voice_kept_names} ${voice_corpus_words}
      COMMENT "Listing the diphone names our rules make"
      VERBATIM)
  else()
    add_custom_command(OUTPUT ${voice_names}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${voice_source}
      COMMAND ${CMAKE_COMMAND} -E copy ${voice_kept_names} ${voice_names}
      DEPENDS ${voice_kept_names}
      VERBATIM)
  endif()
  # The three databases are independent: separate commands, so they record in parallel.
  set(voice_databases "")
  foreach(db DIFONES DIFONES2 DIFONES3)
    add_custom_command(OUTPUT ${voice_source}/difones/${db}.IND ${voice_source}/difones/${db}.DIF
      COMMAND verbia-voice diphones ${db} ${voice_names} ${voice_source}/difones
      DEPENDS verbia-voice ${voice_names}
      COMMENT "Recording the diphone database ${db}"
      VERBATIM)
    list(APPEND voice_databases ${voice_source}/difones/${db}.IND ${voice_source}/difones/${db}.DIF)
  endforeach()
elseif(VERBIA_VOICE_DATA_DIR)
  set(voice_source ${VERBIA_VOICE_DATA_DIR})
  set(voice_made ${voice_source}/recordings.stamp)
  set(voice_databases "")
  foreach(db DIFONES DIFONES2 DIFONES3)
    list(APPEND voice_databases ${voice_source}/difones/${db}.IND ${voice_source}/difones/${db}.DIF)
  endforeach()
  if(NOT EXISTS ${voice_made})
    message(WARNING "VERBIA_VOICE_DATA_DIR=${VERBIA_VOICE_DATA_DIR} holds no recordings yet "
                    "(build the voice there first); staging will fail until it does")
  endif()
else()
  message(STATUS "Voice: VERBIA_VOICE is off and VERBIA_VOICE_DATA_DIR is not set; no recordings staged")
  return()
endif()

# The databases go next to the rules in difones/, which other files share: copied one by one.
set(voice_stage_difones ${voice_stage_som}/difones)
set(voice_staged_databases "")
foreach(file ${voice_databases})
  get_filename_component(name ${file} NAME)
  add_custom_command(OUTPUT ${voice_stage_difones}/${name}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${voice_stage_difones}
    COMMAND ${CMAKE_COMMAND} -E copy ${file} ${voice_stage_difones}/${name}
    DEPENDS ${file}
    VERBATIM)
  list(APPEND voice_staged_databases ${voice_stage_difones}/${name})
endforeach()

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
add_custom_target(verbia_stage_voice ALL DEPENDS ${voice_staged} ${voice_staged_databases})
